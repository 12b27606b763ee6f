#include "engine/animation/Animation.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>

namespace tilehost::engine {

std::shared_ptr<AnimationState> Animation::AddClip(const std::string& name, double length, bool loop)
{
    auto state = std::make_shared<AnimationState>();
    state->name = name;
    state->length = length;
    state->loop = loop;
    auto it = std::find_if(m_states.begin(), m_states.end(), [&](const auto& s) { return s->name == name; });
    if (it != m_states.end()) *it = state;
    else m_states.push_back(state);
    return state;
}

std::shared_ptr<AnimationState> Animation::GetState(const std::string& name) const
{
    for (const auto& state : m_states)
        if (state->name == name) return state;
    return nullptr;
}

bool Animation::Play(const std::string& name)
{
    auto target = GetState(name);
    if (!target) return false;
    for (const auto& state : m_states) {
        state->enabled = state == target;
        state->weight = state == target ? 1 : 0;
    }
    target->time = 0;
    return true;
}

void Animation::Stop()
{
    for (const auto& state : m_states) {
        state->enabled = false;
        state->time = 0;
    }
}

bool Animation::IsPlaying() const
{
    return std::any_of(m_states.begin(), m_states.end(), [](const auto& s) { return s->enabled; });
}

bool Animation::IsPlaying(const std::string& name) const
{
    auto state = GetState(name);
    return state && state->enabled;
}

void Animation::Update()
{
    const double dt = GetWorld().GetTime().DeltaTime();
    for (const auto& state : m_states) {
        if (!state->enabled) continue;
        state->time += dt * state->speed;
        if (state->length <= 0) continue;
        if (state->loop) {
            state->time = std::fmod(state->time, state->length);
        } else if (state->time >= state->length) {
            state->time = state->length;
            state->enabled = false;
        }
    }
}

void RegisterAnimationComponents(ComponentRegistry& registry)
{
    registry.Register<Animation>("Animation");
}

} // namespace tilehost::engine
