/*
 * Keeps an object's list of named animation states and switches them on, off or towards each
 * other. Play, CrossFade and Stop advance no time themselves: they set flags, weights and fade
 * rates on the shared state objects, and the component's per-frame Update acts on those
 * afterwards. The two animation components are also registered by name here.
 */
#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"

#include "engine/core/Error.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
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
    // Replacing in place keeps one state per name and its position in the list. Holders of the old
    // state still have a live object, but this component no longer plays it.
    auto it = std::find_if(m_states.begin(), m_states.end(), [&](const auto& s) { return s->name == name; });
    if (it != m_states.end())
        *it = state;
    else
        m_states.push_back(state);
    return state;
}

std::shared_ptr<AnimationState> Animation::GetState(const std::string& name) const
{
    for (const auto& state : m_states)
        if (state->name == name) return state;
    return nullptr;
}

std::shared_ptr<AnimationState> Animation::AddClip(std::shared_ptr<const AnimationClip> clip,
                                                   std::string name)
{
    if (!clip) throw Error("Animation on '" + GetGameObject().Name() + "': AddClip needs a clip");
    if (name.empty()) name = clip->Name();
    const WrapMode mode = clip->GetWrapMode();
    auto state = AddClip(name, clip->Length(), mode == WrapMode::Loop);
    state->wrapMode = mode;
    state->clip = std::move(clip);
    return state;
}

bool Animation::Play(const std::string& name)
{
    auto target = GetState(name);
    if (!target) return false;
    for (const auto& state : m_states) {
        state->enabled = state == target;
        state->weight = state == target ? 1 : 0;
        // Ends a fade under way, which would otherwise pull the weight just set towards its old
        // goal.
        state->fadeRate = 0;
    }
    target->time = 0;
    target->fresh = true;
    return true;
}

bool Animation::CrossFade(const std::string& name, double fadeLength)
{
    auto target = GetState(name);
    if (!target) return false;
    if (fadeLength <= 0) return Play(name);
    for (const auto& state : m_states) {
        // Idle states stay out of the fade: a fade rate on one would make Update sample it
        // although it is disabled.
        if (!state->enabled && state != target) continue;
        state->fadeTo = state == target ? 1 : 0;
        // A full swing of the weight takes fadeLength: 0.25 s gives 4 per second, so a weight
        // already at 0.5 arrives after 0.125 s.
        state->fadeRate = 1 / fadeLength;
    }
    // A target already playing keeps its time and weight and fades on from there.
    if (!target->enabled) {
        target->enabled = true;
        target->weight = 0;
        target->time = 0;
        target->fresh = true;
    }
    return true;
}

void Animation::Stop()
{
    for (const auto& state : m_states) {
        state->enabled = false;
        state->time = 0;
        state->fadeRate = 0;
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

void RegisterAnimationComponents(ComponentRegistry& registry)
{
    registry.Register<Animation>("Animation");
    registry.Register<Animator>("Animator");
}

} // namespace tilehost::engine
