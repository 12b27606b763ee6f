#pragma once
// The one script environment of the process: created on first use, taught where modules come
// from, booted by running the module "engine.LuaCSBridge", whose three global hook functions it
// keeps. Every script-bound component gets its table through those hooks.
//
// The bootstrap contract (docs/scripting.md tells script authors the same):
//   When. Init runs on the first use of the bridge: in practice when the first script-bound
//   component (LuaComponent) wakes, or scripts are added by code. ReStart (the environment reset
//   of CSLuaEnvComponent) disposes the environment and boots a new one the same way.
//   Order. A new environment with the built-ins ("rapidjson" among them) is stored first; every
//   binding of SetBindings runs; the module loader becomes ResManager.LoadLua (which makes the
//   resource manager under "DOV" on first use); the module "engine.LuaCSBridge" is loaded that
//   way and run with that chunk name; then the three globals are read, in this order:
//     CSCallLua_NewLuaComponent(luaScriptName, compObj) -> table
//         a new instance of the Lua class `luaScriptName`, bound to the host component
//         `compObj`; called once per LuaComponent as it wakes (its Awake, Start, Update, ...
//         are then looked up on that table).
//     CSCallLua_GetCompName(className) -> string
//         the host component class a script of Lua class `className` needs ("LuaComponent" or a
//         subclass); called by GameObjectLuaCompExt.AddComponentLua before it adds one.
//     CSCallLua_IsKindOf(self, className) -> boolean
//         whether the table `self` is an instance of `className` or of a class derived from it;
//         called by LuaComponent:IsKindOf.
//   A global that is absent leaves its hook empty: the users above then say so (a warning, or an
//   error naming the missing global). A bootstrap that cannot be loaded or raises throws to the
//   first user; the environment stays, hookless, and is not booted again until ReStart.
//
// The root object "DOV" is a scene object the game's first scene supplies (marked to survive
// scene loads); the host never creates it. The host keeps its manager objects as its children
// (Common.AddDOVGameObject), and the scripts' components live under it: the environment reset
// destroys every ILuaComponent under "DOV", active or not, before the old environment goes, and
// refuses to run (changing nothing) when there is no "DOV".
#include "lua/Callable.h"
#include "lua/Environment.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tilehost::engine {
class Component;
}

namespace tilehost::host {

class CSLuaBridge {
  public:
    using NewLuaComponentDelegate = lua::Callable<lua::ScriptTable(std::string, engine::Component*)>;
    using GetComponentNameDelegate = lua::Callable<std::string(std::string)>;
    using Bool_LuaTableStringDelegate = lua::Callable<bool(lua::ScriptTable, std::string)>;
    using BindFunction = std::function<void(lua::Registry&)>;

    CSLuaBridge() = delete;

    // The host's registrations, run on every new environment before the bootstrap. The
    // application installs them once at start-up.
    static void SetBindings(std::vector<BindFunction> bindings);

    // Creates and boots the environment; does nothing when there is one. A bootstrap that
    // cannot be loaded or fails throws to the caller; the environment then stays, hookless.
    static void Init();
    // Clears the hooks and disposes the environment.
    static void Dispose();
    static void ReStart();

    // Each of these starts the environment first, as every use of the bridge does.
    static lua::Environment& LuaEnv();
    static const NewLuaComponentDelegate& NewLuaComponent();
    static const GetComponentNameDelegate& GetComponentName();
    static const Bool_LuaTableStringDelegate& IsKindOf();

    // The environment if there is one, without starting it.
    static lua::Environment* ExistingEnv() { return luaEnv.get(); }

  private:
    static std::unique_ptr<lua::Environment> luaEnv;
    static NewLuaComponentDelegate s_newLuaComponent;
    static GetComponentNameDelegate s_getComponentName;
    static Bool_LuaTableStringDelegate s_isKindOf;
    static std::vector<BindFunction> s_bindings;
};

} // namespace tilehost::host
