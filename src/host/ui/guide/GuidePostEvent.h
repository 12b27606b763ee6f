#pragma once
// Forwards each pointer event it receives to every other object under the pointer (front-most
// first, each object on its own, not its parents), so an overlay carrying it does not swallow
// touches. Objects that carry a GuidePostEvent themselves are skipped, and an event forwarded
// while another is being forwarded goes no further, so stacked overlays never bounce an event
// between each other.
#include "engine/scene/Behaviour.h"
#include "engine/ui/events/EventHandlers.h"

namespace tilehost::host {

class GuidePostEvent : public engine::Behaviour,
                       public engine::IPointerClickHandler,
                       public engine::IPointerDownHandler,
                       public engine::IPointerUpHandler,
                       public engine::IPointerEnterHandler,
                       public engine::IPointerExitHandler {
  public:
    void OnPointerClick(engine::PointerEventData& data) override;
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnPointerEnter(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;

  private:
    template <class H>
    void PassEvent(engine::PointerEventData& data, void (H::*handler)(engine::PointerEventData&));

    static inline bool s_forwarding = false;
};

} // namespace tilehost::host
