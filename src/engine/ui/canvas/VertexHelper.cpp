/*
 * Builds a triangle mesh as a list of vertices and a list of indices into it. The quad and stream
 * adders append to both lists and count their new indices from the vertices already present. The
 * stream methods convert between this form and a flat list of three vertices per triangle. Methods
 * that take an index from the caller check it first and throw on a bad one.
 */
#include "engine/ui/canvas/VertexHelper.h"

#include "engine/core/Error.h"

#include <string>

namespace tilehost::engine {

namespace {
void CheckIndex(int i, int count)
{
    if (i < 0 || i >= count)
        throw Error("vertex index " + std::to_string(i) + " is out of range (" + std::to_string(count) +
                    " vertices)");
}
} // namespace

void VertexHelper::Clear()
{
    m_vertices.clear();
    m_indices.clear();
}

void VertexHelper::AddTriangle(int i0, int i1, int i2)
{
    // All three are checked before any is stored, so a refused triangle leaves the index list
    // unchanged.
    for (int i : {i0, i1, i2})
        CheckIndex(i, currentVertCount());
    m_indices.insert(m_indices.end(), {i0, i1, i2});
}

void VertexHelper::AddUIVertexQuad(const UIVertex (&quad)[4])
{
    const int start = currentVertCount();
    for (const auto& v : quad)
        m_vertices.push_back(v);
    m_indices.insert(m_indices.end(), {start, start + 1, start + 2, start + 2, start + 3, start});
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream)
{
    const int start = currentVertCount();
    // Rounds down to whole triangles: of 8 vertices, 8 / 3 * 3 = 6 are added and the last two are
    // dropped.
    const int whole = static_cast<int>(stream.size() / 3 * 3);
    for (int i = 0; i < whole; ++i) {
        m_vertices.push_back(stream[static_cast<std::size_t>(i)]);
        m_indices.push_back(start + i);
    }
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const
{
    stream.clear();
    stream.reserve(m_indices.size());
    for (std::int32_t i : m_indices)
        stream.push_back(m_vertices[static_cast<std::size_t>(i)]);
}

void VertexHelper::PopulateUIVertex(UIVertex& vertex, int i) const
{
    CheckIndex(i, currentVertCount());
    vertex = m_vertices[static_cast<std::size_t>(i)];
}

void VertexHelper::SetUIVertex(const UIVertex& vertex, int i)
{
    CheckIndex(i, currentVertCount());
    m_vertices[static_cast<std::size_t>(i)] = vertex;
}

void VertexHelper::FillMesh(UIMesh& mesh) const
{
    mesh.vertices = m_vertices;
    mesh.indices = m_indices;
}

} // namespace tilehost::engine
