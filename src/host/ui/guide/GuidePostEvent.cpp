/*
 * Re-sends each pointer event to the other objects that a fresh raycast finds at the pointer. The
 * handlers differ only in the interface method they hand to PassEvent, which does the raycast, the
 * filtering and the dispatch under one flag shared by all instances.
 */
#include "host/ui/guide/GuidePostEvent.h"

#include "engine/core/Log.h"
#include "engine/ui/events/EventSystem.h"
#include "engine/ui/events/ExecuteEvents.h"

#include <vector>

namespace tilehost::host {

template <class H>
void GuidePostEvent::PassEvent(engine::PointerEventData& data, void (H::*handler)(engine::PointerEventData&))
{
    engine::EventSystem* events = engine::EventSystem::current();
    // The flag is static, so a handler run by the loop below that ends up in any GuidePostEvent
    // returns here instead of starting another raycast.
    if (s_forwarding || events == nullptr) return;
    std::vector<engine::RaycastResult> hits;
    events->RaycastAll(data, hits);
    // The object named by the event's own raycast need not be the one carrying this component, so
    // both are left out.
    const engine::GameObject* receiver = data.pointerCurrentRaycast.GetGameObject();
    const engine::GameObject* own = &GetGameObject();
    s_forwarding = true;
    for (const auto& hit : hits) {
        engine::GameObject* target = hit.GetGameObject();
        if (target == nullptr || target == receiver || target == own) continue;
        if (target->GetComponent<GuidePostEvent>() != nullptr) continue;
        // The loop does not stop at the first taker: with hits own, B and C, both B and C get the
        // same event object.
        engine::ExecuteEvents::Execute(target, data, handler);
    }
    s_forwarding = false;
}

void GuidePostEvent::OnPointerClick(engine::PointerEventData& data)
{
    engine::LogInfo("OnPointerClick");
    PassEvent(data, &engine::IPointerClickHandler::OnPointerClick);
}

void GuidePostEvent::OnPointerDown(engine::PointerEventData& data)
{
    engine::LogInfo("OnPointerDown");
    PassEvent(data, &engine::IPointerDownHandler::OnPointerDown);
}

void GuidePostEvent::OnPointerUp(engine::PointerEventData& data)
{
    engine::LogInfo("OnPointerUp");
    PassEvent(data, &engine::IPointerUpHandler::OnPointerUp);
}

void GuidePostEvent::OnPointerEnter(engine::PointerEventData& data)
{
    engine::LogInfo("OnPointerEnter");
    PassEvent(data, &engine::IPointerEnterHandler::OnPointerEnter);
}

void GuidePostEvent::OnPointerExit(engine::PointerEventData& data)
{
    engine::LogInfo("OnPointerExit");
    PassEvent(data, &engine::IPointerExitHandler::OnPointerExit);
}

} // namespace tilehost::host
