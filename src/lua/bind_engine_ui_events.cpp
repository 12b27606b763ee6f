// Host.Engine's UI input and events: Input, the event system, event data, event triggers and
// the widgets (selectables, buttons, toggles and groups, scroll rects) with their events, whose
// listeners scripts add and remove (the same function removes what it added).
#include "engine/ui/events/EventSystem.h"
#include "engine/ui/events/EventTrigger.h"
#include "engine/ui/input/Input.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/InputField.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "engine/ui/widgets/Scrollbar.h"
#include "engine/ui/widgets/Slider.h"
#include "engine/ui/widgets/Toggle.h"
#include "lua/BindEngine.h"
#include "lua/HostCallback.h"

namespace tilehost::lua::detail {

using namespace tilehost::engine;

namespace {
// `args` names what Invoke passes to the listeners.
template <class... A> void BindEvent(Registry& r, const char* name, std::string_view args)
{
    using E = UIEvent<A...>;
    using Callback = HostCallback<void(A...)>;
    // Builds the argument text shown for AddListener and RemoveListener: args of "value" gives
    // "listener(value)", and empty args give "listener()". The view is copied into a string first
    // because a string literal and a string_view cannot be joined with +.
    const std::string listener = "listener(" + std::string(args) + ")";
    // One template serves the events of different payloads, but each payload makes a distinct C++
    // type, so each call needs its own script name. AddCallback and RemoveCallback are given the
    // same Callback type, so that what a script passes for removal can be compared with what was
    // stored. The word template before them is required because E depends on the template's
    // parameters. After adding f and then g, Invoke calls f first.
    r.Class<E>(name)
        .Method("AddListener", &E::template AddCallback<Callback>)
        .Doc(listener, "adds a function called on every Invoke, after those added before")
        .Method("RemoveListener", &E::template RemoveCallback<Callback>)
        .Doc(listener, "removes what AddListener added with the same function; false when it is not there")
        .Method("RemoveAllListeners", &E::RemoveAllListeners)
        .Doc("removes every listener")
        .Method("GetListenerCount", &E::GetListenerCount)
        .Doc("how many listeners there are")
        .Method("Invoke", &E::Invoke)
        .Doc(args, "calls the listeners in the order they were added");
}

// Registers the touch types ahead of Input, whose GetTouch hands touches to scripts. Input itself
// is bound through static entries alone, so scripts never need an instance of it.
void BindInput(Registry& r)
{
    // These are the values of a touch's phase field. Ended and Canceled are separate, so a script
    // that cleans up when a touch stops has to handle both.
    r.Enum<TouchPhase>("Engine.TouchPhase", {{"Began", TouchPhase::Began},
                                             {"Moved", TouchPhase::Moved},
                                             {"Stationary", TouchPhase::Stationary},
                                             {"Ended", TouchPhase::Ended},
                                             {"Canceled", TouchPhase::Canceled}});
    // The fields are read-only: scripts can look at a touch but not rewrite the input. To follow
    // one finger over several frames, compare fingerId rather than the index given to GetTouch,
    // because the index is just a place in this frame's list.
    r.Class<Touch>("Engine.Touch")
        .ReadOnly("fingerId", &Touch::fingerId)
        .Doc("the finger that makes this touch")
        .ReadOnly("position", &Touch::position)
        .Doc("where the finger is, in screen pixels from the bottom-left")
        .ReadOnly("deltaPosition", &Touch::deltaPosition)
        .Doc("how far the finger moved since the previous frame")
        .ReadOnly("phase", &Touch::phase)
        .Doc("began, moved, stationary, ended or canceled")
        .ReadOnly("tapCount", &Touch::tapCount)
        .Doc("the number of taps in a row");
    // The casts choose one overload each, since a bare &Input::GetKey would be ambiguous. Both
    // overloads go under the same script name and take one argument, so its type, a number or a
    // string, tells them apart; keep both entries when changing one. The plain form holds for as
    // long as the key is down, while the Down and Up forms are true for a single frame. With a
    // touchCount of 2 the valid touch indexes are 0 and 1.
    r.Class<Input>("Engine.Input")
        .Static("GetKey", static_cast<bool (*)(int)>(&Input::GetKey))
        .Doc("key", "true while the key with that code is held")
        .Static("GetKey", static_cast<bool (*)(std::string_view)>(&Input::GetKey))
        .Doc("name", "true while the named key (\"a\", \"escape\", \"up\") is held")
        .Static("GetKeyDown", static_cast<bool (*)(int)>(&Input::GetKeyDown))
        .Doc("key", "true in the frame the key with that code went down")
        .Static("GetKeyDown", static_cast<bool (*)(std::string_view)>(&Input::GetKeyDown))
        .Doc("name", "true in the frame the named key went down")
        .Static("GetKeyUp", static_cast<bool (*)(int)>(&Input::GetKeyUp))
        .Doc("key", "true in the frame the key with that code was released")
        .Static("GetKeyUp", static_cast<bool (*)(std::string_view)>(&Input::GetKeyUp))
        .Doc("name", "true in the frame the named key was released")
        .Static("GetMouseButton", &Input::GetMouseButton)
        .Doc("button", "true while the mouse button (0 left, 1 right, 2 middle) is held")
        .Static("GetMouseButtonDown", &Input::GetMouseButtonDown)
        .Doc("button", "true in the frame the mouse button (0 left, 1 right, 2 middle) went down")
        .Static("GetMouseButtonUp", &Input::GetMouseButtonUp)
        .Doc("button", "true in the frame the mouse button (0 left, 1 right, 2 middle) was released")
        .Static("GetTouch", &Input::GetTouch)
        .Doc("index", "the touch at that index, 0 to touchCount - 1")
        .Static("KeyCodeFromName", &Input::KeyCodeFromName)
        .Doc("name", "the key code of a key name (\"a\", \"escape\", \"return\", \"up\")")
        .StaticProperty("anyKey", &Input::anyKey)
        .Doc("true while any key or mouse button is held")
        .StaticProperty("anyKeyDown", &Input::anyKeyDown)
        .Doc("true in the frame any key or mouse button went down")
        .StaticProperty("mousePosition", &Input::mousePosition)
        .Doc("the mouse position in screen pixels from the bottom-left")
        .StaticProperty("mouseScrollDelta", &Input::mouseScrollDelta)
        .Doc("the scroll wheel's movement this frame")
        .StaticProperty("mousePresent", &Input::mousePresent)
        .Doc("true once the mouse has been seen")
        .StaticProperty("touchCount", &Input::touchCount)
        .Doc("the number of touches this frame")
        .StaticProperty("acceleration", &Input::acceleration)
        .Doc("the device's last reported acceleration")
        .StaticProperty("inputString", &Input::inputString)
        .Doc("the text typed this frame");
}

// Goes from the data to its users: the base event data, raycast hits and pointer data come first,
// then the event system that produces hits and the triggers that pass event data to listeners.
void BindEventSystem(Registry& r)
{
    // The pointer property is how a listener gets from general event data to the pointer's fields,
    // since EventTrigger hands its listeners a BaseEventData. The dynamic_cast checks the object's
    // real type and yields null for anything else, which scripts see as nil, so test it before
    // use. It points to the same object, not a copy, so changes made through it are seen by
    // whoever reads that event next.
    r.Class<BaseEventData>("Engine.BaseEventData")
        .Method("Use", &BaseEventData::Use)
        .Doc("marks the event handled")
        .Property("used", &BaseEventData::used)
        .Doc("true once the event was marked handled")
        .Property("selectedObject", &BaseEventData::selectedObject)
        .Doc("the event system's selected object")
        // The pointer's data for pointer events, nil for the others.
        .Property("pointer", [](BaseEventData& d) { return dynamic_cast<PointerEventData*>(&d); })
        .Doc("the pointer's data for pointer events, nil for the others");
    // Three numbers place a hit, each with its own scope. depth can be compared only between hits
    // on the same canvas, sortingOrder compares canvases, and index is the place in the whole
    // result list. All the stored values are read-only, and the object comes through a getter.
    r.Class<RaycastResult>("Engine.RaycastResult")
        .Property("gameObject", &RaycastResult::GetGameObject)
        .Doc("the object hit")
        .ReadOnly("depth", &RaycastResult::depth)
        .Doc("its draw order within its canvas")
        .ReadOnly("sortingOrder", &RaycastResult::sortingOrder)
        .Doc("the sorting order of its canvas")
        .ReadOnly("index", &RaycastResult::index)
        .Doc("its position among all hits of one raycast")
        .ReadOnly("screenPosition", &RaycastResult::screenPosition)
        .Doc("the screen position that was cast");
    using Button = PointerEventData::InputButton;
    using P = PointerEventData;
    // The form of each entry sets what scripts may do: plain fields such as position can be
    // written, the three objects have getters only, and the two raycasts are read-only. delta
    // covers one frame, while the distance from pressPosition covers the whole press. Pressed at
    // (100, 100) and now at (103, 104), the pointer is 5 pixels from its press, and that distance
    // is what pixelDragThreshold is about. Mouse pointers have negative ids, which keeps them
    // apart from finger ids.
    r.Class<P>("Engine.PointerEventData")
        .Base<BaseEventData>()
        .Field("pointerId", &P::pointerId)
        .Doc("-1, -2, -3 for the left, right and middle mouse buttons; a touch's finger id")
        .Field("position", &P::position)
        .Doc("the current position, in screen pixels from the bottom-left")
        .Field("delta", &P::delta)
        .Doc("the movement since the previous frame")
        .Field("pressPosition", &P::pressPosition)
        .Doc("where the pointer was pressed")
        .Field("scrollDelta", &P::scrollDelta)
        .Doc("the scroll wheel's movement this frame")
        .Field("clickTime", &P::clickTime)
        .Doc("the unscaled time of the last press, in seconds")
        .Field("clickCount", &P::clickCount)
        .Doc("the number of clicks in a row")
        .Field("eligibleForClick", &P::eligibleForClick)
        .Doc("true while a release would still count as a click")
        .Field("useDragThreshold", &P::useDragThreshold)
        .Doc("whether a drag begins only after the event system's pixel threshold")
        .Field("dragging", &P::dragging)
        .Doc("true while the pointer drags")
        .Field("button", &P::button)
        .Doc("which mouse button this pointer is")
        .Property("pointerEnter", &P::enterObject)
        .Doc("the object the pointer is over")
        .Property("pointerPress", &P::pressObject)
        .Doc("the object that received the press")
        .Property("pointerDrag", &P::dragObject)
        .Doc("the object being dragged")
        .ReadOnly("pointerCurrentRaycast", &P::pointerCurrentRaycast)
        .Doc("the front-most hit at the current position")
        .ReadOnly("pointerPressRaycast", &P::pointerPressRaycast)
        .Doc("the front-most hit where the pointer was pressed")
        .Method("IsPointerMoving", &P::IsPointerMoving)
        .Doc("true when the pointer moved this frame")
        .Method("IsScrolling", &P::IsScrolling)
        .Doc("true when the wheel scrolled this frame");
    // Button here is the local alias for the mouse button enum and hides the Button widget inside
    // this function. BindWidgets has no such alias, so the same word means the widget there.
    r.Enum<Button>("Engine.PointerEventData.InputButton",
                   {{"Left", Button::Left}, {"Right", Button::Right}, {"Middle", Button::Middle}});

    // IsPointerOverGameObject is registered twice because a pointer to a member function does not
    // carry its default argument. The lambda makes the call without arguments and so uses the C++
    // default, and the second entry takes an explicit pointer id. current is static, so scripts
    // start from it to reach the instance members. currentSelectedGameObject has no setter;
    // changing the selection goes through SetSelectedGameObject, which also deselects the old
    // object.
    r.Class<EventSystem>("Engine.EventSystem")
        .Base<Behaviour>()
        .StaticProperty("current", &EventSystem::current)
        .Doc("the most recently enabled event system")
        .Field("pixelDragThreshold", &EventSystem::pixelDragThreshold)
        .Doc("how far in pixels a pointer moves from its press before a drag begins")
        .Field("sendNavigationEvents", &EventSystem::sendNavigationEvents)
        .Doc("whether Return and Escape send submit and cancel to the selected object")
        .Property("currentSelectedGameObject", &EventSystem::currentSelectedGameObject)
        .Doc("the selected object, nil for none")
        .Property("alreadySelecting", &EventSystem::alreadySelecting)
        .Doc("true while a selection change is under way")
        .Method("SetSelectedGameObject", &EventSystem::SetSelectedGameObject)
        .Doc("selected", "deselects the old object and selects this one (nil: none)")
        .Method("IsPointerOverGameObject", [](const EventSystem& es) { return es.IsPointerOverGameObject(); })
        .Doc("true when the mouse is over a UI object")
        .Method("IsPointerOverGameObject", &EventSystem::IsPointerOverGameObject)
        .Doc("pointerId", "true when that pointer (-1 left mouse, or a finger id) is over a UI object")
        .Method("RaycastAll",
                [](const EventSystem& es, Vector2 position) {
                    // Scripts pass just a position, so a temporary event is made to carry it. It
                    // lives for this call alone and does not touch the data of any real pointer.
                    PointerEventData data;
                    // The position is the only thing set; the other fields keep what the default
                    // constructor gave them.
                    data.position = position;
                    // RaycastAll fills a vector given by the caller. A new one for each call means
                    // the results hold no hits from an earlier cast.
                    std::vector<RaycastResult> hits;
                    es.RaycastAll(data, hits);
                    // Returned by value, so the list outlives the local vector and a script can
                    // keep it. When nothing was added it is an empty list, not nil.
                    return hits;
                })
        .Doc("position", "every UI hit at a screen position, front-most first across canvases");

    using T = EventTrigger::Type;
    // These values are the first argument of EventTrigger's AddListener and RemoveListener. The
    // script name stands directly under Engine, unlike the C++ type, which is nested in
    // EventTrigger. The alias T keeps the table readable.
    r.Enum<T>("Engine.EventTriggerType", {{"PointerEnter", T::PointerEnter},
                                          {"PointerExit", T::PointerExit},
                                          {"PointerDown", T::PointerDown},
                                          {"PointerUp", T::PointerUp},
                                          {"PointerClick", T::PointerClick},
                                          {"Drag", T::Drag},
                                          {"Drop", T::Drop},
                                          {"Scroll", T::Scroll},
                                          {"UpdateSelected", T::UpdateSelected},
                                          {"Select", T::Select},
                                          {"Deselect", T::Deselect},
                                          {"Move", T::Move},
                                          {"InitializePotentialDrag", T::InitializePotentialDrag},
                                          {"BeginDrag", T::BeginDrag},
                                          {"EndDrag", T::EndDrag},
                                          {"Submit", T::Submit},
                                          {"Cancel", T::Cancel}});
    using TriggerCallback = HostCallback<void(BaseEventData*)>;
    // Of picks the event that belongs to the given type, and the callback is added to or removed
    // from that one. A function added for both Drag and Drop therefore has to be removed twice,
    // once per type. The callback is moved in when added because the event keeps it; removal only
    // compares, so it takes a const reference. Listeners get a BaseEventData for any type and read
    // its pointer property when they need pointer fields.
    r.Class<EventTrigger>("Engine.EventTrigger")
        .Base<Behaviour>()
        .Method("AddListener",
                [](EventTrigger& t, T type, TriggerCallback fn) { t.Of(type).AddCallback(std::move(fn)); })
        .Doc("type, listener(eventData)",
             "calls a function with the event data whenever an event of that type reaches the object")
        .Method("RemoveListener", [](EventTrigger& t, T type,
                                     const TriggerCallback& fn) { return t.Of(type).RemoveCallback(fn); })
        .Doc("type, listener(eventData)", "removes what AddListener added for that event type with the same "
                                          "function; false when it is not there");
}

// Registers the event types first, because the widgets below expose them as onClick,
// onValueChanged and onEndEdit. Selectable then comes before the widgets that name it as their
// base. A new widget whose event carries another payload needs its own BindEvent line here.
void BindWidgets(Registry& r)
{
    // The empty parameter pack makes an event without arguments, so its listeners take none. That
    // suits a plain notice such as a click.
    BindEvent<>(r, "Engine.UIEvent", "");
    // Carries one true or false value, as a toggle's change does.
    BindEvent<bool>(r, "Engine.UIEventBool", "value");
    // Carries both axes at once, as a scroll rect's normalized position does.
    BindEvent<Vector2>(r, "Engine.UIEventVector2", "value");
    // Carries a single number, as the value of a slider or scrollbar does.
    BindEvent<float>(r, "Engine.UIEventFloat", "value");
    // Carries text, as an input field's changes do.
    BindEvent<std::string>(r, "Engine.UIEventString", "value");

    // The factory takes no arguments, so a script starts from the defaults and changes just the
    // fields it cares about before assigning the block to a widget's colors. The five colours
    // match the five values of SelectionState one to one. The multiplier applies on top of them:
    // with 2, a component of 0.4 is drawn as 0.8.
    r.Class<ColorBlock>("Engine.ColorBlock")
        .Factory([] { return ColorBlock{}; })
        .Doc("a colour block with the default colours")
        .Field("normalColor", &ColorBlock::normalColor)
        .Doc("the tint when nothing happens to the widget")
        .Field("highlightedColor", &ColorBlock::highlightedColor)
        .Doc("the tint while the pointer is over it")
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Doc("the tint while it is pressed")
        .Field("selectedColor", &ColorBlock::selectedColor)
        .Doc("the tint while it is selected")
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Doc("the tint while it is not interactable")
        .Field("colorMultiplier", &ColorBlock::colorMultiplier)
        .Doc("multiplies every tint")
        .Field("fadeDuration", &ColorBlock::fadeDuration)
        .Doc("seconds a change of tint takes");
    using Transition = Selectable::Transition;
    using State = Selectable::SelectionState;
    // The base of Button, Toggle, Slider, Scrollbar and InputField; ScrollRect and ToggleGroup
    // derive from Behaviour instead and have none of this. The interactable property is the
    // widget's own switch, while IsInteractable also asks the canvas groups above, so it can be
    // false while the property is true. Test IsInteractable to learn whether the widget reacts
    // now. currentSelectionState has no setter, because the state follows from what happens to the
    // widget.
    r.Class<Selectable>("Engine.Selectable")
        .Base<Behaviour>()
        .Property("interactable", &Selectable::GetInteractable, &Selectable::SetInteractable)
        .Doc("whether it reacts to the pointer")
        .Field("transition", &Selectable::transition)
        .Doc("how states are shown: a colour tint, a sprite swap or not at all")
        .Field("colors", &Selectable::colors)
        .Doc("the tints per state")
        .Property("targetGraphic", &Selectable::GetTargetGraphic, &Selectable::SetTargetGraphic)
        .Doc("the graphic tinted or swapped per state")
        .Property("currentSelectionState", &Selectable::CurrentSelectionState)
        .Doc("normal, highlighted, pressed, selected or disabled")
        .Method("IsInteractable", &Selectable::IsInteractable)
        .Doc("interactable, and allowed by the canvas groups above it")
        .Method("Select", &Selectable::Select)
        .Doc("selects this object in the current event system");
    // One value at a time describes the widget, even when it is both selected and under the
    // pointer, and that value picks the colour from its ColorBlock.
    r.Enum<State>("Engine.Selectable.SelectionState", {{"Normal", State::Normal},
                                                       {"Highlighted", State::Highlighted},
                                                       {"Pressed", State::Pressed},
                                                       {"Selected", State::Selected},
                                                       {"Disabled", State::Disabled}});
    // ColorTint uses the colors block and SpriteSwap changes the sprite, both on targetGraphic.
    // With None the state still changes but is not shown.
    r.Enum<Transition>("Engine.Selectable.Transition", {{"None", Transition::None},
                                                        {"ColorTint", Transition::ColorTint},
                                                        {"SpriteSwap", Transition::SpriteSwap}});

    // onClick has a getter only: scripts get the event object itself and add or remove listeners
    // on it, but cannot put another event in its place. The same holds for the events of the other
    // widgets below. Submit raises it too, so a listener must not assume that a pointer was
    // involved.
    r.Class<Button>("Engine.Button")
        .Base<Selectable>()
        .Property("onClick", &Button::OnClickEvent)
        .Doc("raised when the button is clicked or submitted");

    using TT = Toggle::ToggleTransition;
    // Setting isOn notifies listeners only on a real change, so assigning true to a toggle that is
    // already on raises nothing. Use SetIsOnWithoutNotify to show a value that comes from the
    // script's own data, since the listener would otherwise run and could write that data back.
    r.Class<Toggle>("Engine.Toggle")
        .Base<Selectable>()
        .Property("isOn", &Toggle::GetIsOn, &Toggle::SetIsOn)
        .Doc("on or off; setting it raises onValueChanged when it changes")
        .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify)
        .Doc("on", "turns it on or off without raising onValueChanged")
        .Field("toggleTransition", &Toggle::toggleTransition)
        .Doc("whether the graphic fades in and out or changes at once")
        .Property("graphic", &Toggle::GetGraphic, &Toggle::SetGraphic)
        .Doc("the graphic (the check mark) shown while on")
        .Property("group", &Toggle::GetGroup, &Toggle::SetGroup)
        .Doc("the toggle group it belongs to, nil for none")
        .Property("onValueChanged", &Toggle::OnValueChangedEvent)
        .Doc("raised with isOn when it changes");
    // Affects how the check mark appears and goes; isOn itself does not fade.
    r.Enum<TT>("Engine.Toggle.ToggleTransition", {{"None", TT::None}, {"Fade", TT::Fade}});
    // SetAllTogglesOff is registered twice because the default of its notify argument is lost in a
    // member function pointer; the lambda calls it without the argument and so keeps the default
    // for scripts. NotifyToggleOn is wrapped so that scripts pass the toggle alone.
    // EnsureValidState depends on allowSwitchOff: with three toggles off and switching off not
    // allowed, it turns the first one on, and when it is allowed a group with none on is left as
    // it is.
    r.Class<ToggleGroup>("Engine.ToggleGroup")
        .Base<Behaviour>()
        .Field("allowSwitchOff", &ToggleGroup::allowSwitchOff)
        .Doc("whether the last toggle on may be turned off")
        .Method("AnyTogglesOn", &ToggleGroup::AnyTogglesOn)
        .Doc("true when a toggle of the group is on")
        .Method("ActiveToggles", &ToggleGroup::ActiveToggles)
        .Doc("the group's toggles that are on")
        .Method("GetFirstActiveToggle", &ToggleGroup::GetFirstActiveToggle)
        .Doc("the first toggle of the group that is on, nil for none")
        .Method("SetAllTogglesOff", [](ToggleGroup& g) { g.SetAllTogglesOff(); })
        .Doc("turns every toggle of the group off, raising their onValueChanged")
        .Method("SetAllTogglesOff", &ToggleGroup::SetAllTogglesOff)
        .Doc("notify", "turns every toggle of the group off, raising onValueChanged only when notify is true")
        .Method("NotifyToggleOn", [](ToggleGroup& g, Toggle& t) { g.NotifyToggleOn(t); })
        .Doc("toggle", "turns every toggle of the group but this one off")
        .Method("RegisterToggle", &ToggleGroup::RegisterToggle)
        .Doc("toggle", "adds a toggle to the group")
        .Method("UnregisterToggle", &ToggleGroup::UnregisterToggle)
        .Doc("toggle", "removes a toggle from the group")
        .Method("EnsureValidState", &ToggleGroup::EnsureValidState)
        .Doc("unless switching off is allowed, leaves exactly one toggle on (the first, when none was)");

