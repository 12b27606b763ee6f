#include "engine/core/Quaternion.h"

#include <numbers>

namespace tilehost::engine {

namespace {
constexpr double kRadians = std::numbers::pi / 180.0;
}

float NormalizedDegrees(float degrees)
{
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    return a >= 360.0f ? 0.0f : a; // a tiny negative angle rounds up to 360
}

Quaternion Quaternion::Euler(Vector3 degrees)
{
    auto half = [](float angle, float& s, float& c) {
        const double h = angle * kRadians / 2;
        s = static_cast<float>(std::sin(h));
        c = static_cast<float>(std::cos(h));
    };
    float sx, cx, sy, cy, sz, cz;
    half(degrees.x, sx, cx);
    half(degrees.y, sy, cy);
    half(degrees.z, sz, cz);
    return Quaternion{0, sy, 0, cy} * Quaternion{sx, 0, 0, cx} * Quaternion{0, 0, sz, cz};
}

Vector3 Quaternion::EulerAngles() const
{
    // The rotation matrix's entries that the z, x, y order leaves readable.
    const double r02 = 2.0 * (x * z + y * w), r22 = 1.0 - 2.0 * (x * x + y * y);
    const double r10 = 2.0 * (x * y + z * w), r11 = 1.0 - 2.0 * (x * x + z * z);
    const double r12 = 2.0 * (y * z - x * w);
    // cos x from the row of z's entries, not from asin: asin loses half the digits near ±90.
    const double cosX = std::sqrt(r10 * r10 + r11 * r11);
    const double ax = std::atan2(-r12, cosX);
    double ay, az;
    if (cosX > 5e-4) {
        ay = std::atan2(r02, r22);
        az = std::atan2(r10, r11);
    } else {
        // Facing straight up or down: z and y turn about the same axis, so all of it goes to y.
        const double r00 = 1.0 - 2.0 * (y * y + z * z), r20 = 2.0 * (x * z - y * w);
        ay = std::atan2(-r20, r00);
        az = 0;
    }
    auto degrees = [](double radians) { return NormalizedDegrees(static_cast<float>(radians / kRadians)); };
    return {degrees(ax), degrees(ay), degrees(az)};
}

bool Quaternion::Normalize()
{
    const double length = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y +
                                    static_cast<double>(z) * z + static_cast<double>(w) * w);
    if (!(length > 0) || !std::isfinite(length)) return false;
    if (std::abs(length - 1.0) < 1e-6) return true; // unit already: stored rotations read back exactly
    x = static_cast<float>(x / length);
    y = static_cast<float>(y / length);
    z = static_cast<float>(z / length);
    w = static_cast<float>(w / length);
    return true;
}

Vector3 Quaternion::Rotate(Vector3 v) const
{
    // v + w t + u × t, with u the vector part and t = 2 u × v.
    const Vector3 t{2 * (y * v.z - z * v.y), 2 * (z * v.x - x * v.z), 2 * (x * v.y - y * v.x)};
    return {v.x + w * t.x + (y * t.z - z * t.y), v.y + w * t.y + (z * t.x - x * t.z),
            v.z + w * t.z + (x * t.y - y * t.x)};
}

} // namespace tilehost::engine
