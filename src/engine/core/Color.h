#pragma once
// Colours: `Color` with float channels in 0..1 (what components and scripts set), `Color32` with
// byte channels (what meshes carry to the renderer).
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tilehost::engine {

struct Color32 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(Color32, Color32) = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    friend Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
    friend Color operator*(Color x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
    friend Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
    friend bool operator==(Color, Color) = default;

    static Color Lerp(Color x, Color y, float t)
    {
        t = std::clamp(t, 0.0f, 1.0f);
        return x + (y + x * -1.0f) * t;
    }

    // Channels clamped to 0..1 and rounded to the nearest byte; NaN becomes 0.
    Color32 ToColor32() const
    {
        auto byte = [](float v) {
            if (!(v > 0)) return std::uint8_t{0};
            return static_cast<std::uint8_t>(std::lround(std::min(v, 1.0f) * 255.0f));
        };
        return {byte(r), byte(g), byte(b), byte(a)};
    }
};

} // namespace tilehost::engine
