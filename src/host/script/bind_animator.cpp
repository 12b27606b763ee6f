// Script surface of the animator, its state info and behaviours, and LuaStateMachineComp.
#include "host/script/bind_script.h"

#include "engine/animation/Animator.h"
#include "host/script/LuaStateMachineComp.h"
#include "lua/Registry.h"

namespace tilehost::host {

void BindAnimator(lua::Registry& r)
{
    using namespace engine;
    r.Class<AnimatorStateInfo>("Engine.AnimatorStateInfo")
        .ReadOnly("fullPathHash", &AnimatorStateInfo::fullPathHash)
        .ReadOnly("shortNameHash", &AnimatorStateInfo::shortNameHash)
        .ReadOnly("normalizedTime", &AnimatorStateInfo::normalizedTime)
        .ReadOnly("length", &AnimatorStateInfo::length)
        .ReadOnly("speed", &AnimatorStateInfo::speed)
        .ReadOnly("speedMultiplier", &AnimatorStateInfo::speedMultiplier)
        .ReadOnly("tagHash", &AnimatorStateInfo::tagHash)
        .ReadOnly("loop", &AnimatorStateInfo::loop);
    r.Class<Animator>("Engine.Animator")
        .Base<Behaviour>()
        .Method("SetController",
                [](Animator& a, std::shared_ptr<AnimatorController> c) { a.SetController(std::move(c)); })
        .Doc("controller", "runs controller from its default state")
        .Method("SetTrigger", &Animator::SetTrigger)
        .Method("ResetTrigger", &Animator::ResetTrigger)
        .Method("SetBool", &Animator::SetBool)
        .Method("SetInteger", &Animator::SetInteger)
        .Method("SetFloat", &Animator::SetFloat)
        .Method("GetBool", &Animator::GetBool)
        .Method("GetInteger", &Animator::GetInteger)
        .Method("GetFloat", &Animator::GetFloat)
        .Method("GetCurrentAnimatorStateInfo", &Animator::GetCurrentAnimatorStateInfo)
        .Property("currentStateName", &Animator::CurrentStateName)
        .Field("speed", &Animator::speed);
    r.Class<LuaStateMachineComp>("LuaStateMachineComp")
        .Field("luaScriptObj", &LuaStateMachineComp::luaScriptObj)
        .Doc("the behaviour's script table while the animator is enabled")
        .ReadOnly("luaScriptName", &LuaStateMachineComp::luaScriptName)
        .Doc("the Lua class, as the controller gives it");
}

} // namespace tilehost::host
