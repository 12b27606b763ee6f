#pragma once
// A script component that hands the gestures on its object to script functions: when it starts
// it subscribes to the object's tap recogniser and finger-down, finger-up, motion and hover
// detectors, and each event calls the function the scripts stored in the matching field.
#include "engine/input/gestures/GestureEvents.h"
#include "host/script/LuaComponent.h"

#include <functional>

namespace tilehost::host {

class LuaInputGestureComponent : public LuaComponent {
  public:
    template <class E> using GestureCallback = std::function<void(const E&)>;

    GestureCallback<engine::FingerHoverEvent> OnFingerHover;
    GestureCallback<engine::FingerDownEvent> OnFingerDown;
    GestureCallback<engine::FingerUpEvent> OnFingerUp;
    GestureCallback<engine::TapGesture> OnFingerClick;
    GestureCallback<engine::FingerMotionEvent> OnFingerMove;
    GestureCallback<engine::FingerMotionEvent> OnFingerStationary;

    // Clears the six fields; the subscriptions stay and then find them empty.
    void Dispose() override;

  protected:
    // Subscribes in a fixed order; a missing gesture component is a tilehost::Error naming it,
    // with the earlier subscriptions kept and the script's "Start" not called.
    void OnStart() override;
};

} // namespace tilehost::host
