#pragma once
// What the UI hands to the renderer each frame: triangles in screen pixels, in draw order.
//
// The UI system fills one DrawList per frame after its layout and mesh rebuild (canvases in
// sorting order, graphics in hierarchy order within each); the renderer reads it in the render
// phase and batches neighbouring items that share texture, clip rect and blend mode. Items point
// at meshes the graphics own: they stay valid until the UI's next rebuild.
//
// Coordinates: screen pixels, origin at the top-left corner of the screen, y growing downwards
// (what SDL's renderer takes). UVs: 0..1 over the whole texture, v = 0 at the texture's top row.
#include "engine/core/Color.h"
#include "engine/core/Vector.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tilehost::engine {

class Texture;

struct DrawVertex {
    Vector2 position; // screen pixels
    Color32 color;    // multiplied with the texture's texel
    Vector2 uv;
};

enum class BlendMode { Alpha, Additive, Multiply, None };

// A clip rectangle in screen pixels; drawing outside it is discarded.
struct ClipRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const ClipRect&, const ClipRect&) = default;
};

struct DrawItem {
    std::span<const DrawVertex> vertices;
    std::span<const std::int32_t> indices; // three per triangle, into `vertices`
    const Texture* texture = nullptr;      // nullptr: untextured (the vertex colour alone)
    std::optional<ClipRect> clip;
    BlendMode blend = BlendMode::Alpha;
};

struct DrawList {
    std::vector<DrawItem> items;
    void Clear() { items.clear(); }
};

} // namespace tilehost::engine
