/*
 * Runs a controller's state machine for one object. SetController builds the behaviours from
 * registered makers and loads the parameter defaults; the first Update after it enters the default
 * state. Each Update then advances the state's time, lets its behaviours hear the update, and
 * takes at most one transition, leaving the old state before entering the new one. Scripts steer
 * it through the parameters, which the transition conditions read. Behaviours run arbitrary code,
 * so Update checks after their calls that the animator still exists.
 */
#include "engine/animation/Animator.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Handle.h"
#include "engine/scene/World.h"

#include <functional>

namespace tilehost::engine {

namespace {
// The map is built on first use, so a class may register during static initialisation whatever the
// order of the source files.
std::map<std::string, StateMachineBehaviour::Maker>& Makers()
{
    static std::map<std::string, StateMachineBehaviour::Maker> makers;
    return makers;
}

// Compare these values only with hashes made the same way in the same run: std::hash promises no
// fixed value between runs or libraries, and the result is narrowed to int.
int NameHashOf(const std::string& text)
{
    return static_cast<int>(std::hash<std::string>()(text));
}

const char* TypeName(AnimatorParameter::Type type)
{
    switch (type) {
    case AnimatorParameter::Type::Float:
        return "float";
    case AnimatorParameter::Type::Int:
        return "int";
    case AnimatorParameter::Type::Bool:
        return "bool";
    case AnimatorParameter::Type::Trigger:
        return "trigger";
    }
    return "?";
}
} // namespace

void StateMachineBehaviour::RegisterClass(const std::string& className, Maker maker)
{
    Makers()[className] = std::move(maker);
}

std::unique_ptr<StateMachineBehaviour> StateMachineBehaviour::Create(const std::string& entry)
{
    // Only the first colon splits: "Class:a:b" gives the argument "a:b". Without a colon the whole
    // entry is the class name and the argument is empty.
    const auto colon = entry.find(':');
    const auto found = Makers().find(entry.substr(0, colon));
    if (found == Makers().end()) return nullptr;
    return found->second(colon == std::string::npos ? std::string() : entry.substr(colon + 1));
}

Animator::~Animator() = default;

void Animator::SetController(std::shared_ptr<const AnimatorController> controller)
{
    // The old behaviours must hear OnDisable before they are destroyed. They get no OnStateExit
    // for the state that was current.
    if (IsActiveAndEnabled()) OnDisable();
    m_behaviours.clear();
    m_parameters.clear();
    // An empty name marks that no state has been entered, which makes the next Update enter the
    // default one. The clips set by SetStateClip are kept across controllers.
    m_current.clear();
    m_controller = std::move(controller);
    if (!m_controller) return;
    for (const AnimatorParameter& p : m_controller->Parameters())
        m_parameters[p.name] = p.defaultValue;
    for (const AnimatorState& state : m_controller->States())
        for (const std::string& entry : state.behaviours) {
            if (auto behaviour = StateMachineBehaviour::Create(entry))
                m_behaviours[state.name].push_back(std::move(behaviour));
            else
                LogWarning("Animator on '" + GetGameObject().Name() + "': state '" + state.name +
                           "' has behaviour '" + entry + "', which is no known class");
        }
    if (IsActiveAndEnabled()) OnEnable();
}

void Animator::SetStateClip(const std::string& state, std::shared_ptr<const AnimationClip> clip)
{
    m_clips[state] = std::move(clip);
}

double& Animator::Parameter(const std::string& name, AnimatorParameter::Type type)
{
    // The controller decides which names and types exist; m_parameters only holds the values. All
    // types share a double, with bools and triggers stored as 0 or 1.
    const AnimatorParameter* p = m_controller ? m_controller->FindParameter(name) : nullptr;
    if (p == nullptr)
        throw Error("Animator on '" + GetGameObject().Name() + "': no parameter '" + name + "'");
    if (p->type != type)
        throw Error("Animator on '" + GetGameObject().Name() + "': parameter '" + name + "' is a " +
                    TypeName(p->type) + ", not a " + TypeName(type));
    return m_parameters[name];
}

double Animator::ParameterValue(const std::string& name) const
{
    // Unlike Parameter, this does not throw: an unknown name reads as 0, so an IfNot condition on
    // it holds and an If condition does not.
    const auto found = m_parameters.find(name);
    return found == m_parameters.end() ? 0 : found->second;
}

void Animator::SetTrigger(const std::string& name)
{
    Parameter(name, AnimatorParameter::Type::Trigger) = 1;
}
void Animator::ResetTrigger(const std::string& name)
{
    Parameter(name, AnimatorParameter::Type::Trigger) = 0;
}
void Animator::SetBool(const std::string& name, bool value)
{
    Parameter(name, AnimatorParameter::Type::Bool) = value ? 1 : 0;
}
void Animator::SetInteger(const std::string& name, int value)
{
    Parameter(name, AnimatorParameter::Type::Int) = value;
}
void Animator::SetFloat(const std::string& name, float value)
{
    Parameter(name, AnimatorParameter::Type::Float) = value;
}
bool Animator::GetBool(const std::string& name) const
{
    // Parameter is non-const because the setters write through its reference. The cast reuses its
    // name and type checks, and the value is only read here.
    return const_cast<Animator*>(this)->Parameter(name, AnimatorParameter::Type::Bool) != 0;
}
int Animator::GetInteger(const std::string& name) const
{
    return static_cast<int>(const_cast<Animator*>(this)->Parameter(name, AnimatorParameter::Type::Int));
}
float Animator::GetFloat(const std::string& name) const
{
    return static_cast<float>(const_cast<Animator*>(this)->Parameter(name, AnimatorParameter::Type::Float));
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const
{
    AnimatorStateInfo info;
    const AnimatorState* state = m_controller ? m_controller->FindState(m_current) : nullptr;
    if (state == nullptr) return info;
    const auto clip = m_clips.find(m_current);
    // A clip of zero length counts as no clip, so the division below is by a positive length.
    const bool hasClip = clip != m_clips.end() && clip->second && clip->second->Length() > 0;
    info.length = hasClip ? clip->second->Length() : 1;
    info.loop = hasClip && clip->second->GetWrapMode() == WrapMode::Loop;
    info.fullPathHash = NameHashOf("Base Layer." + m_current);
    info.shortNameHash = NameHashOf(m_current);
    // Not wrapped at the end of the clip: 3 s into a 2 s clip gives 1.5, for looping clips too.
    info.normalizedTime = static_cast<float>(m_time / info.length);
    info.speed = static_cast<float>(state->speed);
    info.speedMultiplier = speed;
    return info;
}

std::vector<StateMachineBehaviour*> Animator::GetBehaviours(const std::string& state) const
{
    // The pointers do not own the behaviours; they are valid until the controller is replaced or
    // the animator destroyed.
    std::vector<StateMachineBehaviour*> out;
    if (auto found = m_behaviours.find(state); found != m_behaviours.end())
        for (const auto& b : found->second)
            out.push_back(b.get());
    return out;
}

template <class F> void Animator::EachBehaviour(const std::string& state, F&& call)
{
    for (StateMachineBehaviour* behaviour : GetBehaviours(state))
        call(*behaviour);
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const
{
    // All conditions must hold. An empty list therefore holds as well, which is how a transition
    // with only an exit time passes.
    for (const AnimatorCondition& c : t.conditions) {
        const double v = ParameterValue(c.parameter);
        bool holds = false;
        switch (c.mode) {
        case AnimatorCondition::Mode::Greater:
            holds = v > c.threshold;
            break;
        case AnimatorCondition::Mode::Less:
            holds = v < c.threshold;
            break;
        case AnimatorCondition::Mode::Equals:
            holds = v == c.threshold;
            break;
        case AnimatorCondition::Mode::NotEqual:
            holds = v != c.threshold;
            break;
        case AnimatorCondition::Mode::If:
            holds = v != 0;
            break;
        case AnimatorCondition::Mode::IfNot:
            holds = v == 0;
            break;
        }
        if (!holds) return false;
    }
    return true;
}

void Animator::Enter(const std::string& state)
{
    // Name and time are set first because the info is worked out from them; behaviours hear the
    // enter with a normalized time of 0.
    m_current = state;
    m_time = 0;
    const AnimatorStateInfo info = GetCurrentAnimatorStateInfo();
    EachBehaviour(state, [&](StateMachineBehaviour& b) { b.OnStateEnter(*this, info, 0); });
}

void Animator::Leave()
{
    // m_current still names the state being left, so the info describes that state and its final
    // time.
    const AnimatorStateInfo info = GetCurrentAnimatorStateInfo();
    const std::string left = m_current;
    EachBehaviour(left, [&](StateMachineBehaviour& b) { b.OnStateExit(*this, info, 0); });
}

void Animator::OnEnable()
{
    for (auto& [state, list] : m_behaviours)
        for (auto& b : list)
            b->OnEnable();
}

void Animator::OnDisable()
{
    for (auto& [state, list] : m_behaviours)
        for (auto& b : list)
            b->OnDisable();
}

void Animator::Update()
{
    if (!m_controller) return;
    const Handle<Animator> self(this);
    // The same call goes on to advance the time, so a newly entered default state also gets its
    // first update in this frame.
    if (m_current.empty()) {
        Enter(m_controller->DefaultState());
        if (!self) return;
    }
    const AnimatorState* state = m_controller->FindState(m_current);
    // Both speeds multiply the frame time: 0.1 s at a state speed of 2 and an animator speed of
    // 0.5 adds 0.1 s.
    m_time += GetWorld().GetTime().DeltaTime() * (state ? state->speed : 1) * speed;
    const AnimatorStateInfo info = GetCurrentAnimatorStateInfo();
    EachBehaviour(m_current, [&](StateMachineBehaviour& b) { b.OnStateUpdate(*this, info, 0); });
    if (!self) return;
    for (const AnimatorTransition& t : m_controller->Transitions()) {
        if (!t.from.empty() && t.from != m_current) continue;
        // Without this, a transition from any state would restart its own target every frame while
        // its conditions held.
        if (t.from.empty() && t.to == m_current) continue;
        // With neither conditions nor an exit time there is nothing to wait for, and such a
        // transition is not taken.
        if (t.conditions.empty() && !t.hasExitTime) continue;
        // Exit times are in clip lengths: 0.75 on a 2 s clip passes at 1.5 s.
        if (t.hasExitTime && info.normalizedTime < t.exitTime) continue;
        if (!ConditionsHold(t)) continue;
        // Triggers are cleared only once the transition is certain, so one that fails another test
        // stays set. Clearing before Leave also keeps a trigger that a behaviour sets on exit or
        // enter for a later frame.
        for (const AnimatorCondition& c : t.conditions)
            if (const auto* p = m_controller->FindParameter(c.parameter);
                p && p->type == AnimatorParameter::Type::Trigger)
                m_parameters[c.parameter] = 0;
        Leave();
        if (!self) return;
        Enter(t.to);
        // One transition per frame: the new state's own transitions wait for the next Update.
        return;
    }
}

} // namespace tilehost::engine
