/*
 * Ties an animator state's exit to a script function while the behaviour is enabled. OnEnable
 * makes a table and fetches its "OnStateExit", the exit forwards to that function, and OnDisable
 * drops both, so each enabling starts with a new table.
 */
#include "host/script/LuaStateMachineComp.h"

#include "engine/core/Log.h"
#include "host/bridge/CSLuaBridge.h"
#include "host/bridge/ScriptTables.h"
#include "lua/Environment.h"

namespace tilehost::host {

LuaStateMachineComp::LuaStateMachineComp(std::string scriptName)
    : StateMachineBehaviour("LuaStateMachineComp"), luaScriptName(std::move(scriptName))
{
}

void LuaStateMachineComp::OnEnable()
{
    if (luaScriptName.empty()) return;
    // Uses an environment only if one is already there; with none, or a disposed one, the
    // behaviour stays unbound without a warning.
    lua::Environment* env = CSLuaBridge::ExistingEnv();
    if (env == nullptr || env->IsDisposed()) return;
    // Looked up at each enabling, so after an environment reset the hook comes from the current
    // environment.
    auto newTable = env->Global<lua::Callable<lua::ScriptTable(std::string, engine::Object*)>>(
        "CSCallLua_NewLuaComponent");
    if (!newTable) {
        engine::LogWarning(
            "LuaStateMachineComp '" + luaScriptName +
            "': the bootstrap defines no CSCallLua_NewLuaComponent; the behaviour stays unbound");
        return;
    }
    luaScriptObj = newTable(luaScriptName, this);
    if (luaScriptObj.IsValid())
        m_luaOnStateExit = FetchScriptMethod<void(engine::Animator*, engine::AnimatorStateInfo, int)>(
            luaScriptObj, "OnStateExit");
}

void LuaStateMachineComp::OnDisable()
{
    m_luaOnStateExit = {};
    luaScriptObj.Release(); // of a disposed environment: only the reference goes
}

void LuaStateMachineComp::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                                      int layerIndex)
{
    if (!m_luaOnStateExit) {
        m_luaOnStateExit = {}; // one of a disposed environment is dropped, not called
        return;
    }
    // The callable takes the state info by value, so the script's copy does not depend on the
    // caller's reference.
    m_luaOnStateExit(&animator, stateInfo, layerIndex);
}

void LuaStateMachineComp::Register()
{
    // The argument becomes luaScriptName: "LuaStateMachineComp:Door" in a controller gives a
    // behaviour for the Lua class "Door".
    engine::StateMachineBehaviour::RegisterClass("LuaStateMachineComp", [](const std::string& argument) {
        return std::make_unique<LuaStateMachineComp>(argument);
    });
}

} // namespace tilehost::host
