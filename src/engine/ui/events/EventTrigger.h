/*
 * Forwards every UI event an object receives to a list of listeners. Each handler method picks the
 * list for its kind from one array, indexed by Type, and invokes it with a pointer to the event's
 * data. The lists exist as long as the component does, so listeners can be added before any event
 * arrives.
 */
#pragma once
// A component that hands the UI events of its object to listeners, one list per kind (for
// scripts that attach handlers to any object). Listeners get the event's data: a
// PointerEventData for pointer kinds, a BaseEventData for selection kinds, an AxisEventData for
// Move.
#include "engine/scene/Behaviour.h"
#include "engine/ui/events/EventHandlers.h"
#include "engine/ui/events/UIEvent.h"

#include <array>

namespace tilehost::engine {

// Implementing every handler interface makes an enabled trigger a taker of every kind, with or
// without listeners. The upward search in ExecuteEvents therefore stops at it: a scroll or drag
// over a trigger inside a scrolling list goes to the trigger, not to the list.
class EventTrigger : public Behaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IMoveHandler,
                     public ISubmitHandler,
                     public ICancelHandler {
  public:
    // The values index m_events, so they must run from 0 without gaps and Count must stay last to
    // give the array its size. A new kind also needs its interface as a base and a method that
    // forwards it.
    enum class Type {
        PointerEnter,
        PointerExit,
        PointerDown,
        PointerUp,
        PointerClick,
        Drag,
        Drop,
        Scroll,
        UpdateSelected,
        Select,
        Deselect,
        Move,
        InitializePotentialDrag,
        BeginDrag,
        EndDrag,
        Submit,
        Cancel,
        Count,
    };
    using Event = UIEvent<BaseEventData*>;

    // Count is not a kind: it would index one past the end, and the array does not check.
    Event& Of(Type type) { return m_events[static_cast<std::size_t>(type)]; }

    // Listeners get the address of the sender's own data, so a change they make is seen by the
    // sender. They must not keep the pointer: EventSystem's selection data is a local variable,
    // and a touch's record is erased after its release.
    void OnPointerEnter(PointerEventData& d) override { Of(Type::PointerEnter).Invoke(&d); }
    void OnPointerExit(PointerEventData& d) override { Of(Type::PointerExit).Invoke(&d); }
    void OnPointerDown(PointerEventData& d) override { Of(Type::PointerDown).Invoke(&d); }
    void OnPointerUp(PointerEventData& d) override { Of(Type::PointerUp).Invoke(&d); }
    void OnPointerClick(PointerEventData& d) override { Of(Type::PointerClick).Invoke(&d); }
    void OnInitializePotentialDrag(PointerEventData& d) override
    {
        Of(Type::InitializePotentialDrag).Invoke(&d);
    }
    void OnBeginDrag(PointerEventData& d) override { Of(Type::BeginDrag).Invoke(&d); }
    void OnDrag(PointerEventData& d) override { Of(Type::Drag).Invoke(&d); }
    void OnEndDrag(PointerEventData& d) override { Of(Type::EndDrag).Invoke(&d); }
    void OnDrop(PointerEventData& d) override { Of(Type::Drop).Invoke(&d); }
    void OnScroll(PointerEventData& d) override { Of(Type::Scroll).Invoke(&d); }
    void OnUpdateSelected(BaseEventData& d) override { Of(Type::UpdateSelected).Invoke(&d); }
    void OnSelect(BaseEventData& d) override { Of(Type::Select).Invoke(&d); }
    void OnDeselect(BaseEventData& d) override { Of(Type::Deselect).Invoke(&d); }
    void OnMove(AxisEventData& d) override { Of(Type::Move).Invoke(&d); }
    void OnSubmit(BaseEventData& d) override { Of(Type::Submit).Invoke(&d); }
    void OnCancel(BaseEventData& d) override { Of(Type::Cancel).Invoke(&d); }

  private:
    std::array<Event, static_cast<std::size_t>(Type::Count)> m_events;
};

} // namespace tilehost::engine
