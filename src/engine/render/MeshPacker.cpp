/*
 * Turns the items of one run into a single vertex array and index array. Begin resets the state,
 * then Add walks each item's indices, trying six at a time as an axis-aligned rectangle and
 * falling back to one triangle. AddQuad rewrites a rectangle in a fixed corner order, already
 * clipped, while AddTriangle copies corners as they are apart from clamped UVs. Both append to the
 * same arrays, whose contents last until the next Begin.
 */
#include "engine/render/MeshPacker.h"

#include <algorithm>
#include <cmath>

namespace tilehost::engine {

namespace {

// SDL refuses UVs outside 0..1 (it has no wrapping); float noise past an edge is clamped.
Vector2 InTexture(Vector2 uv)
{
    return {std::clamp(uv.x, 0.0f, 1.0f), std::clamp(uv.y, 0.0f, 1.0f)};
}

// A UV on an inner texel edge (within float noise) moved a thousandth of a texel inwards, so
// that truncating uv * size gives that edge and not the texel before it.
float OffTexelEdge(float uv, int size)
{
    if (size <= 0) return uv;
    const float texel = uv * static_cast<float>(size);
    const float edge = std::round(texel);
    if (edge <= 0) return 0;
    if (edge >= static_cast<float>(size)) return std::abs(texel - edge) < 1e-3f ? 1 : uv;
    // With size 16, uv 0.25 is texel 4; it becomes 4.001 / 16, which still truncates to 4 after
    // rounding noise.
    return std::abs(texel - edge) < 1e-3f ? (edge + 1e-3f) / static_cast<float>(size) : uv;
}

bool SameLook(const DrawVertex& a, const DrawVertex& b)
{
    return a.uv == b.uv && a.color == b.color;
}

} // namespace

void MeshPacker::Begin(int texWidth, int texHeight, const std::optional<ClipRect>& clip, bool trianglesOnly)
{
    m_texWidth = texWidth;
    m_texHeight = texHeight;
    m_clip = clip;
    m_trianglesOnly = trianglesOnly;
    // Clearing keeps the capacity, so one packer reused for run after run seldom allocates.
    m_vertices.clear();
    m_indices.clear();
    m_triangles = 0;
}

void MeshPacker::Add(const DrawItem& item)
{
    // A stretched texture inside a clip rect must not reach SDL as a rectangle.
    const bool separate = m_trianglesOnly || (m_clip && m_texWidth > 0);
    std::size_t i = 0;
    while (i + 3 <= item.indices.size()) {
        // A failed try uses up just one triangle, so a rectangle beginning at the next one is
        // still found.
        if (!m_trianglesOnly && i + 6 <= item.indices.size() && AddQuad(item, i)) {
            i += 6;
        } else {
            AddTriangle(item, i, separate);
            i += 3;
        }
    }
}

// True means the six indices are dealt with, even when clipping left nothing to append; false
// means nothing was written and Add must take the first triangle by itself.
bool MeshPacker::AddQuad(const DrawItem& item, std::size_t first)
{
    const DrawVertex* v[6];
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (int k = 0; k < 6; ++k) {
        // Unchecked access: Renderer::DrawRun rejects items with bad indices first.
        v[k] = &item.vertices[static_cast<std::size_t>(item.indices[first + k])];
        const Vector2 p = v[k]->position;
        x0 = k ? std::min(x0, p.x) : p.x;
        x1 = k ? std::max(x1, p.x) : p.x;
        y0 = k ? std::min(y0, p.y) : p.y;
        y1 = k ? std::max(y1, p.y) : p.y;
    }
    // A rectangle without area (or with a NaN bound) fails here, which also keeps the
    // interpolation below from dividing by zero.
    if (!(x1 > x0 && y1 > y0)) return false;

    // Corners 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left; one look per corner.
    const DrawVertex* corner[4] = {};
    int cornerOf[6];
    for (int k = 0; k < 6; ++k) {
        const Vector2 p = v[k]->position;
        const bool left = p.x == x0, right = p.x == x1, top = p.y == y0, bottom = p.y == y1;
        if (!(left || right) || !(top || bottom)) return false;
        const int c = top ? (left ? 0 : 1) : (right ? 2 : 3);
        if (corner[c] && !SameLook(*corner[c], *v[k])) return false;
        corner[c] = v[k];
        cornerOf[k] = c;
    }
    // Each triangle leaves out one corner; together they cover the rect when those are opposite.
    auto leftOut = [&](int k) {
        const int a = cornerOf[k], b = cornerOf[k + 1], c = cornerOf[k + 2];
        // The corner numbers add up to 6, so triangle 0, 1, 2 gives 3 and triangle 0, 2, 3 gives
        // 1; opposite corners are two apart.
        return (a == b || b == c || a == c) ? -1 : 6 - a - b - c;
    };
    const int out1 = leftOut(0), out2 = leftOut(3);
    if (out1 < 0 || out2 < 0 || (out1 + 2) % 4 != out2) return false;
    const DrawVertex &tl = *corner[0], &tr = *corner[1], &br = *corner[2], &bl = *corner[3];
    if (tl.uv.x != bl.uv.x || tr.uv.x != br.uv.x || tl.uv.y != tr.uv.y || bl.uv.y != br.uv.y) return false;
    // One flat colour is required, since clipping below recomputes UVs but not colours.
    if (tl.color != tr.color || tl.color != br.color || tl.color != bl.color) return false;

    const Vector2 uvTl = InTexture(tl.uv), uvBr = InTexture(br.uv);
    float u0 = uvTl.x, u1 = uvBr.x, v0 = uvTl.y, v1 = uvBr.y;
    if (m_clip) {
        const auto cx0 = static_cast<float>(m_clip->x), cy0 = static_cast<float>(m_clip->y);
        const float cx1 = cx0 + static_cast<float>(m_clip->width),
                    cy1 = cy0 + static_cast<float>(m_clip->height);
        const float nx0 = std::max(x0, cx0), nx1 = std::min(x1, cx1), ny0 = std::max(y0, cy0),
                    ny1 = std::min(y1, cy1);
        if (!(nx1 > nx0 && ny1 > ny0)) return true; // clipped away
        auto along = [](float a, float b, float from, float to, float at) {
            // For x 10..30 with u 0..1 and a clip starting at 15, u becomes 5 / 20 = 0.25.
            return a + (b - a) * (at - from) / (to - from);
        };
        const float nu0 = along(u0, u1, x0, x1, nx0), nu1 = along(u0, u1, x0, x1, nx1);
        const float nv0 = along(v0, v1, y0, y1, ny0), nv1 = along(v0, v1, y0, y1, ny1);
        // Under a texel across: SDL would copy an empty rectangle; its rasteriser and clip do it.
        if (m_texWidth > 0 && (std::abs(nu1 - nu0) * static_cast<float>(m_texWidth) < 1 ||
                               std::abs(nv1 - nv0) * static_cast<float>(m_texHeight) < 1))
            return false;
        x0 = nx0, x1 = nx1, y0 = ny0, y1 = ny1;
        u0 = nu0, u1 = nu1, v0 = nv0, v1 = nv1;
    }
    u0 = OffTexelEdge(u0, m_texWidth), u1 = OffTexelEdge(u1, m_texWidth);
    v0 = OffTexelEdge(v0, m_texHeight), v1 = OffTexelEdge(v1, m_texHeight);

    // Taken before the insert: indices count from the start of the run's shared array, not the
    // item's.
    const auto base = static_cast<std::int32_t>(m_vertices.size());
    const Color32 color = tl.color;
    m_vertices.insert(m_vertices.end(), {{{x0, y0}, color, {u0, v0}},
                                         {{x1, y0}, color, {u1, v0}},
                                         {{x1, y1}, color, {u1, v1}},
                                         {{x0, y1}, color, {u0, v1}}});
    m_indices.insert(m_indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    m_triangles += 2;
    return true;
}

void MeshPacker::AddTriangle(const DrawItem& item, std::size_t first, bool separate)
{
    const auto base = static_cast<std::int32_t>(m_vertices.size());
    for (std::size_t k = 0; k < 3; ++k) {
        DrawVertex v = item.vertices[static_cast<std::size_t>(item.indices[first + k])];
        v.uv = InTexture(v.uv);
        m_vertices.push_back(v);
    }
    m_indices.insert(m_indices.end(), {base, base + 1, base + 2});
    // Three equal indices cover no pixel and stand between neighbouring triangles, so SDL cannot
    // pair them.
    if (separate) m_indices.insert(m_indices.end(), {base, base, base});
    ++m_triangles;
}

} // namespace tilehost::engine
