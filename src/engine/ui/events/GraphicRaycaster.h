#pragma once
// Finds what a pointer is over. A BaseRaycaster is a component the event system asks for hits
// at a screen point; GraphicRaycaster, on a canvas, returns the canvas's graphics under the
// point that are raycast targets, front-most first (reverse draw order), honouring canvas
// groups that do not block raycasts, masks, and ICanvasRaycastFilter components.
#include "engine/scene/Behaviour.h"
#include "engine/ui/events/EventData.h"

#include <vector>

namespace tilehost::engine {

class BaseRaycaster : public Behaviour {
  public:
    virtual void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) = 0;
    // Larger goes first when results of several raycasters are merged.
    virtual int SortOrderPriority() const { return 0; }

    // Enabled raycasters of `world`.
    static std::vector<BaseRaycaster*> All(const World& world);

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

class GraphicRaycaster : public BaseRaycaster {
  public:
    bool ignoreReversedGraphics = true;
    void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) override;
    int SortOrderPriority() const override;

  protected:
    void Awake() override;
};

} // namespace tilehost::engine
