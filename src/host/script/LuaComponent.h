#pragma once
// The general-purpose script component: joins a scene object to a Lua table made by the
// component-creation hook, and forwards the engine's life-cycle callbacks to the table's
// functions of the same names ("Awake", "Start", "Update", "OnEnable", "OnDisable",
// "OnApplicationPause", "OnDestroy"), each called with the table as its first argument.
// A component whose table has no "Update" stays out of the frame's update walk.
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "host/bridge/LuaComponentAccessors.h"
#include "host/bridge/ScriptTables.h"
#include "lua/Callable.h"

#include <string>

namespace tilehost::engine {
class ComponentRegistry;
}

namespace tilehost::host {

class LuaComponent : public engine::Behaviour, public LuaComponentAccessors<LuaComponent> {
    friend class LuaComponentAccessors<LuaComponent>;

  public:
    using LuaCallbackDelegate = lua::Callable<void()>;         // table:Name()
    using LuaCallbackBoolDelegate = lua::Callable<void(bool)>; // table:Name(flag)

  private:
    // Called every frame: first, next to the engine's fields that the frame's walk reads, so
    // that the walk touches as few of each component's cache lines as it can.
    LuaCallbackDelegate m_luaUpdate;

  public:
    // The Lua class name; set in scene data, or taken from the pending name when empty.
    std::string luaScriptName;

    // Clears the callbacks and releases the table; the component then forwards nothing.
    virtual void Dispose();

    bool IsBound() const { return m_luaScriptObj.IsValid(); }

  protected:
    virtual void OnAwake() {}
    virtual void OnStart() {}

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    // Final: whether the frame calls it is WantsUpdate's answer, which only knows this one.
    void Update() final;
    bool WantsUpdate() const final { return m_luaUpdate.IsValid(); }
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

  private:
    lua::ScriptTable m_luaScriptObj;
    engine::Handle<engine::Object> m_csCompObj;
    // Called whenever the component or its object is switched on or off: ready to call.
    LuaCallbackDelegate m_luaOnEnable;
    LuaCallbackDelegate m_luaOnDisable;
    // Called once in a component's life, or on the rare pause: kept as their bare functions (a
    // third of a callable's size) and paired with the table when called.
    template <class Sig>
    void Call(const lua::ScriptFunction& callback, const char* name, const auto&... args);
    lua::ScriptFunction m_luaStart;
    lua::ScriptFunction m_luaOnDestroy;
    lua::ScriptFunction m_luaOnApplicationPause; // called as LuaCallbackBoolDelegate
};

void RegisterScriptComponents(engine::ComponentRegistry& registry);

} // namespace tilehost::host
