#pragma once
// Gesture components: each sits on the scene object to be touched, reads Input's fingers in its
// Update and raises its events for the fingers that went down on the object (the hover detector:
// for the mouse over it).
#include "engine/input/gestures/Fingers.h"
#include "engine/input/gestures/GestureEvents.h"
#include "engine/scene/Behaviour.h"

#include <map>

namespace tilehost::engine {

class ComponentRegistry;

// Common to the finger-tracking components: which fingers went down on the object, and when.
class FingerTracker : public Behaviour {
  protected:
    struct Press {
        double downTime = 0;
        Vector2 start, last;
        float farthest = 0; // from start
    };
    double Now() const;
    // Starts presses for fingers that went down on the object, updates the others; the finger's
    // press, or nullptr when it did not go down here.
    Press* Track(const Finger& finger);
    void Forget(int fingerIndex) { m_presses.erase(fingerIndex); }
    void OnDisable() override { m_presses.clear(); }

  private:
    std::map<int, Press> m_presses;
};

class FingerDownDetector : public FingerTracker {
  public:
    GestureSignal<FingerDownEvent> OnFingerDown;

  protected:
    void Update() override;
};

class FingerUpDetector : public FingerTracker {
  public:
    GestureSignal<FingerUpEvent> OnFingerUp;

  protected:
    void Update() override;
};

class FingerMotionDetector : public FingerTracker {
  public:
    bool trackMove = true;
    bool trackStationaryState = true;
    float moveThreshold = 1; // pixels a frame above which the finger counts as moving
    GestureSignal<FingerMotionEvent> OnFingerMove;
    GestureSignal<FingerMotionEvent> OnFingerStationary;

  protected:
    void Update() override;
    void OnDisable() override;

  private:
    struct Motion {
        bool moving = false;
        double since = 0;
        Vector2 last;
    };
    void Raise(bool moving, const Finger& finger, FingerMotionPhase phase, double since);
    std::map<int, Motion> m_motions;
};

class FingerHoverDetector : public Behaviour {
  public:
    GestureSignal<FingerHoverEvent> OnFingerHover;
    bool IsHovering() const { return m_hovering; }

  protected:
    void Update() override;
    void OnDisable() override { m_hovering = false; }

  private:
    bool m_hovering = false;
};

// A tap: the finger goes down and up on the object within maxDuration seconds, moving at most
// moveTolerance pixels; requiredTaps of them, each within maxDelayBetweenTaps of the last, make
// the gesture. A limit of 0 is no limit.
class TapRecognizer : public FingerTracker {
  public:
    int requiredTaps = 1;
    float moveTolerance = 5;
    float maxDuration = 0.5f;
    float maxDelayBetweenTaps = 0.25f;
    GestureSignal<TapGesture> OnGesture;

  protected:
    void Update() override;

  private:
    void Released(const Finger& finger, const Press& press, double now);
    int m_taps = 0;
    double m_lastTap = 0;
    Vector2 m_firstTapPosition;
};

void RegisterGestureComponents(ComponentRegistry& registry);

} // namespace tilehost::engine
