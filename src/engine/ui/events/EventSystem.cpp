/*
 * Turns one frame of touch, mouse and key state into calls on UI handlers. Process serves the
 * selected object, then takes each pointer through ProcessPointer, which raycasts and passes the
 * front hit to the press, release, hover, drag and scroll steps, in that order. The records in
 * m_pointers carry state between frames: a press stores the targets that later drags and the
 * release use. Handlers run in the middle of these steps and can change the selection or the
 * scene, so objects are held as handles and often looked up again. The list of enabled systems is
 * shared by the whole process.
 */
#include "engine/ui/events/EventSystem.h"

#include "engine/scene/World.h"
#include "engine/ui/events/ExecuteEvents.h"
#include "engine/ui/events/GraphicRaycaster.h"
#include "engine/ui/input/Input.h"

#include <algorithm>

namespace tilehost::engine {

namespace {
std::vector<Handle<EventSystem>> g_systems; // enabled ones, most recent last
}

GameObject* BaseEventData::selectedObject() const
{
    EventSystem* system = EventSystem::current();
    return system ? system->currentSelectedGameObject() : nullptr;
}

EventSystem* EventSystem::current()
{
    // Null handles are dropped first, so the last entry left is a live system.
    std::erase_if(g_systems, [](const auto& h) { return h.IsNull(); });
    return g_systems.empty() ? nullptr : g_systems.back().Get();
}

void EventSystem::OnEnable()
{
    g_systems.emplace_back(this);
}

void EventSystem::OnDisable()
{
    // With this entry gone, the system enabled before it becomes current again.
    std::erase_if(g_systems, [this](const auto& h) { return h.Get() == this || h.IsNull(); });
}

void EventSystem::Start()
{
    if (firstSelectedGameObject) SetSelectedGameObject(firstSelectedGameObject.Get());
}

void EventSystem::SetSelectedGameObject(GameObject* selected)
{
    if (m_selecting) return; // a select or deselect handler selecting again
    if (selected == m_selected.Get()) return;
    m_selecting = true;
    BaseEventData data;
    ExecuteEvents::Execute(m_selected.Get(), data, &IDeselectHandler::OnDeselect);
    // Changed between the two calls, so a deselect handler still finds the old object selected and
    // a select handler finds the new one.
    m_selected = selected;
    ExecuteEvents::Execute(selected, data, &ISelectHandler::OnSelect);
    m_selecting = false;
}

void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) const
{
    results.clear();
    for (BaseRaycaster* raycaster : BaseRaycaster::All(GetWorld()))
        raycaster->Raycast(data, results);
    // Higher canvas order comes first, then greater depth, and ties keep the order in which they
    // were reported. Hits with order and depth (0, 9), (1, 2) and (1, 5) end up as (1, 5), (1, 2),
    // (0, 9).
    std::stable_sort(results.begin(), results.end(), [](const RaycastResult& a, const RaycastResult& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        return a.depth > b.depth;
    });
    // Numbered after the sort, so index 0 is the front hit.
    for (std::size_t i = 0; i < results.size(); ++i)
        const_cast<RaycastResult&>(results[i]).index = static_cast<int>(i);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const
{
    const PointerEventData* data = GetPointerData(pointerId);
    return data != nullptr && !data->pointerEnter.IsNull();
}

const PointerEventData* EventSystem::GetPointerData(int pointerId) const
{
    auto it = m_pointers.find(pointerId);
    return it == m_pointers.end() ? nullptr : &it->second;
}

// Finds or creates a pointer's record and refreshes only its per-frame fields; press, click, drag
// and hover state stays as the last frame left it.
PointerEventData& EventSystem::Pointer(int id, Vector2 position, bool& created)
{
    auto [it, inserted] = m_pointers.try_emplace(id);
    created = inserted;
    PointerEventData& data = it->second;
    data.pointerId = id;
    // Must come before the position is overwritten, since it is the step from the previous
    // position. A new pointer has none and starts at zero.
    data.delta = inserted ? Vector2{} : position - data.position;
    data.position = position;
    data.scrollDelta = {};
    data.Reset();
    return data;
}

void EventSystem::Process(double unscaledTime)
{
    // Set before any pointer runs, because Press times double clicks with it.
    m_now = unscaledTime;
    // The selected object first, so that a press this frame sees the selection as it was.
    if (GameObject* selected = m_selected.Get()) {
        BaseEventData data;
        ExecuteEvents::Execute(selected, data, &IUpdateSelectedHandler::OnUpdateSelected);
    }
    bool created = false;
    for (const Touch& touch : Input::Touches()) {
        PointerEventData& data = Pointer(touch.fingerId, touch.position, created);
        data.button = PointerEventData::InputButton::Left;
        const bool pressed = touch.phase == TouchPhase::Began;
        const bool released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        ProcessPointer(data, pressed, released, !released);
        // A lifted finger hovers over nothing, so the hovered objects get their exit before the
        // record goes. The next touch with this finger id starts from a fresh record.
        if (released) {
            ExitAndEnter(data, nullptr);
            m_pointers.erase(touch.fingerId);
        }
    }
    // Touches first; the mouse only while no finger is down, so that a desktop window that
    // hands its mouse over as touch 0 as well (as a phone's only pointer) clicks once, not twice.
    if (Input::mousePresent() && Input::touchCount() == 0) {
        // Each button has its own record, so their presses and drags do not mix. Only the left one
        // scrolls and hovers while unpressed, which keeps one wheel step or move from being sent
        // three times.
        for (int button = 0; button < 3; ++button) {
            PointerEventData& data = Pointer(-1 - button, Input::mousePosition(), created);
            data.button = static_cast<PointerEventData::InputButton>(button);
            if (button == 0) data.scrollDelta = Input::mouseScrollDelta();
            ProcessPointer(data, Input::GetMouseButtonDown(button), Input::GetMouseButtonUp(button),
                           button == 0);
        }
    }
    // Read again, because a press above may have changed the selection; the cancel line does the
    // same in case a submit handler did.
    if (GameObject* selected = m_selected.Get(); selected && sendNavigationEvents) {
        BaseEventData data;
        if (Input::GetKeyDown(13)) ExecuteEvents::Execute(selected, data, &ISubmitHandler::OnSubmit);
        if (Input::GetKeyDown(27)) ExecuteEvents::Execute(m_selected.Get(), data, &ICancelHandler::OnCancel);
    }
}

// Press comes before release, so a button that goes down and up within one frame still clicks: the
// release finds the target that the press has just stored.
void EventSystem::ProcessPointer(PointerEventData& data, bool pressed, bool released, bool hover)
{
    std::vector<RaycastResult> hits;
    RaycastAll(data, hits);
    data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    GameObject* over = data.pointerCurrentRaycast.GetGameObject();
    if (pressed) Press(data, over);
    if (released) Release(data, over);
    // The mouse hovers with no button down; a pressed pointer enters and leaves as it moves.
    if (hover || !data.pointerPress.IsNull() || !data.pointerDrag.IsNull()) ExitAndEnter(data, over);
    if (!released) Drag(data);
    if (data.IsScrolling()) {
        GameObject* target = ExecuteEvents::GetEventHandler<IScrollHandler>(over);
        ExecuteEvents::ExecuteHierarchy(target, data, &IScrollHandler::OnScroll);
    }
}

void EventSystem::Press(PointerEventData& data, GameObject* over)
{
    data.eligibleForClick = true;
    // Zeroed so that the Drag step later in this frame sees no movement; a drag starts on a later
    // frame at the earliest.
    data.delta = {};
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    // Done before the down event, so that a selection made by a down handler is not cleared again.
    DeselectIfSelectionChanged(over);
    // A pointer that was not over this object yet, such as a new touch, enters it before the down
    // event.
    if (data.pointerEnter.Get() != over) {
        ExitAndEnter(data, over);
        data.pointerEnter = over;
    }
    GameObject* pressed = ExecuteEvents::ExecuteHierarchy(over, data, &IPointerDownHandler::OnPointerDown);
    // An object with a click handler but no down handler still becomes the press target, which
    // Release needs for a click.
    if (pressed == nullptr) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    // Measured from press to press on the same target: presses at 5.0 and 5.2 seconds count 1 and
    // 2, and one at 5.6 starts again at 1. The old clickTime must be read before it is replaced
    // below.
    if (pressed != nullptr && pressed == data.lastPress.Get() && m_now - data.clickTime < 0.3)
        ++data.clickCount;
    else
        data.clickCount = 1;
    data.clickTime = static_cast<float>(m_now);
    data.pointerPress = pressed;
    data.rawPointerPress = over;
    data.lastPress = pressed;
    // Searched for separately from the press target, so a pressed child can have an ancestor that
    // takes the drag.
    data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
    if (GameObject* drag = data.pointerDrag.Get())
        ExecuteEvents::Execute(drag, data, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

void EventSystem::Release(PointerEventData& data, GameObject* over)
{
    ExecuteEvents::Execute(data.pointerPress.Get(), data, &IPointerUpHandler::OnPointerUp);
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    // A click needs the release to be over the handler that took the press. Otherwise an active
    // drag is dropped on what lies below, before the end-drag event, while pointerDrag is still
    // set for the drop handler to read.
    if (!data.pointerPress.IsNull() && data.pointerPress.Get() == clickHandler && data.eligibleForClick)
        ExecuteEvents::Execute(clickHandler, data, &IPointerClickHandler::OnPointerClick);
    else if (!data.pointerDrag.IsNull() && data.dragging)
        ExecuteEvents::ExecuteHierarchy(over, data, &IDropHandler::OnDrop);
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
    if (!data.pointerDrag.IsNull() && data.dragging)
        ExecuteEvents::Execute(data.pointerDrag.Get(), data, &IEndDragHandler::OnEndDrag);
    data.dragging = false;
    data.pointerDrag = nullptr;
    if (over != data.pointerEnter.Get()) {
        ExitAndEnter(data, nullptr);
        ExitAndEnter(data, over);
    }
}

void EventSystem::Drag(PointerEventData& data)
{
    GameObject* drag = data.pointerDrag.Get();
    if (drag == nullptr || !data.IsPointerMoving()) return;
    if (!data.dragging) {
        // The distance is taken from the press position, so slow movement adds up over frames.
        // Both sides are squared: with a threshold of 10, a move of (6, 8) gives 100 and starts
        // the drag, while (7, 7) gives 98 and does not.
        const Vector2 d = data.pressPosition - data.position;
        const float threshold = static_cast<float>(pixelDragThreshold);
        if (!data.useDragThreshold || d.x * d.x + d.y * d.y >= threshold * threshold) {
            ExecuteEvents::Execute(drag, data, &IBeginDragHandler::OnBeginDrag);
            data.dragging = true;
        }
    }
    if (!data.dragging) return;
    // When another object than the pressed one takes the drag, the pressed one gets its up event
    // now and cannot be clicked on release. When both are the same object, the press stays and a
    // release over it still clicks.
    if (data.pointerPress.Get() != drag) {
        ExecuteEvents::Execute(data.pointerPress.Get(), data, &IPointerUpHandler::OnPointerUp);
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
    }
    ExecuteEvents::Execute(data.pointerDrag.Get(), data, &IDragHandler::OnDrag);
}

// Sends exit and enter only along the part of the hierarchy that changed. Moving between two
// buttons of one panel exits the first and enters the second, while the panel, as their common
// ancestor, gets neither.
void EventSystem::ExitAndEnter(PointerEventData& data, GameObject* newEnter)
{
    // This also covers an entered object that no longer exists: whatever is still listed as
    // hovered exits here, and the whole new chain is entered below.
    if (newEnter == nullptr || data.pointerEnter.IsNull()) {
        for (const auto& h : data.hovered)
            ExecuteEvents::Execute(h.Get(), data, &IPointerExitHandler::OnPointerExit);
        data.hovered.clear();
        if (newEnter == nullptr) {
            data.pointerEnter = nullptr;
            return;
        }
    }
    if (data.pointerEnter.Get() == newEnter) return;
    // Exit up to the common ancestor, enter down from the new object.
    auto ancestors = [](GameObject* go) {
        std::vector<GameObject*> chain;
        for (Transform* t = go ? &go->GetTransform() : nullptr; t != nullptr; t = t->Parent())
            chain.push_back(&t->GetGameObject());
        return chain;
    };
    const auto newChain = ancestors(newEnter);
    GameObject* common = nullptr;
    for (GameObject* old : ancestors(data.pointerEnter.Get()))
        if (std::find(newChain.begin(), newChain.end(), old) != newChain.end()) {
            common = old;
            break;
        }
    for (GameObject* old : ancestors(data.pointerEnter.Get())) {
        if (old == common) break;
        ExecuteEvents::Execute(old, data, &IPointerExitHandler::OnPointerExit);
        std::erase_if(data.hovered, [old](const auto& h) { return h.Get() == old || h.IsNull(); });
    }
    // Stored before the enter events, so their handlers already see the new object in
    // pointerEnter.
    data.pointerEnter = newEnter;
    for (GameObject* go : newChain) {
        if (go == common) break;
        // Keeps the hovered list free of duplicates. An object is listed even if it has no enter
        // handler, because it may still have one for exit.
        if (std::any_of(data.hovered.begin(), data.hovered.end(),
                        [go](const auto& h) { return h.Get() == go; }))
            continue;
        ExecuteEvents::Execute(go, data, &IPointerEnterHandler::OnPointerEnter);
        data.hovered.emplace_back(go);
    }
}

void EventSystem::DeselectIfSelectionChanged(GameObject* over)
{
    // Compares the nearest object with a select handler, so pressing a child of the selected
    // object keeps the selection. This step only clears; selecting the pressed object is left to
    // handlers.
    GameObject* selectable = ExecuteEvents::GetEventHandler<ISelectHandler>(over);
    if (selectable != m_selected.Get()) SetSelectedGameObject(nullptr);
}

} // namespace tilehost::engine
