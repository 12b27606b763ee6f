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
template <class... A> void BindEvent(Registry& r, const char* name)
{
    using E = UIEvent<A...>;
    using Callback = HostCallback<void(A...)>;
    r.Class<E>(name)
        .Method("AddListener", &E::template AddCallback<Callback>)
        .Method("RemoveListener", &E::template RemoveCallback<Callback>)
        .Method("RemoveAllListeners", &E::RemoveAllListeners)
        .Method("GetListenerCount", &E::GetListenerCount)
        .Method("Invoke", &E::Invoke);
}

void BindInput(Registry& r)
{
    r.Enum<TouchPhase>("Engine.TouchPhase", {{"Began", TouchPhase::Began},
                                             {"Moved", TouchPhase::Moved},
                                             {"Stationary", TouchPhase::Stationary},
                                             {"Ended", TouchPhase::Ended},
                                             {"Canceled", TouchPhase::Canceled}});
    r.Class<Touch>("Engine.Touch")
        .ReadOnly("fingerId", &Touch::fingerId)
        .ReadOnly("position", &Touch::position)
        .ReadOnly("deltaPosition", &Touch::deltaPosition)
        .ReadOnly("phase", &Touch::phase)
        .ReadOnly("tapCount", &Touch::tapCount);
    r.Class<Input>("Engine.Input")
        .Static("GetKey", static_cast<bool (*)(int)>(&Input::GetKey))
        .Static("GetKey", static_cast<bool (*)(std::string_view)>(&Input::GetKey))
        .Static("GetKeyDown", static_cast<bool (*)(int)>(&Input::GetKeyDown))
        .Static("GetKeyDown", static_cast<bool (*)(std::string_view)>(&Input::GetKeyDown))
        .Static("GetKeyUp", static_cast<bool (*)(int)>(&Input::GetKeyUp))
        .Static("GetKeyUp", static_cast<bool (*)(std::string_view)>(&Input::GetKeyUp))
        .Static("GetMouseButton", &Input::GetMouseButton)
        .Static("GetMouseButtonDown", &Input::GetMouseButtonDown)
        .Static("GetMouseButtonUp", &Input::GetMouseButtonUp)
        .Static("GetTouch", &Input::GetTouch)
        .Static("KeyCodeFromName", &Input::KeyCodeFromName)
        .StaticProperty("anyKey", &Input::anyKey)
        .StaticProperty("anyKeyDown", &Input::anyKeyDown)
        .StaticProperty("mousePosition", &Input::mousePosition)
        .StaticProperty("mouseScrollDelta", &Input::mouseScrollDelta)
        .StaticProperty("mousePresent", &Input::mousePresent)
        .StaticProperty("touchCount", &Input::touchCount)
        .StaticProperty("acceleration", &Input::acceleration)
        .StaticProperty("inputString", &Input::inputString);
}

void BindEventSystem(Registry& r)
{
    r.Class<BaseEventData>("Engine.BaseEventData")
        .Method("Use", &BaseEventData::Use)
        .Property("used", &BaseEventData::used)
        .Property("selectedObject", &BaseEventData::selectedObject)
        // The pointer's data for pointer events, nil for the others.
        .Property("pointer", [](BaseEventData& d) { return dynamic_cast<PointerEventData*>(&d); });
    r.Class<RaycastResult>("Engine.RaycastResult")
        .Property("gameObject", &RaycastResult::GetGameObject)
        .ReadOnly("depth", &RaycastResult::depth)
        .ReadOnly("sortingOrder", &RaycastResult::sortingOrder)
        .ReadOnly("index", &RaycastResult::index)
        .ReadOnly("screenPosition", &RaycastResult::screenPosition);
    using Button = PointerEventData::InputButton;
    using P = PointerEventData;
    r.Class<P>("Engine.PointerEventData")
        .Base<BaseEventData>()
        .Field("pointerId", &P::pointerId)
        .Field("position", &P::position)
        .Field("delta", &P::delta)
        .Field("pressPosition", &P::pressPosition)
        .Field("scrollDelta", &P::scrollDelta)
        .Field("clickTime", &P::clickTime)
        .Field("clickCount", &P::clickCount)
        .Field("eligibleForClick", &P::eligibleForClick)
        .Field("useDragThreshold", &P::useDragThreshold)
        .Field("dragging", &P::dragging)
        .Field("button", &P::button)
        .Property("pointerEnter", &P::enterObject)
        .Property("pointerPress", &P::pressObject)
        .Property("pointerDrag", &P::dragObject)
        .ReadOnly("pointerCurrentRaycast", &P::pointerCurrentRaycast)
        .ReadOnly("pointerPressRaycast", &P::pointerPressRaycast)
        .Method("IsPointerMoving", &P::IsPointerMoving)
        .Method("IsScrolling", &P::IsScrolling);
    r.Enum<Button>("Engine.PointerEventData.InputButton",
                   {{"Left", Button::Left}, {"Right", Button::Right}, {"Middle", Button::Middle}});

    r.Class<EventSystem>("Engine.EventSystem")
        .Base<Behaviour>()
        .StaticProperty("current", &EventSystem::current)
        .Field("pixelDragThreshold", &EventSystem::pixelDragThreshold)
        .Field("sendNavigationEvents", &EventSystem::sendNavigationEvents)
        .Property("currentSelectedGameObject", &EventSystem::currentSelectedGameObject)
        .Property("alreadySelecting", &EventSystem::alreadySelecting)
        .Method("SetSelectedGameObject", &EventSystem::SetSelectedGameObject)
        .Method("IsPointerOverGameObject", [](const EventSystem& es) { return es.IsPointerOverGameObject(); })
        .Method("IsPointerOverGameObject", &EventSystem::IsPointerOverGameObject)
        .Method("RaycastAll", [](const EventSystem& es, Vector2 position) {
            PointerEventData data;
            data.position = position;
            std::vector<RaycastResult> hits;
            es.RaycastAll(data, hits);
            return hits;
        });

    using T = EventTrigger::Type;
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
    r.Class<EventTrigger>("Engine.EventTrigger")
        .Base<Behaviour>()
        .Method("AddListener",
                [](EventTrigger& t, T type, TriggerCallback fn) { t.Of(type).AddCallback(std::move(fn)); })
        .Method("RemoveListener", [](EventTrigger& t, T type, const TriggerCallback& fn) {
            return t.Of(type).RemoveCallback(fn);
        });
}

