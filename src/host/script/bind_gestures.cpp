// Script surface of the gesture components, their events and LuaInputGestureComponent.
#include "host/script/bind_script.h"

#include "engine/input/gestures/Gestures.h"
#include "host/script/LuaInputGestureComponent.h"
#include "lua/Registry.h"

namespace tilehost::host {

namespace {
// Exposes the values that gesture handlers receive. All members are read-only, in keeping with the
// const reference through which the component's fields get each event. The two phase enums come
// before the event classes that use them.
void BindGestureEvents(lua::Registry& r)
{
    using namespace engine;
    // The same phases serve movement and stillness, so the phase alone does not say which of the
    // two a handler is being told about.
    r.Enum<FingerMotionPhase>("Gestures.FingerMotionPhase", {{"None", FingerMotionPhase::None},
                                                             {"Started", FingerMotionPhase::Started},
                                                             {"Updated", FingerMotionPhase::Updated},
                                                             {"Ended", FingerMotionPhase::Ended}});
    // There is no phase for a hover that goes on: a script that needs to know between Enter and
    // Exit reads IsHovering on the detector.
    r.Enum<FingerHoverPhase>("Gestures.FingerHoverPhase", {{"None", FingerHoverPhase::None},
                                                           {"Enter", FingerHoverPhase::Enter},
                                                           {"Exit", FingerHoverPhase::Exit}});
    r.Class<FingerDownEvent>("Gestures.FingerDownEvent")
        .ReadOnly("FingerIndex", &FingerDownEvent::fingerIndex)
        .Doc("the index of the finger")
        .ReadOnly("Position", &FingerDownEvent::position)
        .Doc("screen pixels from the bottom-left corner");
    // A finger that goes down at 2.0 seconds and lifts at 2.5 gives a TimeHeldDown of 0.5.
    r.Class<FingerUpEvent>("Gestures.FingerUpEvent")
        .ReadOnly("FingerIndex", &FingerUpEvent::fingerIndex)
        .Doc("the index of the finger")
        .ReadOnly("Position", &FingerUpEvent::position)
        .Doc("screen pixels from the bottom-left corner")
        .ReadOnly("TimeHeldDown", &FingerUpEvent::timeHeldDown)
        .Doc("seconds the finger was down");
    // ElapsedTime starts afresh with each movement or stillness: after 1 second of moving, a
    // finger that has rested for 0.4 seconds reports 0.4, not 1.4.
    r.Class<FingerMotionEvent>("Gestures.FingerMotionEvent")
        .ReadOnly("FingerIndex", &FingerMotionEvent::fingerIndex)
        .Doc("the index of the finger")
        .ReadOnly("Position", &FingerMotionEvent::position)
        .Doc("screen pixels from the bottom-left corner")
        .ReadOnly("Phase", &FingerMotionEvent::phase)
        .Doc("whether the movement or stillness started, goes on or ended")
        .ReadOnly("ElapsedTime", &FingerMotionEvent::elapsedTime)
        .Doc("seconds since this movement or stillness started");
    r.Class<FingerHoverEvent>("Gestures.FingerHoverEvent")
        .ReadOnly("FingerIndex", &FingerHoverEvent::fingerIndex)
        .Doc("the index of the finger")
        .ReadOnly("Position", &FingerHoverEvent::position)
        .Doc("screen pixels from the bottom-left corner")
        .ReadOnly("Phase", &FingerHoverEvent::phase)
        .Doc("Enter or Exit");
    // This is what OnFingerClick receives; it carries no phase, as a tap is reported once it is
    // complete.
    r.Class<TapGesture>("Gestures.TapGesture")
        .ReadOnly("FingerIndex", &TapGesture::fingerIndex)
        .Doc("the index of the finger")
        .ReadOnly("Position", &TapGesture::position)
        .Doc("screen pixels from the bottom-left corner")
        .ReadOnly("Taps", &TapGesture::tapCount)
        .Doc("the taps that made the gesture");
}

// Exposes the five detector types that LuaInputGestureComponent requires on its object. Settings
// bound as fields can be changed by scripts at run time.
void BindGestureComponents(lua::Registry& r)
{
    using namespace engine;
    r.Class<FingerDownDetector>("Gestures.FingerDownDetector").Base<Behaviour>();
    r.Class<FingerUpDetector>("Gestures.FingerUpDetector").Base<Behaviour>();
    // The threshold is a distance per frame, so its effect depends on the frame rate: a finger
    // moving 300 pixels a second covers 10 pixels a frame at 30 frames a second but 5 at 60, and a
    // threshold of 8 reports only the first as moving.
    r.Class<FingerMotionDetector>("Gestures.FingerMotionDetector")
        .Base<Behaviour>()
        .Field("TrackMove", &FingerMotionDetector::trackMove)
        .Doc("whether movement is reported")
        .Field("TrackStationaryState", &FingerMotionDetector::trackStationaryState)
        .Doc("whether a finger held still is reported")
        .Field("MoveThreshold", &FingerMotionDetector::moveThreshold)
        .Doc("pixels a frame above which a finger moves");
    // Bound with a getter alone, so scripts can ask about the hover but not set it.
    r.Class<FingerHoverDetector>("Gestures.FingerHoverDetector")
        .Base<Behaviour>()
        .Property("IsHovering", &FingerHoverDetector::IsHovering)
        .Doc("whether the mouse is over the object");
    // The delay matters only when RequiredTaps is above 1: with 2 taps and a delay of 0.5, a
    // second tap 0.7 seconds after the first comes too late to complete the gesture. For the two
    // time limits 0 means no limit; the tolerance has no such special value in its description.
    r.Class<TapRecognizer>("Gestures.TapRecognizer")
        .Base<Behaviour>()
        .Field("RequiredTaps", &TapRecognizer::requiredTaps)
        .Doc("the taps a gesture needs")
        .Field("MoveTolerance", &TapRecognizer::moveTolerance)
        .Doc("pixels a tapping finger may move")
        .Field("MaxDuration", &TapRecognizer::maxDuration)
        .Doc("seconds a tap may last; 0 for no limit")
        .Field("MaxDelayBetweenTaps", &TapRecognizer::maxDelayBetweenTaps)
        .Doc("seconds between the taps of one gesture; 0 for no limit");
}
} // namespace

void BindGestures(lua::Registry& r)
{
    BindGestureEvents(r);
    BindGestureComponents(r);
    // A script assigns a function to a field and the next event uses it, with no new subscription.
    // Dispose is not bound again here: LuaComponent's binding points to a virtual method, so
    // calling it on this type runs the override that clears the six fields as well.
    r.Class<LuaInputGestureComponent>("LuaInputGestureComponent")
        .Base<LuaComponent>()
        .Field("OnFingerHover", &LuaInputGestureComponent::OnFingerHover)
        .Doc("(hoverEvent)", "called as the mouse enters or leaves the object")
        .Field("OnFingerDown", &LuaInputGestureComponent::OnFingerDown)
        .Doc("(downEvent)", "called as a finger goes down on the object")
        .Field("OnFingerUp", &LuaInputGestureComponent::OnFingerUp)
        .Doc("(upEvent)", "called as a finger that went down on the object lifts")
        .Field("OnFingerClick", &LuaInputGestureComponent::OnFingerClick)
        .Doc("(tapGesture)", "called for a tap on the object")
        .Field("OnFingerMove", &LuaInputGestureComponent::OnFingerMove)
        .Doc("(motionEvent)", "called as a finger on the object moves")
        .Field("OnFingerStationary", &LuaInputGestureComponent::OnFingerStationary)
        .Doc("(motionEvent)", "called while a finger on the object is held still");
}

} // namespace tilehost::host
