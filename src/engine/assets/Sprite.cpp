/*
 * Creates sprites over a shared texture and computes their texture coordinates. Create is the one
 * way to the private constructor and checks each value first, so an existing Sprite started with a
 * texture, a non-empty rect inside it and a border that fits. WholeTexture goes through the same
 * checks, and Uv relies on them.
 */
#include "engine/assets/Sprite.h"

#include "engine/core/Error.h"

#include <cmath>
#include <sstream>

namespace tilehost::engine {

namespace {

// Formats a rect for error messages, for example "(0, 48, 32 x 16)".
std::string Describe(const Rect& r)
{
    std::ostringstream out;
    out << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
    return out.str();
}

bool Finite(float v)
{
    return std::isfinite(v);
}

} // namespace

Sprite::Sprite(std::string name, std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
               SpriteBorder border, float pixelsPerUnit)
    : Asset(std::move(name)), m_texture(std::move(texture)), m_rect(rect), m_pivot(pivot), m_border(border),
      m_pixelsPerUnit(pixelsPerUnit)
{
}

std::shared_ptr<Sprite> Sprite::Create(std::string name, std::shared_ptr<Texture> texture, Rect rect,
                                       Vector2 pivot, SpriteBorder border, float pixelsPerUnit)
{
    const std::string shown = "Sprite \"" + name + "\": ";
    if (!texture) throw Error(shown + "no texture");
    // Comparisons with NaN are false, so the range tests alone would let it through; hence the
    // Finite calls. Touching the edge is allowed: x 32 plus width 32 fits a texture 64 wide.
    if (!Finite(rect.x) || !Finite(rect.y) || !Finite(rect.width) || !Finite(rect.height) || rect.x < 0 ||
        rect.y < 0 || rect.width <= 0 || rect.height <= 0 || rect.x + rect.width > texture->Width() ||
        rect.y + rect.height > texture->Height())
        throw Error(shown + "rect " + Describe(rect) + " is not inside the " +
                    std::to_string(texture->Width()) + "x" + std::to_string(texture->Height()) +
                    " texture \"" + texture->Name() + "\"");
    // The pivot need only be finite; values outside 0 to 1 place it outside the rect.
    if (!Finite(pivot.x) || !Finite(pivot.y)) throw Error(shown + "pivot is not a number");
    // Margins may use up the rect exactly, leaving no stretchable middle: left 16 and right 16 fit
    // a width of 32.
    if (!Finite(border.left) || !Finite(border.bottom) || !Finite(border.right) || !Finite(border.top) ||
        border.left < 0 || border.bottom < 0 || border.right < 0 || border.top < 0 ||
        border.left + border.right > rect.width || border.bottom + border.top > rect.height)
        throw Error(shown + "border does not fit the rect " + Describe(rect));
    if (!Finite(pixelsPerUnit) || pixelsPerUnit <= 0) throw Error(shown + "pixels per unit must be positive");
    return std::shared_ptr<Sprite>(
        new Sprite(std::move(name), std::move(texture), rect, pivot, border, pixelsPerUnit));
}

std::shared_ptr<Sprite> Sprite::WholeTexture(std::string name, std::shared_ptr<Texture> texture)
{
    // Checked here as well, because the size is read from the texture before Create runs.
    if (!texture) throw Error("Sprite \"" + name + "\": no texture");
    const Rect rect{0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    return Create(std::move(name), std::move(texture), rect);
}

// Flips y, since the rect grows upwards and v grows downwards. In a 64 x 64 texture the rect (0,
// 48, 32 x 16) touches the top: v0 = 1 - 64/64 = 0, v1 = 1 - 48/64 = 0.25, u0 = 0 and u1 = 0.5.
UvRect Sprite::Uv() const
{
    const float w = static_cast<float>(m_texture->Width());
    const float h = static_cast<float>(m_texture->Height());
    return {m_rect.x / w, 1.0f - (m_rect.y + m_rect.height) / h, (m_rect.x + m_rect.width) / w,
            1.0f - m_rect.y / h};
}

} // namespace tilehost::engine