    using Movement = ScrollRect::MovementType;
    using S = ScrollRect;
    // Positions run from 0 to 1 with the origin at the lower left, so a list that should open at
    // its top needs a verticalNormalizedPosition of 1, not 0. The single-axis properties set one
    // direction without the script having to read and rewrite the other. decelerationRate is the
    // share of speed kept per second: at 0.5, a speed of 100 falls to 50 after one second and 25
    // after two. It matters only with inertia on, as elasticity matters only with the elastic
    // movement type.
    r.Class<ScrollRect>("Engine.ScrollRect")
        .Base<Behaviour>()
        .Field("content", &S::content)
        .Doc("the rect that scrolls")
        .Field("viewport", &S::viewport)
        .Doc("the rect the content shows through; nil: the scroll rect's own")
        .Field("horizontal", &S::horizontal)
        .Doc("whether it scrolls horizontally")
        .Field("vertical", &S::vertical)
        .Doc("whether it scrolls vertically")
        .Field("movementType", &S::movementType)
        .Doc("past the edges: unrestricted, elastic or clamped")
        .Field("elasticity", &S::elasticity)
        .Doc("seconds an elastic content takes to spring back")
        .Field("inertia", &S::inertia)
        .Doc("whether the content keeps moving after a drag")
        .Field("decelerationRate", &S::decelerationRate)
        .Doc("the part of its velocity the content keeps per second")
        .Field("scrollSensitivity", &S::scrollSensitivity)
        .Doc("how far one step of the wheel scrolls")
        .Property("velocity", &S::velocity, &S::SetVelocity)
        .Doc("the content's speed, in pixels per second")
        .Property("normalizedPosition", &S::GetNormalizedPosition, &S::SetNormalizedPosition)
        .Doc("0..1 per axis: (0, 0) shows the content's lower-left end, (1, 1) its upper-right end")
        .Property("horizontalNormalizedPosition", &S::GetHorizontalNormalizedPosition,
                  &S::SetHorizontalNormalizedPosition)
        .Doc("0..1: 0 shows the content's left end, 1 its right end")
        .Property("verticalNormalizedPosition", &S::GetVerticalNormalizedPosition,
                  &S::SetVerticalNormalizedPosition)
        .Doc("0..1: 0 shows the content's bottom end, 1 its top end")
        .Property("onValueChanged", &S::OnValueChangedEvent)
        .Doc("raised with the normalized position when the content moved or the bounds changed")
        .Field("horizontalScrollbar", &S::horizontalScrollbar)
        .Doc("the bar that shows and sets the horizontal position")
        .Field("verticalScrollbar", &S::verticalScrollbar)
        .Doc("the bar that shows and sets the vertical position")
        .Method("StopMovement", &S::StopMovement)
        .Doc("stops the content's movement after a drag");

