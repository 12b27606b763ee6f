/*
 * Recognises gestures by polling the current fingers in each component's Update. Track is the
 * shared filter: it opens a press when a finger goes down on the object and returns nullptr for
 * fingers that began elsewhere. It does not close presses, so the detectors call Forget once they
 * are done with a finger. Hovering works without presses, straight from the mouse position. Times
 * come from the real-time clock, so durations are in real seconds.
 */
#include "engine/input/gestures/Gestures.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/input/Input.h"

#include <algorithm>

namespace tilehost::engine {

double FingerTracker::Now() const
{
    return GetWorld().GetTime().RealTimeSinceStartup();
}

FingerTracker::Press* FingerTracker::Track(const Finger& finger)
{
    auto found = m_presses.find(finger.index);
    if (finger.began) {
        if (!ScreenPointOnObject(GetGameObject(), finger.position)) {
            // The index has been reused for a touch outside the object, so an older press under it
            // must not live on.
            if (found != m_presses.end()) m_presses.erase(found);
            return nullptr;
        }
        Press& press = m_presses[finger.index];
        press = {Now(), finger.position, finger.position, 0};
        return &press;
    }
    if (found == m_presses.end()) return nullptr;
    Press& press = found->second;
    press.last = finger.position;
    // Keeps the largest distance ever reached, so a finger that wanders off and returns to its
    // start still counts as having moved.
    press.farthest = std::max(press.farthest, Distance(press.start, finger.position));
    return &press;
}

void FingerDownDetector::Update()
{
    for (const Finger& finger : CurrentFingers()) {
        if (!finger.began || Track(finger) == nullptr) continue;
        // Only the first frame matters here; with the press dropped, later frames of this finger
        // are ignored.
        Forget(finger.index);
        OnFingerDown.Raise({finger.index, finger.position});
    }
}

void FingerUpDetector::Update()
{
    for (const Finger& finger : CurrentFingers()) {
        const Press* press = Track(finger);
        if (press == nullptr || !finger.ended) continue;
        // Computed before Forget, which erases the entry that `press` points to.
        const auto held = static_cast<float>(Now() - press->downTime);
        Forget(finger.index);
        OnFingerUp.Raise({finger.index, finger.position, held});
    }
}

void FingerMotionDetector::Raise(bool moving, const Finger& finger, FingerMotionPhase phase, double since)
{
    if (moving ? !trackMove : !trackStationaryState) return;
    const FingerMotionEvent event{finger.index, finger.position, phase, static_cast<float>(Now() - since)};
    (moving ? OnFingerMove : OnFingerStationary).Raise(event);
}

void FingerMotionDetector::Update()
{
    const double now = Now();
    for (const Finger& finger : CurrentFingers()) {
        if (Track(finger) == nullptr) continue;
        if (finger.began) {
            // A finger starts out stationary, as there is no earlier position to measure movement
            // from.
            m_motions[finger.index] = {false, now, finger.position};
            Raise(false, finger, FingerMotionPhase::Started, now);
            continue;
        }
        Motion& motion = m_motions[finger.index];
        // Measured from the previous frame, not from the start: with a threshold of 1, a step of 1
        // pixel is still and one of 1.5 is moving.
        const bool moving = Distance(motion.last, finger.position) > moveThreshold;
        motion.last = finger.position;
        // Tested before a change of state, so a finger lifted while moving differently just ends
        // the run it was in and no new one starts.
        if (finger.ended) {
            Raise(motion.moving, finger, FingerMotionPhase::Ended, motion.since);
            m_motions.erase(finger.index);
            Forget(finger.index);
        } else if (moving != motion.moving) {
            // The old run ends, with its own elapsed time, before the opposite one starts, so
            // listeners never see the two overlap.
            Raise(motion.moving, finger, FingerMotionPhase::Ended, motion.since);
            motion = {moving, now, finger.position};
            Raise(moving, finger, FingerMotionPhase::Started, now);
        } else {
            Raise(moving, finger, FingerMotionPhase::Updated, motion.since);
        }
    }
}

void FingerMotionDetector::OnDisable()
{
    FingerTracker::OnDisable();
    m_motions.clear();
}

void FingerHoverDetector::Update()
{
    // While a touch is present the hover state is frozen; no Exit is raised for it.
    if (!Input::mousePresent() || Input::touchCount() > 0) return;
    const Vector2 point = Input::mousePosition();
    const bool over = ScreenPointOnObject(GetGameObject(), point);
    if (over == m_hovering) return;
    m_hovering = over;
    OnFingerHover.Raise({0, point, over ? FingerHoverPhase::Enter : FingerHoverPhase::Exit});
}

void TapRecognizer::Released(const Finger& finger, const Press& press, double now)
{
    const bool tooLong = maxDuration > 0 && now - press.downTime > maxDuration;
    const bool tooFar = moveTolerance > 0 && press.farthest > moveTolerance;
    // A failed tap also discards the good ones counted before it.
    if (tooLong || tooFar) {
        m_taps = 0;
        return;
    }
    // The delay runs from the last release to this press. With a limit of 0.25, a release at 1.00
    // and a press at 1.20 continue the series, while a press at 1.30 begins a new one with this
    // tap as its first. Distance is taken from the first tap, so small shifts cannot add up across
    // a series.
    const bool lateOrElsewhere =
        m_taps > 0 && ((maxDelayBetweenTaps > 0 && press.downTime - m_lastTap > maxDelayBetweenTaps) ||
                       (moveTolerance > 0 && Distance(m_firstTapPosition, press.start) > moveTolerance));
    if (m_taps == 0 || lateOrElsewhere) {
        m_taps = 0;
        m_firstTapPosition = press.start;
    }
    m_lastTap = now;
    // Zero or negative requiredTaps behaves as 1.
    if (++m_taps < std::max(1, requiredTaps)) return;
    const int count = m_taps;
    // Reset before listeners run, so the next tap starts a fresh series.
    m_taps = 0;
    OnGesture.Raise({finger.index, finger.position, count});
}

void TapRecognizer::Update()
{
    const double now = Now();
    for (const Finger& finger : CurrentFingers()) {
        const Press* press = Track(finger);
        if (press == nullptr || !finger.ended) continue;
        // Copied because Forget destroys the tracked press, while Released still needs its times
        // and positions.
        const Press copy = *press;
        Forget(finger.index);
        Released(finger, copy, now);
    }
}

void RegisterGestureComponents(ComponentRegistry& registry)
{
    registry.Register<FingerDownDetector>("Gestures.FingerDownDetector");
    registry.Register<FingerUpDetector>("Gestures.FingerUpDetector");
    registry.Register<FingerMotionDetector>("Gestures.FingerMotionDetector")
        .Field("trackMove", &FingerMotionDetector::trackMove)
        .Field("trackStationaryState", &FingerMotionDetector::trackStationaryState)
        .Field("moveThreshold", &FingerMotionDetector::moveThreshold);
    registry.Register<FingerHoverDetector>("Gestures.FingerHoverDetector");
    registry.Register<TapRecognizer>("Gestures.TapRecognizer")
        .Field("requiredTaps", &TapRecognizer::requiredTaps)
        .Field("moveTolerance", &TapRecognizer::moveTolerance)
        .Field("maxDuration", &TapRecognizer::maxDuration)
        .Field("maxDelayBetweenTaps", &TapRecognizer::maxDelayBetweenTaps);
}

} // namespace tilehost::engine
