#pragma once
// Mesh effects that colour every quad of a graphic's mesh: Gradient vertically from
// `bottomColor` to `topColor`, Gradient2 diagonally from the top-left corner (`topColor`) to the
// bottom-right (`bottomColor`). The mesh is walked as a triangle list in groups of six vertices
// (one quad); a degenerate group (no height, or no extent at all for Gradient2) keeps its colours,
// and a last group of fewer than six vertices is coloured from the vertices it has.
#include "engine/ui/canvas/MeshEffect.h"

#include <vector>

namespace tilehost::host {

class GradientEffect : public engine::BaseMeshEffect {
  public:
    engine::Color32 topColor{255, 255, 255, 255};
    engine::Color32 bottomColor{0, 0, 0, 255};

    void ModifyMesh(engine::VertexHelper& vh) override;
    // Recolours the list in place; nothing when the effect is not active or the list is empty.
    void ModifyVertices(std::vector<engine::UIVertex>& vertices) const;

    // The colours as the scene and scripts see them (0..1 channels).
    engine::Color GetTopColor() const;
    void SetTopColor(engine::Color color);
    engine::Color GetBottomColor() const;
    void SetBottomColor(engine::Color color);

    // a + (b - a) * t per channel, t clamped to 0..1, truncated to 0..255.
    static engine::Color32 Lerp(engine::Color32 a, engine::Color32 b, float t);

  protected:
    // Colours vertices [first, first + count) of one group.
    virtual void ColourGroup(std::vector<engine::UIVertex>& vertices, std::size_t first,
                             std::size_t count) const = 0;
};

class Gradient : public GradientEffect {
  protected:
    void ColourGroup(std::vector<engine::UIVertex>& vertices, std::size_t first,
                     std::size_t count) const override;
};

class Gradient2 : public GradientEffect {
  protected:
    void ColourGroup(std::vector<engine::UIVertex>& vertices, std::size_t first,
                     std::size_t count) const override;
};

} // namespace tilehost::host
