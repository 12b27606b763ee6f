#pragma once
// Joins the meshes of one run of draw items into the vertex and index arrays of one geometry call,
// shaped so that SDL's software renderer draws them exactly.
//
// That renderer draws two triangles that make an axis-aligned rectangle as a rectangle copy or
// fill, which samples texels exactly, but only when they come in one vertex order (top-left,
// top-right, bottom-right, bottom-left, sharing the diagonal); everything else goes through its
// triangle rasteriser, which samples a texel off at regular steps (a 16-texel strip drawn 1:1
// shows its columns as 4, 5, 4, 3 pixels). So every pair of triangles that is such a rectangle,
// in whatever order a mesh lists it, is written in that order, with UVs nudged off texel edges
// that float rounding would truncate the wrong way. Inside a clip rect such quads are clipped
// here (SDL's clipped stretch samples the wrong texels). What cannot be drawn right as a
// rectangle is kept from being taken for one (a degenerate triangle after each triangle). Other
// renderers draw the same triangles.
#include "engine/ui/canvas/DrawList.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tilehost::engine {

class MeshPacker {
  public:
    // Starts a run: textures of texWidth x texHeight texels (0 for untextured), an optional clip
    // rect, and whether every triangle must go through the rasteriser (untextured items with a
    // blend mode other than alpha: SDL's rectangle fill ignores the blend mode).
    void Begin(int texWidth, int texHeight, const std::optional<ClipRect>& clip, bool trianglesOnly);
    // Appends an item whose indices are known to be whole triangles inside its vertices.
    void Add(const DrawItem& item);

    const std::vector<DrawVertex>& Vertices() const { return m_vertices; }
    const std::vector<std::int32_t>& Indices() const { return m_indices; }
    std::int64_t Triangles() const { return m_triangles; } // without the degenerate ones

  private:
    bool AddQuad(const DrawItem& item, std::size_t first);
    void AddTriangle(const DrawItem& item, std::size_t first, bool separate);

    int m_texWidth = 0, m_texHeight = 0;
    std::optional<ClipRect> m_clip;
    bool m_trianglesOnly = false;
    std::vector<DrawVertex> m_vertices;
    std::vector<std::int32_t> m_indices;
    std::int64_t m_triangles = 0;
};

} // namespace tilehost::engine
