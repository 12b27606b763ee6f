// Script surface of the animator, its state info and behaviours, and LuaStateMachineComp.
#include "host/script/bind_script.h"

#include "engine/animation/Animator.h"
#include "host/script/LuaStateMachineComp.h"
#include "lua/Registry.h"

namespace tilehost::host {

// Each Doc describes the member declared just before it, so a new member has to go in after its
// neighbour's Doc. Where Doc has two strings, the first lists the parameters.
void BindAnimator(lua::Registry& r)
{
    using namespace engine;
    // Everything is read-only because the info reports on a state and does not control it.
    // normalizedTime counts passes through the clip: 3 seconds into a looping 2-second clip at
    // normal speed it is 1.5, so its whole part gives the finished passes.
    r.Class<AnimatorStateInfo>("Engine.AnimatorStateInfo")
        .ReadOnly("fullPathHash", &AnimatorStateInfo::fullPathHash)
        .Doc("the hash of \"Base Layer.<name>\"")
        .ReadOnly("shortNameHash", &AnimatorStateInfo::shortNameHash)
        .Doc("the hash of the state's name")
        .ReadOnly("normalizedTime", &AnimatorStateInfo::normalizedTime)
        .Doc("time in the state in clip lengths (1 at the end of the first pass)")
        .ReadOnly("length", &AnimatorStateInfo::length)
        .Doc("the length of the state's clip in seconds (1 when it has none)")
        .ReadOnly("speed", &AnimatorStateInfo::speed)
        .Doc("the state's playback speed")
        .ReadOnly("speedMultiplier", &AnimatorStateInfo::speedMultiplier)
        .Doc("the factor applied to the state's speed")
        .ReadOnly("tagHash", &AnimatorStateInfo::tagHash)
        .Doc("the hash of the state's tag")
        .ReadOnly("loop", &AnimatorStateInfo::loop)
        .Doc("whether the state's clip loops");
    // SetController takes its shared pointer by value and moves it on, which saves a second
    // reference count change. The parameter setters and getters come in one pair per type, so a
    // script picks the type by the method's name. currentStateName has only a getter, while speed
    // is a plain field that scripts may write.
    r.Class<Animator>("Engine.Animator")
        .Base<Behaviour>()
        .Method("SetController",
                [](Animator& a, std::shared_ptr<AnimatorController> c) { a.SetController(std::move(c)); })
        .Doc("controller", "runs controller from its default state")
        .Method("SetTrigger", &Animator::SetTrigger)
        .Doc("name", "sets the trigger name until a transition uses it up")
        .Method("ResetTrigger", &Animator::ResetTrigger)
        .Doc("name", "clears the trigger name")
        .Method("SetBool", &Animator::SetBool)
        .Doc("name, value", "sets the bool parameter name")
        .Method("SetInteger", &Animator::SetInteger)
        .Doc("name, value", "sets the integer parameter name")
        .Method("SetFloat", &Animator::SetFloat)
        .Doc("name, value", "sets the float parameter name")
        .Method("GetBool", &Animator::GetBool)
        .Doc("name", "the bool parameter name")
        .Method("GetInteger", &Animator::GetInteger)
        .Doc("name", "the integer parameter name")
        .Method("GetFloat", &Animator::GetFloat)
        .Doc("name", "the float parameter name")
        .Method("GetCurrentAnimatorStateInfo", &Animator::GetCurrentAnimatorStateInfo)
        .Doc("layer", "the state the layer is in")
        .Property("currentStateName", &Animator::CurrentStateName)
        .Doc("the name of the current state")
        .Field("speed", &Animator::speed)
        .Doc("the factor on the animator's time");
    // Assigning luaScriptObj from script does not change what the state's exit calls, since that
    // callable was fetched in OnEnable. The class name is read-only here; OnEnable reads it again
    // each time.
    r.Class<LuaStateMachineComp>("LuaStateMachineComp")
        .Field("luaScriptObj", &LuaStateMachineComp::luaScriptObj)
        .Doc("the behaviour's script table while the animator is enabled")
        .ReadOnly("luaScriptName", &LuaStateMachineComp::luaScriptName)
        .Doc("the Lua class, as the controller gives it");
}

} // namespace tilehost::host
