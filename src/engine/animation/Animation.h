#pragma once
// The legacy animation component: named states, each a clip's playback (time, speed, weight).
// States are shared objects so that holders (scripts) never see one freed under them.
#include "engine/scene/Behaviour.h"

#include <memory>
#include <string>
#include <vector>

namespace tilehost::engine {

class ComponentRegistry;

struct AnimationState {
    std::string name;
    double length = 0; // seconds
    double time = 0;   // current playback position, seconds
    double speed = 1;
    double weight = 0;
    bool enabled = false;
    bool loop = false;

    double NormalizedTime() const { return length > 0 ? time / length : 0; }
};

class Animation : public Behaviour {
  public:
    // Adds (or replaces) the state of that name.
    std::shared_ptr<AnimationState> AddClip(const std::string& name, double length, bool loop = false);
    // nullptr when there is no state of that name.
    std::shared_ptr<AnimationState> GetState(const std::string& name) const;
    const std::vector<std::shared_ptr<AnimationState>>& States() const { return m_states; }

    // Plays the named state from its start alone; false when there is no such state.
    bool Play(const std::string& name);
    void Stop();
    bool IsPlaying() const;
    bool IsPlaying(const std::string& name) const;

  protected:
    void Update() override;

  private:
    std::vector<std::shared_ptr<AnimationState>> m_states;
};

void RegisterAnimationComponents(ComponentRegistry& registry);

} // namespace tilehost::engine
