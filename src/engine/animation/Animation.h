#pragma once
// The legacy animation component: named states, each a clip's playback (time, speed, weight).
// States with a clip sample its curves onto the object and its children every frame (weighted
// when cross-fading) and raise its events at their times. States are shared objects so that
// holders (scripts) never see one freed under them.
//
// Curves drive "localPosition.x|y|z", "localScale.x|y|z", the rotation by Euler angles in degrees
// ("localEulerAnglesRaw.x|y|z" or "localEulerAngles.x|y|z", blended angle by angle) or by
// quaternion ("m_LocalRotation.x|y|z|w", blended by a normalised lerp), "m_IsActive" (active
// above 0.5) and "m_Color.r|g|b|a" (the colour of the object's UI graphic, e.g. an Image).
// Events reach the AnimationEventReceivers of the animation's object; an event no component
// takes is a warning naming the method, and an error from a method is logged and the walk goes on.
// A ping-pong clip raises its events both ways, on the way back in reverse time order.
#include "engine/assets/AnimationClip.h"
#include "engine/scene/Behaviour.h"

#include <memory>
#include <string>
#include <vector>

namespace tilehost::engine {

class ComponentRegistry;
class Transform;

struct AnimationState {
    std::string name;
    double length = 0; // seconds
    double time = 0;   // current playback position, seconds
    double speed = 1;
    double weight = 0;
    bool enabled = false;
    bool loop = false;
    WrapMode wrapMode = WrapMode::Once;
    std::shared_ptr<const AnimationClip> clip; // none for a bare timed state

    double NormalizedTime() const { return length > 0 ? time / length : 0; }

    // Cross-fading: the weight moves towards fadeTo at fadeRate per second.
    double fadeTo = 1;
    double fadeRate = 0;
    bool fresh = false; // events at the current time are still due
};

class Animation : public Behaviour {
  public:
    // Adds (or replaces) the state of that name.
    std::shared_ptr<AnimationState> AddClip(const std::string& name, double length, bool loop = false);
    // A state playing `clip` with its wrap mode, under `name` (the clip's name when empty).
    std::shared_ptr<AnimationState> AddClip(std::shared_ptr<const AnimationClip> clip, std::string name = {});
    // nullptr when there is no state of that name.
    std::shared_ptr<AnimationState> GetState(const std::string& name) const;
    const std::vector<std::shared_ptr<AnimationState>>& States() const { return m_states; }

    // Plays the named state from its start alone; false when there is no such state.
    bool Play(const std::string& name);
    // Fades the named state in over `fadeLength` seconds and the others out; false when there is
    // no such state. A state not playing starts from its beginning.
    bool CrossFade(const std::string& name, double fadeLength = 0.3);
    void Stop();
    bool IsPlaying() const;
    bool IsPlaying(const std::string& name) const;

  protected:
    void Update() override;

  private:
    void Advance(AnimationState& state, double dt);
    void FireEvents(const AnimationState& state, double from, double to, bool inclusive);
    // Blends the curves of the states played this frame by weight onto their targets.
    void Sample(const std::vector<std::shared_ptr<AnimationState>>& played);
    static void SampleColour(Transform& target, char channel, float value);
    std::vector<std::shared_ptr<AnimationState>> m_states;
};

void RegisterAnimationComponents(ComponentRegistry& registry);

} // namespace tilehost::engine