    // value and normalizedValue are two views of one number: between 10 and 20, a value of 15
    // reads as 0.5 normalized. Values outside the range are kept inside it, so setting 25 there
    // gives 20. For that reason set minValue and maxValue before the value, or the old range
    // limits it. SetValueWithoutNotify lets a script show its own data without running its
    // listener.
    r.Class<Slider>("Engine.Slider")
        .Base<Selectable>()
        .Field("fillRect", &Slider::fillRect)
        .Doc("the rect stretched from the start to the value")
        .Field("handleRect", &Slider::handleRect)
        .Doc("the rect moved to the value")
        .Property("direction", &Slider::GetDirection, &Slider::SetDirection)
        .Doc("the direction the value grows in")
        .Property("minValue", &Slider::GetMinValue, &Slider::SetMinValue)
        .Doc("the lowest value")
        .Property("maxValue", &Slider::GetMaxValue, &Slider::SetMaxValue)
        .Doc("the highest value")
        .Property("wholeNumbers", &Slider::GetWholeNumbers, &Slider::SetWholeNumbers)
        .Doc("whether the value is rounded to whole numbers")
        .Property("value", &Slider::GetValue, &Slider::SetValue)
        .Doc(
            "the value, kept between minValue and maxValue; setting it raises onValueChanged when it changes")
        .Property("normalizedValue", &Slider::GetNormalizedValue, &Slider::SetNormalizedValue)
        .Doc("the value as 0..1 between minValue and maxValue")
        .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify)
        .Doc("value", "sets the value without raising onValueChanged")
        .Property("onValueChanged", &Slider::OnValueChangedEvent)
        .Doc("raised with the value when it changes");
    using SD = SlideDirection;
    // Slider and Scrollbar share the C++ type SlideDirection, so the table is written once for
    // both. The array behind a named initializer_list lives as long as the list variable, which
    // covers both uses in this function. Do not hand the list to anything that outlives the
    // function.
    const std::initializer_list<std::pair<const char*, SD>> directions = {{"LeftToRight", SD::LeftToRight},
                                                                          {"RightToLeft", SD::RightToLeft},
                                                                          {"BottomToTop", SD::BottomToTop},
                                                                          {"TopToBottom", SD::TopToBottom}};
    // Gives the shared direction values the name scripts expect next to Slider; the scrollbar's
    // name follows below.
    r.Enum<SD>("Engine.Slider.Direction", directions);

