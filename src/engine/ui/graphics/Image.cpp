/*
 * Keeps the settings of a sprite graphic, derives its layout sizes, and chooses which mesh is
 * built from them. The setters store a value and mark the graphic dirty: vertices alone for shape
 * settings, everything when a sprite changes. OnPopulateMesh then reads the stored settings and
 * hands one of two rects, the full one or the one narrowed by DrawingRect, to the builder for the
 * current type. Sizes, texture and mesh all go through GetOverrideSprite, so an override replaces
 * the plain sprite everywhere while it is set.
 */
#include "engine/ui/graphics/Image.h"

#include "engine/core/Log.h"
#include "engine/ui/canvas/Canvas.h"

#include <cmath>
#include <string>

namespace tilehost::engine {

void Image::SetSprite(std::shared_ptr<Sprite> sprite)
{
    // Compares pointers, not contents: editing the same Sprite object and setting it again marks
    // nothing dirty.
    if (sprite == m_sprite) return;
    m_sprite = std::move(sprite);
    SetAllDirty();
}

void Image::SetOverrideSprite(std::shared_ptr<Sprite> sprite)
{
    // A null override makes GetOverrideSprite fall back to m_sprite.
    if (sprite == m_override) return;
    m_override = std::move(sprite);
    SetAllDirty();
}

void Image::SetType(Type type)
{
    if (type == m_type) return;
    m_type = type;
    SetVerticesDirty();
}

void Image::SetPreserveAspect(bool preserve)
{
    if (preserve == m_preserveAspect) return;
    m_preserveAspect = preserve;
    SetVerticesDirty();
}

void Image::SetFillCenter(bool fill)
{
    if (fill == m_fillCenter) return;
    m_fillCenter = fill;
    SetVerticesDirty();
}

void Image::SetFillMethod(FillMethod method)
{
    if (method == m_fillMethod) return;
    m_fillMethod = method;
    // An origin number means a different side under each method, so the old one is not carried
    // over. Callers must set the method first and the origin after it.
    m_fillOrigin = 0;
    SetVerticesDirty();
}

void Image::SetFillAmount(float amount)
{
    // NaN compares false with both bounds, so the clamp below would let it through into the mesh.
    if (std::isnan(amount)) {
        LogWarning("Image '" + Name() + "': fillAmount NaN is refused");
        return;
    }
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount == m_fillAmount) return;
    m_fillAmount = amount;
    SetVerticesDirty();
}

void Image::SetFillClockwise(bool clockwise)
{
    if (clockwise == m_fillClockwise) return;
    m_fillClockwise = clockwise;
    SetVerticesDirty();
}

void Image::SetFillOrigin(int origin)
{
    if (origin < 0 || origin > 3) {
        LogWarning("Image '" + Name() + "': fillOrigin " + std::to_string(origin) + " is refused (0 to 3)");
        return;
    }
    if (origin == m_fillOrigin) return;
    m_fillOrigin = origin;
    SetVerticesDirty();
}

void Image::SetPixelsPerUnitMultiplier(float multiplier)
{
    // Written as a negated comparison so that NaN fails it too; infinity needs the second test.
    // The mesh code divides by this value.
    if (!(multiplier > 0.01f) || !std::isfinite(multiplier)) {
        LogWarning("Image '" + Name() +
                   "': pixelsPerUnitMultiplier must be above 0.01; the value is ignored");
        return;
    }
    m_ppuMultiplier = multiplier;
    SetVerticesDirty();
}

float Image::PixelsPerUnit() const
{
    const auto& sprite = GetOverrideSprite();
    if (!sprite) return 1;
    // Used when there is no canvas. A sprite of 200 pixels per unit against a reference of 100
    // gives 2, so 64 sprite pixels span 32 UI units.
    float reference = 100;
    if (Canvas* canvas = GetCanvas()) reference = canvas->referencePixelsPerUnit;
    return reference > 0 ? sprite->PixelsPerUnit() / reference : 1;
}

bool Image::HasBorder() const
{
    const auto& sprite = GetOverrideSprite();
    if (!sprite) return false;
    const auto& b = sprite->Border();
    return b.left + b.bottom + b.right + b.top > 0;
}

void Image::SetNativeSize()
{
    const auto& sprite = GetOverrideSprite();
    if (!sprite) return;
    const float ppu = PixelsPerUnit();
    RectTransform& rect = GetRectTransform();
    // With both anchors at one point, the size delta alone gives the rect's size.
    rect.SetAnchorMax(rect.AnchorMin());
    rect.SetSizeDelta(sprite->Size() * (1.0f / ppu));
    SetAllDirty();
}

float Image::PreferredWidth() const
{
    const auto& sprite = GetOverrideSprite();
    if (!sprite) return 0;
    // The middle of these types stretches or repeats, so only the borders ask for room.
    if (m_type == Type::Sliced || m_type == Type::Tiled) return MinWidth();
    return sprite->Size().x / PixelsPerUnit();
}

float Image::PreferredHeight() const
{
    const auto& sprite = GetOverrideSprite();
    if (!sprite) return 0;
    if (m_type == Type::Sliced || m_type == Type::Tiled) return MinHeight();
    return sprite->Size().y / PixelsPerUnit();
}

float Image::MinWidth() const
{
    const auto& sprite = GetOverrideSprite();
    if (!sprite || !(m_type == Type::Sliced || m_type == Type::Tiled)) return 0;
    return (sprite->Border().left + sprite->Border().right) / PixelsPerUnit();
}

float Image::MinHeight() const
{
    const auto& sprite = GetOverrideSprite();
    if (!sprite || !(m_type == Type::Sliced || m_type == Type::Tiled)) return 0;
    return (sprite->Border().bottom + sprite->Border().top) / PixelsPerUnit();
}

const Texture* Image::MainTexture() const
{
    const auto& sprite = GetOverrideSprite();
    return sprite ? sprite->GetTexture().get() : nullptr;
}

Rect Image::DrawingRect() const
{
    Rect r = GetPixelAdjustedRect();
    const auto& sprite = GetOverrideSprite();
    // Both heights are divisors below, so an empty sprite or rect keeps the plain rect.
    if (!m_preserveAspect || !sprite || sprite->Size().y <= 0 || r.height <= 0) return r;
    const float spriteRatio = sprite->Size().x / sprite->Size().y;
    const float rectRatio = r.width / r.height;
    const Vector2 pivot = GetRectTransform().Pivot();
    // The side that is too long shrinks and the pivot shares out the spare room. A 2:1 sprite in a
    // 100 by 100 rect gets height 50, and a pivot y of 0.5 raises its bottom edge by 25.
    if (spriteRatio > rectRatio) {
        const float h = r.width / spriteRatio;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    } else {
        const float w = r.height * spriteRatio;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    }
    return r;
}

void Image::OnPopulateMesh(VertexHelper& vh)
{
    // Sliced reads the sprite without a null check, so it may be called only when this holds.
    // Tiled does its own check.
    const bool sliceable = GetOverrideSprite() != nullptr && HasBorder();
    switch (m_type) {
    case Type::Simple:
        Simple(vh, DrawingRect());
        break;
    case Type::Sliced:
        if (sliceable)
            Sliced(vh, GetPixelAdjustedRect(), m_fillCenter);
        else
            Simple(vh, GetPixelAdjustedRect());
        break;
    case Type::Tiled:
        Tiled(vh, GetPixelAdjustedRect());
        break;
    case Type::Filled:
        Filled(vh, DrawingRect());
        break;
    }
}

} // namespace tilehost::engine
