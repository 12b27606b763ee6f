// The per-frame part of the legacy animation: time, wrap modes, fades, events and sampling.
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationEvents.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/canvas/Graphic.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace tilehost::engine {

namespace {
// At most this many passes of a looping clip raise events in one frame.
constexpr int kMaxLoopsPerFrame = 16;
// Clip times are single precision and frame times double: times this close count as equal.
constexpr double kTimeSlack = 1e-5;

std::string EventText(const AnimationState& state, const AnimationEvent& event)
{
    std::ostringstream text;
    text << "clip '" << state.name << "' event '" << event.functionName << "' at " << event.time << " s";
    return text.str();
}

struct Blend {
    double sum = 0, weight = 0;
};

// Rotations given as quaternions blend by a normalised lerp, each turned into the same half of
// the sphere as the first so that q and -q do not cancel out.
struct RotationBlend {
    Quaternion sum{0, 0, 0, 0}, first;
    double weight = 0;

    void Add(Quaternion q, double w)
    {
        if (weight == 0)
            first = q;
        else if (first.Dot(q) < 0)
            q = {-q.x, -q.y, -q.z, -q.w};
        const auto f = static_cast<float>(w);
        sum = {sum.x + q.x * f, sum.y + q.y * f, sum.z + q.z * f, sum.w + q.w * f};
        weight += w;
    }
};

// The component a quaternion curve drives (0..3 for x, y, z, w), or -1 for other curves.
int QuaternionComponent(const std::string& property)
{
    const auto dot = property.find('.');
    if (dot == std::string::npos || dot + 2 != property.size()) return -1;
    const std::string_view base(property.data(), dot);
    if (base != "m_LocalRotation" && base != "localRotation") return -1;
    const char axis = property.back();
    return axis == 'x' ? 0 : axis == 'y' ? 1 : axis == 'z' ? 2 : axis == 'w' ? 3 : -1;
}

float& Axis(Vector3& v, char axis)
{
    return axis == 'x' ? v.x : axis == 'y' ? v.y : v.z;
}

// The order events are met in on a pass from `from` to `to`: by time, backwards when the pass
// runs backwards, and in file order among events at one time either way.
std::vector<const AnimationEvent*> DueEvents(const std::vector<AnimationEvent>& events, double from,
                                             double to, bool inclusive)
{
    const bool backward = to < from;
    auto due = [&](double t) {
        if (backward)
            return (inclusive ? t <= from + kTimeSlack : t < from - kTimeSlack) && t >= to - kTimeSlack;
        return (inclusive ? t >= from - kTimeSlack : t > from + kTimeSlack) && t <= to + kTimeSlack;
    };
    std::vector<const AnimationEvent*> met;
    for (const AnimationEvent& event : events)
        if (due(event.time)) met.push_back(&event);
    if (backward)
        std::stable_sort(met.begin(), met.end(),
                         [](const AnimationEvent* a, const AnimationEvent* b) { return a->time > b->time; });
    return met;
}
} // namespace

void Animation::FireEvents(const AnimationState& state, double from, double to, bool inclusive)
{
    if (!state.clip || state.clip->Events().empty()) return;
    const Handle<Animation> self(this);
    const auto clip = state.clip; // a method may replace the clip's state
    for (const AnimationEvent* due : DueEvents(clip->Events(), from, to, inclusive)) {
        const AnimationEvent& event = *due;
        bool taken = false;
        for (Component* component : GetGameObject().Components()) {
            auto* receiver = dynamic_cast<AnimationEventReceiver*>(component);
            if (receiver == nullptr) continue;
            try {
                taken = receiver->ReceiveAnimationEvent(event) || taken;
            } catch (const std::exception& e) {
                taken = true;
                LogError("Animation on '" + GetGameObject().Name() + "': " + EventText(state, event) +
                         " failed: " + e.what());
            }
            if (!self) return;
        }
        if (!taken)
            LogWarning("Animation on '" + GetGameObject().Name() + "': " + EventText(state, event) +
                       ": no component of the object has that method");
    }
}

void Animation::Advance(AnimationState& state, double dt)
{
    const double step = dt * state.speed;
    const double length = state.length;
    const double ends = length - kTimeSlack; // a time this far counts as the end
    const bool inclusive = std::exchange(state.fresh, false);
    if (length <= 0 || step < 0) {
        state.time += step;
        return;
    }
    switch (state.wrapMode == WrapMode::Once && state.loop ? WrapMode::Loop : state.wrapMode) {
    case WrapMode::Loop: {
        double from = state.time, remaining = step;
        bool first = inclusive;
        for (int pass = 0; pass < kMaxLoopsPerFrame; ++pass) {
            const double end = std::min(from + remaining, length);
            FireEvents(state, from, end, first);
            remaining -= end - from;
            if (end < ends) break;
            from = 0, first = true;
        }
        state.time = std::fmod(state.time + step, length);
        if (state.time >= ends) state.time = 0; // the next pass's start already raised its events
        break;
    }
    case WrapMode::PingPong: { // time runs over [0, 2 * length), sampled mirrored on the way back
        double t = state.time, remaining = step;
        bool first = inclusive;
        for (int pass = 0; pass < kMaxLoopsPerFrame && remaining > kTimeSlack; ++pass, first = false) {
            if (t < ends) { // forwards to the end
                const double end = std::min(t + remaining, length);
                FireEvents(state, t, end, first);
                remaining -= end - t;
                t = end >= ends ? length : end;
            } else { // backwards to the start; the turning points raised their events on arrival
                const double at = 2 * length - t;
                const double end = std::max(at - remaining, 0.0);
                FireEvents(state, at, end, first);
                remaining -= at - end;
                t = end <= kTimeSlack ? 0 : 2 * length - end;
            }
        }
        state.time = std::fmod(state.time + step, 2 * length);
        if (state.time >= 2 * length - kTimeSlack) state.time = 0;
        break;
    }
    case WrapMode::ClampForever:
        FireEvents(state, state.time, std::min(state.time + step, length), inclusive);
        state.time = std::min(state.time + step, length);
        break;
    case WrapMode::Once:
        FireEvents(state, state.time, std::min(state.time + step, length), inclusive);
        state.time += step;
        if (state.time >= ends) {
            state.time = length;
            state.enabled = false;
        }
        break;
    }
}

void Animation::Sample(const std::vector<std::shared_ptr<AnimationState>>& played)
{
    std::map<std::pair<Transform*, std::string>, Blend> blends;
    std::map<Transform*, RotationBlend> rotations;
    std::map<Transform*, Quaternion> stateRotations;
    for (const auto& state : played) {
        if (!state->clip || state->weight <= 0) continue;
        double at = state->time;
        if (state->wrapMode == WrapMode::PingPong && at > state->length) at = 2 * state->length - at;
        stateRotations.clear();
        for (const AnimationCurve& curve : state->clip->Curves()) {
            Transform* target = curve.path.empty() ? &GetGameObject().GetTransform()
                                                   : GetGameObject().GetTransform().Find(curve.path);
            if (target == nullptr) continue;
            const float value = curve.Evaluate(static_cast<float>(at));
            if (const int component = QuaternionComponent(curve.property); component >= 0) {
                // Components the clip leaves out keep the target's own.
                Quaternion& q = stateRotations.try_emplace(target, target->LocalRotation()).first->second;
                (component == 0 ? q.x : component == 1 ? q.y : component == 2 ? q.z : q.w) = value;
                continue;
            }
            Blend& blend = blends[{target, curve.property}];
            blend.sum += state->weight * value;
            blend.weight += state->weight;
        }
        for (const auto& [target, q] : stateRotations)
            rotations[target].Add(q, state->weight);
    }
    std::map<Transform*, Vector3> eulers; // Euler curves of each target, set at once
    for (const auto& [key, blend] : blends) {
        auto& [target, property] = key;
        const auto value = static_cast<float>(blend.sum / blend.weight);
        if (property == "m_IsActive") {
            target->GetGameObject().SetActive(value > 0.5f);
            continue;
        }
        const auto dot = property.find('.');
        if (dot == std::string::npos || dot + 2 != property.size()) continue;
        const std::string base = property.substr(0, dot);
        const char axis = property.back();
        if (base == "m_Color" || base == "color") {
            SampleColour(*target, axis, value);
            continue;
        }
        if (axis != 'x' && axis != 'y' && axis != 'z') continue;
        if (base == "localEulerAnglesRaw" || base == "localEulerAngles") {
            Axis(eulers.try_emplace(target, target->LocalEulerAngles()).first->second, axis) = value;
            continue;
        }
        const bool position = base == "localPosition" || base == "m_LocalPosition";
        const bool scale = base == "localScale" || base == "m_LocalScale";
        if (!position && !scale) continue;
        Vector3 v = position ? target->LocalPosition() : target->LocalScale();
        Axis(v, axis) = value;
        if (position)
            target->SetLocalPosition(v);
        else
            target->SetLocalScale(v);
    }
    for (const auto& [target, angles] : eulers) // a key past float range gives no angle: skipped
        if (std::isfinite(angles.x) && std::isfinite(angles.y) && std::isfinite(angles.z))
            target->SetLocalEulerAngles(angles);
    for (auto& [target, blend] : rotations)
        if (blend.sum.Normalize()) target->SetLocalRotation(blend.sum);
}

void Animation::SampleColour(Transform& target, char channel, float value)
{
    Graphic* graphic = target.GetGameObject().GetComponent<Graphic>();
    if (graphic == nullptr) return;
    Color colour = graphic->GetColor();
    switch (channel) {
    case 'r':
        colour.r = value;
        break;
    case 'g':
        colour.g = value;
        break;
    case 'b':
        colour.b = value;
        break;
    case 'a':
        colour.a = value;
        break;
    default:
        return;
    }
    graphic->SetColor(colour);
}

void Animation::Update()
{
    // An idle animation costs nothing: no copy of the states, no sampling.
    if (std::none_of(m_states.begin(), m_states.end(),
                     [](const auto& state) { return state->enabled || state->fadeRate > 0; }))
        return;
    const double dt = GetWorld().GetTime().DeltaTime();
    const Handle<Animation> self(this);
    const auto states = m_states; // event methods may add or replace states
    std::vector<std::shared_ptr<AnimationState>> played;
    for (const auto& state : states) {
        const bool fading = state->fadeRate > 0;
        if (state->fadeRate > 0) {
            const double delta = state->fadeRate * dt;
            state->weight = state->fadeTo > state->weight ? std::min(state->fadeTo, state->weight + delta)
                                                          : std::max(state->fadeTo, state->weight - delta);
            if (state->weight == state->fadeTo) {
                state->fadeRate = 0;
                if (state->fadeTo == 0) state->enabled = false;
            }
        }
        if (!state->enabled) {
            if (fading) played.push_back(state); // its last faded-out frame
            continue;
        }
        played.push_back(state);
        Advance(*state, dt);
        if (!self) return;
    }
    Sample(played);
}

} // namespace tilehost::engine
