#pragma once
// Animation events call methods by name: a component that has such methods implements this
// interface, and the animation hands each event to every receiver on its object.
#include "engine/assets/AnimationClip.h"

namespace tilehost::engine {

class AnimationEventReceiver {
  public:
    // Runs the method the event names; false when this component has no method of that name.
    virtual bool ReceiveAnimationEvent(const AnimationEvent& event) = 0;

  protected:
    ~AnimationEventReceiver() = default;
};

} // namespace tilehost::engine
