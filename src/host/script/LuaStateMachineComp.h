#pragma once
// A state behaviour bound to a Lua class: while the animator is enabled it holds a table made by
// the component-creation hook for luaScriptName (given in the controller as
// "LuaStateMachineComp:<Lua class>"), and the state's exit calls the table's "OnStateExit".
// Behaviours outlive a script environment reset; their callables of the disposed environment are
// then only dropped, never called.
#include "engine/animation/Animator.h"
#include "lua/Callable.h"
#include "lua/ScriptValue.h"

#include <string>

namespace tilehost::host {

class LuaStateMachineComp : public engine::StateMachineBehaviour {
  public:
    using LuaCallbackDelegate = lua::Callable<void(engine::Animator*, engine::AnimatorStateInfo, int)>;

    explicit LuaStateMachineComp(std::string scriptName);

    lua::ScriptTable luaScriptObj;
    std::string luaScriptName;

    void OnEnable() override;
    void OnDisable() override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                     int layerIndex) override;

    // Registers the class with the animator's behaviour makers.
    static void Register();

  private:
    LuaCallbackDelegate m_luaOnStateExit;
};

} // namespace tilehost::host