void BindWidgets(Registry& r)
{
    BindEvent<>(r, "Engine.UIEvent");
    BindEvent<bool>(r, "Engine.UIEventBool");
    BindEvent<Vector2>(r, "Engine.UIEventVector2");
    BindEvent<float>(r, "Engine.UIEventFloat");
    BindEvent<std::string>(r, "Engine.UIEventString");

    r.Class<ColorBlock>("Engine.ColorBlock")
        .Factory([] { return ColorBlock{}; })
        .Field("normalColor", &ColorBlock::normalColor)
        .Field("highlightedColor", &ColorBlock::highlightedColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("selectedColor", &ColorBlock::selectedColor)
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Field("colorMultiplier", &ColorBlock::colorMultiplier)
        .Field("fadeDuration", &ColorBlock::fadeDuration);
    using Transition = Selectable::Transition;
    using State = Selectable::SelectionState;
    r.Class<Selectable>("Engine.Selectable")
        .Base<Behaviour>()
        .Property("interactable", &Selectable::GetInteractable, &Selectable::SetInteractable)
        .Field("transition", &Selectable::transition)
        .Field("colors", &Selectable::colors)
        .Property("targetGraphic", &Selectable::GetTargetGraphic, &Selectable::SetTargetGraphic)
        .Property("currentSelectionState", &Selectable::CurrentSelectionState)
        .Method("IsInteractable", &Selectable::IsInteractable)
        .Method("Select", &Selectable::Select);
    r.Enum<State>("Engine.Selectable.SelectionState", {{"Normal", State::Normal},
                                                       {"Highlighted", State::Highlighted},
                                                       {"Pressed", State::Pressed},
                                                       {"Selected", State::Selected},
                                                       {"Disabled", State::Disabled}});
    r.Enum<Transition>("Engine.Selectable.Transition", {{"None", Transition::None},
                                                        {"ColorTint", Transition::ColorTint},
                                                        {"SpriteSwap", Transition::SpriteSwap}});

    r.Class<Button>("Engine.Button").Base<Selectable>().Property("onClick", &Button::OnClickEvent);

    using TT = Toggle::ToggleTransition;
    r.Class<Toggle>("Engine.Toggle")
        .Base<Selectable>()
        .Property("isOn", &Toggle::GetIsOn, &Toggle::SetIsOn)
        .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify)
        .Field("toggleTransition", &Toggle::toggleTransition)
        .Property("graphic", &Toggle::GetGraphic, &Toggle::SetGraphic)
        .Property("group", &Toggle::GetGroup, &Toggle::SetGroup)
        .Property("onValueChanged", &Toggle::OnValueChangedEvent);
    r.Enum<TT>("Engine.Toggle.ToggleTransition", {{"None", TT::None}, {"Fade", TT::Fade}});
    r.Class<ToggleGroup>("Engine.ToggleGroup")
        .Base<Behaviour>()
        .Field("allowSwitchOff", &ToggleGroup::allowSwitchOff)
        .Method("AnyTogglesOn", &ToggleGroup::AnyTogglesOn)
        .Method("ActiveToggles", &ToggleGroup::ActiveToggles)
        .Method("GetFirstActiveToggle", &ToggleGroup::GetFirstActiveToggle)
        .Method("SetAllTogglesOff", [](ToggleGroup& g) { g.SetAllTogglesOff(); })
        .Method("SetAllTogglesOff", &ToggleGroup::SetAllTogglesOff)
        .Method("NotifyToggleOn", [](ToggleGroup& g, Toggle& t) { g.NotifyToggleOn(t); })
        .Method("RegisterToggle", &ToggleGroup::RegisterToggle)
        .Method("UnregisterToggle", &ToggleGroup::UnregisterToggle)
        .Method("EnsureValidState", &ToggleGroup::EnsureValidState);

    using Movement = ScrollRect::MovementType;
    using S = ScrollRect;
    r.Class<ScrollRect>("Engine.ScrollRect")
        .Base<Behaviour>()
        .Field("content", &S::content)
        .Field("viewport", &S::viewport)
        .Field("horizontal", &S::horizontal)
        .Field("vertical", &S::vertical)
        .Field("movementType", &S::movementType)
        .Field("elasticity", &S::elasticity)
        .Field("inertia", &S::inertia)
        .Field("decelerationRate", &S::decelerationRate)
        .Field("scrollSensitivity", &S::scrollSensitivity)
        .Property("velocity", &S::velocity, &S::SetVelocity)
        .Property("normalizedPosition", &S::GetNormalizedPosition, &S::SetNormalizedPosition)
        .Property("horizontalNormalizedPosition", &S::GetHorizontalNormalizedPosition,
                  &S::SetHorizontalNormalizedPosition)
        .Property("verticalNormalizedPosition", &S::GetVerticalNormalizedPosition,
                  &S::SetVerticalNormalizedPosition)
        .Property("onValueChanged", &S::OnValueChangedEvent)
        .Field("horizontalScrollbar", &S::horizontalScrollbar)
        .Field("verticalScrollbar", &S::verticalScrollbar)
        .Method("StopMovement", &S::StopMovement);

    r.Class<Slider>("Engine.Slider")
        .Base<Selectable>()
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Property("direction", &Slider::GetDirection, &Slider::SetDirection)
        .Property("minValue", &Slider::GetMinValue, &Slider::SetMinValue)
        .Property("maxValue", &Slider::GetMaxValue, &Slider::SetMaxValue)
        .Property("wholeNumbers", &Slider::GetWholeNumbers, &Slider::SetWholeNumbers)
        .Property("value", &Slider::GetValue, &Slider::SetValue)
        .Property("normalizedValue", &Slider::GetNormalizedValue, &Slider::SetNormalizedValue)
        .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify)
        .Property("onValueChanged", &Slider::OnValueChangedEvent);
    using SD = SlideDirection;
    const std::initializer_list<std::pair<const char*, SD>> directions = {{"LeftToRight", SD::LeftToRight},
                                                                          {"RightToLeft", SD::RightToLeft},
                                                                          {"BottomToTop", SD::BottomToTop},
                                                                          {"TopToBottom", SD::TopToBottom}};
    r.Enum<SD>("Engine.Slider.Direction", directions);

    r.Class<Scrollbar>("Engine.Scrollbar")
        .Base<Selectable>()
        .Field("handleRect", &Scrollbar::handleRect)
        .Property("direction", &Scrollbar::GetDirection, &Scrollbar::SetDirection)
        .Property("value", &Scrollbar::GetValue, &Scrollbar::SetValue)
        .Property("size", &Scrollbar::GetSize, &Scrollbar::SetSize)
        .Property("numberOfSteps", &Scrollbar::GetNumberOfSteps, &Scrollbar::SetNumberOfSteps)
        .Method("SetValueWithoutNotify", &Scrollbar::SetValueWithoutNotify)
        .Property("onValueChanged", &Scrollbar::OnValueChangedEvent);
    r.Enum<SD>("Engine.Scrollbar.Direction", directions);

    using CT = InputField::ContentType;
    r.Class<InputField>("Engine.InputField")
        .Base<Selectable>()
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Property("text", &InputField::GetText, &InputField::SetText)
        .Method("SetTextWithoutNotify", &InputField::SetTextWithoutNotify)
        .Property("characterLimit", &InputField::GetCharacterLimit, &InputField::SetCharacterLimit)
        .Property("contentType", &InputField::GetContentType, &InputField::SetContentType)
        .Property("isFocused", &InputField::IsFocused)
        .Method("ActivateInputField", &InputField::ActivateInputField)
        .Method("DeactivateInputField", &InputField::DeactivateInputField)
        .Property("onValueChanged", &InputField::OnValueChangedEvent)
        .Property("onEndEdit", &InputField::OnEndEditEvent);
    r.Enum<CT>(
        "Engine.InputField.ContentType",
        {{"Standard", CT::Standard}, {"IntegerNumber", CT::IntegerNumber}, {"Password", CT::Password}});
    r.Enum<Movement>("Engine.ScrollRect.MovementType", {{"Unrestricted", Movement::Unrestricted},
                                                        {"Elastic", Movement::Elastic},
                                                        {"Clamped", Movement::Clamped}});
}
} // namespace

void BindEngineUiEvents(Registry& r)
{
    BindInput(r);
    BindEventSystem(r);
    BindWidgets(r);
}

} // namespace tilehost::lua::detail
