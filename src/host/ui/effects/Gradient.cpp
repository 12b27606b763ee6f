/*
 * Recolours a graphic's vertices by position. ModifyMesh takes the mesh out as a triangle stream,
 * ModifyVertices cuts it into groups, and the subclass's ColourGroup turns each vertex's place in
 * its group into a blend factor for Lerp. The result replaces the vertex colour, alpha included,
 * and does not tint it.
 */
#include "host/ui/effects/Gradient.h"

#include <algorithm>
#include <cmath>

namespace tilehost::host {

namespace {
engine::Color ToColor(engine::Color32 c)
{
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

std::uint8_t Channel(std::uint8_t a, std::uint8_t b, float t)
{
    // The cast drops the fraction: from 0 to 255 at t = 0.5 gives 127.5, stored as 127.
    const float value = static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t;
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(value), 0, 255));
}

// The first value after the group's first that differs from it (the first when none does).
template <class Get>
float Other(const std::vector<engine::UIVertex>& v, std::size_t first, std::size_t count, Get get)
{
    const float base = get(v[first]);
    for (std::size_t i = first + 1; i < first + count; ++i)
        if (get(v[i]) != base) return get(v[i]);
    return base;
}
} // namespace

engine::Color32 GradientEffect::Lerp(engine::Color32 a, engine::Color32 b, float t)
{
    // Gradient2 can pass a factor above 1 for a vertex outside the box it worked out; the clamp
    // holds such a vertex at the end colour.
    t = std::clamp(t, 0.0f, 1.0f);
    return {Channel(a.r, b.r, t), Channel(a.g, b.g, t), Channel(a.b, b.b, t), Channel(a.a, b.a, t)};
}

engine::Color GradientEffect::GetTopColor() const
{
    return ToColor(topColor);
}
void GradientEffect::SetTopColor(engine::Color color)
{
    // The setter also calls Refresh, which a direct write to topColor does not.
    topColor = color.ToColor32();
    Refresh();
}
engine::Color GradientEffect::GetBottomColor() const
{
    return ToColor(bottomColor);
}
void GradientEffect::SetBottomColor(engine::Color color)
{
    bottomColor = color.ToColor32();
    Refresh();
}

void GradientEffect::ModifyMesh(engine::VertexHelper& vh)
{
    if (!IsActiveAndEnabled()) return;
    std::vector<engine::UIVertex> stream;
    vh.GetUIVertexStream(stream);
    ModifyVertices(stream);
    vh.Clear();
    vh.AddUIVertexTriangleStream(stream);
}

void GradientEffect::ModifyVertices(std::vector<engine::UIVertex>& vertices) const
{
    if (!IsActiveAndEnabled() || vertices.empty()) return;
    // 14 vertices give groups of 6, 6 and 2; count is never 0, so ColourGroup may read v[first].
    for (std::size_t i = 0; i < vertices.size(); i += 6)
        ColourGroup(vertices, i, std::min<std::size_t>(6, vertices.size() - i));
}

void Gradient::ColourGroup(std::vector<engine::UIVertex>& v, std::size_t first, std::size_t count) const
{
    float top = v[first].position.y, bottom = top;
    for (std::size_t i = first; i < first + count; ++i) {
        top = std::max(top, v[i].position.y);
        bottom = std::min(bottom, v[i].position.y);
    }
    const float height = top - bottom;
    // A flat group would divide by zero below. Otherwise, with y from 10 to 30, a vertex at 15
    // gets 0.25, a quarter of the way from bottomColor to topColor.
    if (height == 0) return;
    for (std::size_t i = first; i < first + count; ++i)
        v[i].color = Lerp(bottomColor, topColor, (v[i].position.y - bottom) / height);
}

void Gradient2::ColourGroup(std::vector<engine::UIVertex>& v, std::size_t first, std::size_t count) const
{
    const float y0 = v[first].position.y,
                y1 = Other(v, first, count, [](const auto&u) { return u.position.y; });
    const float x0 = v[first].position.x,
                x1 = Other(v, first, count, [](const auto&u) { return u.position.x; });
    const double bottom = std::min(y0, y1), top = std::max(y0, y1);
    const double left = std::min(x0, x1), right = std::max(x0, x1);
    const double diagonal = std::sqrt((left - right) * (left - right) + (bottom - top) * (bottom - top));
    if (diagonal == 0) return;
    for (std::size_t i = first; i < first + count; ++i) {
        const double dx = v[i].position.x - left, dy = v[i].position.y - top;
        // The factor is the distance from the top-left corner over the diagonal. In a quad 30 wide
        // and 40 high the diagonal is 50, so the top-right corner gets 0.6, the bottom-left 0.8
        // and the bottom-right 1.
        const auto t = static_cast<float>(std::sqrt(dx * dx + dy * dy) / diagonal);
        v[i].color = Lerp(topColor, bottomColor, t);
    }
}

} // namespace tilehost::host