    // Unlike a slider it has no range of its own: value is always a position from 0 to 1. size is
    // independent of it and is the handle's share of the bar, so 0.2 makes the handle a fifth of
    // its length. A numberOfSteps of 0 or 1 leaves the movement smooth. A scroll rect refers to
    // these bars through its horizontalScrollbar and verticalScrollbar fields.
    r.Class<Scrollbar>("Engine.Scrollbar")
        .Base<Selectable>()
        .Field("handleRect", &Scrollbar::handleRect)
        .Doc("the rect that shows the visible part and is dragged")
        .Property("direction", &Scrollbar::GetDirection, &Scrollbar::SetDirection)
        .Doc("the direction the value grows in")
        .Property("value", &Scrollbar::GetValue, &Scrollbar::SetValue)
        .Doc("the position 0..1; setting it raises onValueChanged when it changes")
        .Property("size", &Scrollbar::GetSize, &Scrollbar::SetSize)
        .Doc("the handle's size, 0..1 of the bar")
        .Property("numberOfSteps", &Scrollbar::GetNumberOfSteps, &Scrollbar::SetNumberOfSteps)
        .Doc("0..11; the value moves in that many steps when above 1")
        .Method("SetValueWithoutNotify", &Scrollbar::SetValueWithoutNotify)
        .Doc("value", "sets the position without raising onValueChanged")
        .Property("onValueChanged", &Scrollbar::OnValueChangedEvent)
        .Doc("raised with the value when it changes");
    // The second script name for the same C++ enum. A direction added to the shared table appears
    // under both names.
    r.Enum<SD>("Engine.Scrollbar.Direction", directions);

