/*
 * Declares one single-method interface for each kind of UI event, generated by one macro. A
 * component takes an event by deriving from its interface; ExecuteEvents finds it with
 * dynamic_cast and calls the method through a member pointer.
 */
#pragma once
// The interfaces of components that take UI events. ExecuteEvents calls them on the enabled
// components of an object (engine widgets, host components and script-bound components alike).
#include "engine/ui/events/EventData.h"

namespace tilehost::engine {

// The common base has a virtual destructor and no event method of its own.
class IEventSystemHandler {
  public:
    virtual ~IEventSystemHandler() = default;
};

// The base is inherited virtually, so a component with several handlers, such as EventTrigger,
// holds one IEventSystemHandler and converts to it without ambiguity. Data comes by non-const
// reference, so a handler can mark it used or change it for the sender.
#define TILEHOST_UI_HANDLER(Interface, Method, Data)                                                         \
    class Interface : public virtual IEventSystemHandler {                                                   \
      public:                                                                                                \
        virtual void Method(Data& eventData) = 0;                                                            \
    };
// The data type here must match what the sender passes: ExecuteEvents::Execute deduces it from
// both the data and the method, so a mismatch does not compile.
TILEHOST_UI_HANDLER(IPointerEnterHandler, OnPointerEnter, PointerEventData)
TILEHOST_UI_HANDLER(IPointerExitHandler, OnPointerExit, PointerEventData)
TILEHOST_UI_HANDLER(IPointerDownHandler, OnPointerDown, PointerEventData)
TILEHOST_UI_HANDLER(IPointerUpHandler, OnPointerUp, PointerEventData)
TILEHOST_UI_HANDLER(IPointerClickHandler, OnPointerClick, PointerEventData)
TILEHOST_UI_HANDLER(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
TILEHOST_UI_HANDLER(IBeginDragHandler, OnBeginDrag, PointerEventData)
TILEHOST_UI_HANDLER(IDragHandler, OnDrag, PointerEventData)
TILEHOST_UI_HANDLER(IEndDragHandler, OnEndDrag, PointerEventData)
TILEHOST_UI_HANDLER(IDropHandler, OnDrop, PointerEventData)
TILEHOST_UI_HANDLER(IScrollHandler, OnScroll, PointerEventData)
TILEHOST_UI_HANDLER(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData)
TILEHOST_UI_HANDLER(ISelectHandler, OnSelect, BaseEventData)
TILEHOST_UI_HANDLER(IDeselectHandler, OnDeselect, BaseEventData)
TILEHOST_UI_HANDLER(IMoveHandler, OnMove, AxisEventData)
TILEHOST_UI_HANDLER(ISubmitHandler, OnSubmit, BaseEventData)
TILEHOST_UI_HANDLER(ICancelHandler, OnCancel, BaseEventData)
#undef TILEHOST_UI_HANDLER

} // namespace tilehost::engine
