/*
 * Connects the gesture detectors on the component's object to function fields that scripts fill.
 * OnStart adds one relay per event, and each relay looks up the component and its field when the
 * event arrives, so a script may set, replace or clear a field at any time. Dispose empties the
 * fields and leaves the relays in place, where they do nothing.
 */
#include "host/script/LuaInputGestureComponent.h"

#include "engine/core/Error.h"
#include "engine/input/gestures/Gestures.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Handle.h"

namespace tilehost::host {

namespace {
// Gives a reference, so callers can chain without a null test. For an object named "card", a
// missing detector reads "LuaInputGestureComponent on 'card': the object has no tap recogniser".
template <class Detector> Detector& Require(engine::GameObject& go, const char* kind)
{
    if (auto* detector = go.GetComponent<Detector>()) return *detector;
    throw Error("LuaInputGestureComponent on '" + go.Name() + "': the object has no " + kind);
}

// A handler that calls the field of the component, if the component and the field are still there.
template <class E>
std::function<void(const E&)>
Relay(LuaInputGestureComponent& self,
      LuaInputGestureComponent::GestureCallback<E> LuaInputGestureComponent::*field)
{
    // Captures a handle instead of a plain pointer, as the detector may hold this handler longer
    // than the component lives.
    return [target = engine::Handle<LuaInputGestureComponent>(self), field](const E& event) {
        LuaInputGestureComponent* component = target.Get();
        if (component == nullptr || !(component->*field)) return;
        const auto callback = component->*field; // the script may clear the field from the call
        callback(event);
    };
}
} // namespace

void LuaInputGestureComponent::OnStart()
{
    engine::GameObject& go = GetGameObject();
    Require<engine::TapRecognizer>(go, "tap recogniser")
        .OnGesture.Add(Relay(*this, &LuaInputGestureComponent::OnFingerClick));
    Require<engine::FingerDownDetector>(go, "finger-down detector")
        .OnFingerDown.Add(Relay(*this, &LuaInputGestureComponent::OnFingerDown));
    Require<engine::FingerUpDetector>(go, "finger-up detector")
        .OnFingerUp.Add(Relay(*this, &LuaInputGestureComponent::OnFingerUp));
    // One detector serves two fields; both events carry a FingerMotionEvent, so only the list
    // subscribed to tells movement from stillness.
    auto& motion = Require<engine::FingerMotionDetector>(go, "finger motion detector");
    motion.OnFingerMove.Add(Relay(*this, &LuaInputGestureComponent::OnFingerMove));
    motion.OnFingerStationary.Add(Relay(*this, &LuaInputGestureComponent::OnFingerStationary));
    Require<engine::FingerHoverDetector>(go, "finger hover detector")
        .OnFingerHover.Add(Relay(*this, &LuaInputGestureComponent::OnFingerHover));
}

void LuaInputGestureComponent::Dispose()
{
    OnFingerHover = {};
    OnFingerDown = {};
    OnFingerUp = {};
    OnFingerClick = {};
    OnFingerMove = {};
    OnFingerStationary = {};
    LuaComponent::Dispose();
}

} // namespace tilehost::host
