#pragma once
// Hand-made draw lists for renderer tests: quads and triangles whose vertices live in the scene,
// as the UI's meshes live in its graphics.
#include "engine/ui/canvas/DrawList.h"

#include <array>
#include <deque>
#include <optional>
#include <vector>

namespace tilehost::test {

class QuadScene {
  public:
    // An axis-aligned quad over the whole texture.
    engine::DrawItem& Add(float x, float y, float w, float h, engine::Color32 color = {255, 255, 255, 255},
                          const engine::Texture* texture = nullptr, std::optional<engine::ClipRect> clip = {},
                          engine::BlendMode blend = engine::BlendMode::Alpha)
    {
        return AddGradient(x, y, w, h, {color, color, color, color}, texture, clip, blend);
    }

    // The same with a colour per corner: top-left, top-right, bottom-right, bottom-left.
    engine::DrawItem& AddGradient(float x, float y, float w, float h, std::array<engine::Color32, 4> c,
                                  const engine::Texture* texture = nullptr,
                                  std::optional<engine::ClipRect> clip = {},
                                  engine::BlendMode blend = engine::BlendMode::Alpha)
    {
        auto& vertices = m_vertices.emplace_back(std::vector<engine::DrawVertex>{
            {{x, y}, c[0], {0, 0}},
            {{x + w, y}, c[1], {1, 0}},
            {{x + w, y + h}, c[2], {1, 1}},
            {{x, y + h}, c[3], {0, 1}},
        });
        auto& indices = m_indices.emplace_back(std::vector<std::int32_t>{0, 1, 2, 0, 2, 3});
        list.items.push_back({vertices, indices, texture, clip, blend});
        return list.items.back();
    }

    // Any mesh, for odd shapes and broken indices.
    engine::DrawItem& AddMesh(std::vector<engine::DrawVertex> vertices, std::vector<std::int32_t> indices,
                              const engine::Texture* texture = nullptr)
    {
        auto& v = m_vertices.emplace_back(std::move(vertices));
        auto& i = m_indices.emplace_back(std::move(indices));
        list.items.push_back({v, i, texture, std::nullopt, engine::BlendMode::Alpha});
        return list.items.back();
    }

    engine::DrawList list;

  private:
    // Deques: adding a mesh never moves the earlier ones the items point at.
    std::deque<std::vector<engine::DrawVertex>> m_vertices;
    std::deque<std::vector<std::int32_t>> m_indices;
};

} // namespace tilehost::test
