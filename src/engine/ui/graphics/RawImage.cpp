/*
 * Draws a texture, or the part chosen by a UV rect, as a single quad. The setters store a value
 * and mark what must be rebuilt; OnPopulateMesh reads the stored UV rect, and SetNativeSize
 * derives the size from it and the texture.
 */
#include "engine/ui/graphics/RawImage.h"

#include "engine/core/Log.h"

#include <cmath>

namespace tilehost::engine {

void RawImage::SetTexture(std::shared_ptr<Texture> texture)
{
    if (texture == m_texture) return;
    m_texture = std::move(texture);
    SetVerticesDirty();
    SetMaterialDirty();
}

void RawImage::SetUvRect(Rect uv)
{
    // A NaN would also never equal the stored value, so the comparison below could not stop
    // repeated rebuilds.
    if (!std::isfinite(uv.x) || !std::isfinite(uv.y) || !std::isfinite(uv.width) ||
        !std::isfinite(uv.height)) {
        LogWarning("RawImage '" + Name() + "': uvRect must be finite numbers; the value is ignored");
        return;
    }
    if (uv == m_uvRect) return;
    m_uvRect = uv;
    SetVerticesDirty();
}

void RawImage::SetNativeSize()
{
    if (!m_texture) return;
    RectTransform& rect = GetRectTransform();
    rect.SetAnchorMax(rect.AnchorMin());
    // A negative UV extent mirrors the picture, so only its magnitude counts for the size.
    rect.SetSizeDelta(
        {m_texture->Width() * std::abs(m_uvRect.width), m_texture->Height() * std::abs(m_uvRect.height)});
}

void RawImage::OnPopulateMesh(VertexHelper& vh)
{
    const Rect r = GetPixelAdjustedRect();
    const Color32 c = VertexColor();
    const Rect& uv = m_uvRect;
    vh.AddVert({r.x, r.y, 0}, c, {uv.x, uv.y});
    vh.AddVert({r.x, r.y + r.height, 0}, c, {uv.x, uv.y + uv.height});
    vh.AddVert({r.x + r.width, r.y + r.height, 0}, c, {uv.x + uv.width, uv.y + uv.height});
    vh.AddVert({r.x + r.width, r.y, 0}, c, {uv.x + uv.width, uv.y});
    // The indices are fixed, so vh must arrive without vertices.
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

} // namespace tilehost::engine