    using CT = InputField::ContentType;
    // The two events serve different needs: onValueChanged follows each change of the text,
    // onEndEdit comes once when editing ends and suits checking or storing the result. A listener
    // that corrects the text should use SetTextWithoutNotify, since setting text from within
    // onValueChanged raises the event again. isFocused has no setter; ActivateInputField and
    // DeactivateInputField change it. A characterLimit of 0 means no limit, not an empty field.
    r.Class<InputField>("Engine.InputField")
        .Base<Selectable>()
        .Field("textComponent", &InputField::textComponent)
        .Doc("the text that shows what was typed")
        .Field("placeholder", &InputField::placeholder)
        .Doc("the graphic shown while the text is empty")
        .Property("text", &InputField::GetText, &InputField::SetText)
        .Doc("the text; setting it raises onValueChanged when it changes")
        .Method("SetTextWithoutNotify", &InputField::SetTextWithoutNotify)
        .Doc("text", "sets the text without raising onValueChanged")
        .Property("characterLimit", &InputField::GetCharacterLimit, &InputField::SetCharacterLimit)
        .Doc("the most characters the text may have; 0: no limit")
        .Property("contentType", &InputField::GetContentType, &InputField::SetContentType)
        .Doc("what it accepts: standard text, an integer number or a password")
        .Property("isFocused", &InputField::IsFocused)
        .Doc("true while it takes typed text")
        .Method("ActivateInputField", &InputField::ActivateInputField)
        .Doc("focuses it so that it takes typed text")
        .Method("DeactivateInputField", &InputField::DeactivateInputField)
        .Doc("ends editing and takes the focus away")
        .Property("onValueChanged", &InputField::OnValueChangedEvent)
        .Doc("raised with the text when it changes")
        .Property("onEndEdit", &InputField::OnEndEditEvent)
        .Doc("raised with the text when editing ends");
    // The type limits what may be typed, but text stays a string in each case, so a script has to
    // convert the content of an IntegerNumber field itself.
    r.Enum<CT>(
        "Engine.InputField.ContentType",
        {{"Standard", CT::Standard}, {"IntegerNumber", CT::IntegerNumber}, {"Password", CT::Password}});
    // Belongs to ScrollRect's movementType, registered further up. Elastic lets the content pass
    // the edge and springs it back, Clamped stops it there, and Unrestricted does neither.
    r.Enum<Movement>("Engine.ScrollRect.MovementType", {{"Unrestricted", Movement::Unrestricted},
                                                        {"Elastic", Movement::Elastic},
                                                        {"Clamped", Movement::Clamped}});
}
} // namespace

// The only function here that can be called from other files; the helpers are in an unnamed
// namespace. The Vector2 type used by positions and events, and the Behaviour base, are not
// registered by these helpers.
void BindEngineUiEvents(Registry& r)
{
    BindInput(r);
    // Registers BaseEventData, the type that event trigger listeners receive, and its pointer
    // variant.
    BindEventSystem(r);
    // Comes last and keeps its own inner order, events before widgets and Selectable before the
    // classes built on it.
    BindWidgets(r);
}

} // namespace tilehost::lua::detail
