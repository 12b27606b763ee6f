#pragma once
// The mesh builder a graphic fills when its vertices are rebuilt: vertices (position in the
// graphic's local space, colour, uv) and triangles. Mesh modifiers (IMeshModifier) get the same
// builder after the graphic filled it.
#include "engine/core/Color.h"
#include "engine/core/Vector.h"

#include <cstdint>
#include <vector>

namespace tilehost::engine {

struct UIVertex {
    Vector3 position;
    Color32 color;
    Vector2 uv0;
    friend bool operator==(const UIVertex&, const UIVertex&) = default;
};

// A graphic's finished mesh, in its local space.
struct UIMesh {
    std::vector<UIVertex> vertices;
    std::vector<std::int32_t> indices; // three per triangle
};

class VertexHelper {
  public:
    int currentVertCount() const { return static_cast<int>(m_vertices.size()); }
    int currentIndexCount() const { return static_cast<int>(m_indices.size()); }

    void Clear();
    void AddVert(Vector3 position, Color32 color, Vector2 uv0)
    {
        m_vertices.push_back({position, color, uv0});
    }
    void AddVert(const UIVertex& v) { m_vertices.push_back(v); }
    // Indices must name vertices added already; others are refused with a tilehost::Error.
    void AddTriangle(int i0, int i1, int i2);
    // Four corners, joined as (0, 1, 2) and (2, 3, 0).
    void AddUIVertexQuad(const UIVertex (&quad)[4]);
    // Three vertices per triangle, appended with their own indices.
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);
    // The mesh expanded to three vertices per triangle (what gradient effects walk).
    void GetUIVertexStream(std::vector<UIVertex>& stream) const;
    // Reads or replaces vertex `i` (out-of-range is a tilehost::Error).
    void PopulateUIVertex(UIVertex& vertex, int i) const;
    void SetUIVertex(const UIVertex& vertex, int i);

    void FillMesh(UIMesh& mesh) const;
    const std::vector<UIVertex>& Vertices() const { return m_vertices; }
    const std::vector<std::int32_t>& Indices() const { return m_indices; }

  private:
    std::vector<UIVertex> m_vertices;
    std::vector<std::int32_t> m_indices;
};

} // namespace tilehost::engine
