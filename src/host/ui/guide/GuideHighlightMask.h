#pragma once
// A graphic that covers its rect with its colour except for a hole around a target element
// (`arrow`, with its descendants). Touches on the target's own rect pass through the mask to
// what lies below and are reported to the optional callback; touches elsewhere stop at the mask.
// The hole follows the target when its anchored position or size changes. Without a target the
// mask draws nothing and lets every touch through.
#include "engine/ui/canvas/CanvasRaycastFilter.h"
#include "engine/ui/canvas/Mask.h"

#include <functional>

namespace tilehost::host {

class GuideHighlightMask : public engine::MaskableGraphic, public engine::ICanvasRaycastFilter {
  public:
    engine::Handle<engine::RectTransform> arrow;
    engine::Vector2 center{0, 0};
    engine::Vector2 size{100, 100};
    std::function<void()> m_onMessage;

    // Re-checks the target and rebuilds the mesh at the next UI update when it moved or resized
    // (a target moved only by its parents keeps its anchored position and so the old hole).
    void DoUpdate();
    // Replaces the callback of touches inside the target (an empty one clears it).
    void OnClickCallback(std::function<void()> callback) { m_onMessage = std::move(callback); }

    engine::RectTransform* GetArrow() const { return arrow.Get(); }
    void SetArrow(engine::RectTransform* target);

    bool IsRaycastLocationValid(engine::Vector2 screenPoint) const override;

  protected:
    void Update() override { DoUpdate(); }
    void OnPopulateMesh(engine::VertexHelper& vh) override;
};

} // namespace tilehost::host
