#pragma once
// A sprite: a rectangle of a texture with a pivot and a 9-slice border.
//
// Coordinates follow the engine's Rect: the rect is in texture pixels with its origin at the
// texture's LOWER-left corner, y growing upwards. The pivot is normalised within the rect ((0, 0)
// lower-left, (1, 1) upper-right). The border is the unstretched margin in pixels: x = left,
// y = bottom, z = right, w = top. UvRect() converts to the draw list's UVs (v = 0 at the top row).
#include "engine/assets/Texture.h"
#include "engine/core/Vector.h"

#include <memory>
#include <string>

namespace tilehost::engine {

// 9-slice margins in pixels.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    friend bool operator==(const SpriteBorder&, const SpriteBorder&) = default;
};

// Texture coordinates of a sprite in the draw list's convention.
struct UvRect {
    float u0 = 0, v0 = 0; // upper-left corner (v = 0 at the texture's top row)
    float u1 = 1, v1 = 1; // lower-right corner
};

class Sprite : public Asset {
  public:
    // Throws tilehost::Error when `texture` is null, the rect leaves the texture or is empty, or
    // the border is negative or wider than the rect.
    static std::shared_ptr<Sprite> Create(std::string name, std::shared_ptr<Texture> texture, Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f}, SpriteBorder border = {},
                                          float pixelsPerUnit = 100.0f);
    // The whole texture as one sprite, pivot in the centre.
    static std::shared_ptr<Sprite> WholeTexture(std::string name, std::shared_ptr<Texture> texture);

    const std::shared_ptr<Texture>& GetTexture() const { return m_texture; }
    const Rect& GetRect() const { return m_rect; }
    Vector2 Pivot() const { return m_pivot; }
    const SpriteBorder& Border() const { return m_border; }
    float PixelsPerUnit() const { return m_pixelsPerUnit; }
    // The rect's size in pixels.
    Vector2 Size() const { return m_rect.Size(); }
    UvRect Uv() const;

  private:
    Sprite(std::string name, std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, SpriteBorder border,
           float pixelsPerUnit);

    std::shared_ptr<Texture> m_texture;
    Rect m_rect;
    Vector2 m_pivot;
    SpriteBorder m_border;
    float m_pixelsPerUnit;
};

} // namespace tilehost::engine
