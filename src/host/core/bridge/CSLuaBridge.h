#pragma once
// The one script environment of the process: created on first use, taught where modules come
// from, booted by running the module "engine.LuaCSBridge", whose three global hook functions it
// keeps. Every script-bound component gets its table through those hooks.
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
