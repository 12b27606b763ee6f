/*
 * Binds a scene component to a script table and passes the engine's life-cycle calls on to it.
 * Awake settles the class name, makes the table and looks up the callbacks; the later calls use
 * what Awake stored, and Dispose, reached from OnDestroy or from script, empties it. Update,
 * OnEnable and OnDisable are kept as ready callables, while Call pairs the bare functions with the
 * table at the moment of use. The registration function at the end enters the script component
 * types in the engine's registry.
 */
#include "host/script/LuaComponent.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/input/gestures/Gestures.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "host/bridge/ScriptTables.h"
#include "host/diagnostics/Log.h"
#include "host/script/GameObjectLuaCompExt.h"
#include "host/script/LuaHandComponent.h"
#include "host/script/LuaInputGestureComponent.h"
#include "host/script/LuaStateMachineComp.h"

#include <array>

namespace tilehost::host {

void LuaComponent::Awake()
{
    // A name from scene data wins and leaves the pending one untouched. A pending name is cleared
    // as it is taken, so the next component with an empty name does not bind to the same class.
    if (luaScriptName.empty()) {
        luaScriptName = GameObjectLuaCompExt::g_scripName;
        GameObjectLuaCompExt::g_scripName.clear();
    }
    m_csCompObj = this;
    if (luaScriptName.empty()) {
        KSV::Log::Error("Lua script name is empty. gameobject name:" + GetGameObject().Name(),
                        "LuaComponent");
        return;
    }
    m_luaScriptObj = NewScriptTable(luaScriptName, *this, "LuaComponent");
    // Without a table the callbacks stay empty and OnAwake is skipped.
    if (!m_luaScriptObj.IsValid()) return;

    // All seven in one read of the table: a screen of many objects wakes them all at once.
    static constexpr std::array<const char*, 7> kCallbacks{
        "Awake", "Start", "Update", "OnDestroy", "OnEnable", "OnDisable", "OnApplicationPause"};
    // Slots follow kCallbacks, so found[2] is "Update"; reordering the names means changing the
    // indices below.
    std::array<lua::ScriptFunction, kCallbacks.size()> found;
    m_luaScriptObj.GetFunctions(kCallbacks, found);
    m_luaStart = std::move(found[1]);
    m_luaUpdate = ScriptMethod<void()>(std::move(found[2]), m_luaScriptObj, kCallbacks[2]);
    m_luaOnDestroy = std::move(found[3]);
    m_luaOnEnable = ScriptMethod<void()>(std::move(found[4]), m_luaScriptObj, kCallbacks[4]);
    m_luaOnDisable = ScriptMethod<void()>(std::move(found[5]), m_luaScriptObj, kCallbacks[5]);
    m_luaOnApplicationPause = std::move(found[6]);
    // The native hook runs with the callbacks already stored, ahead of the script's own Awake,
    // which is called once and so never kept.
    OnAwake();
    Call<void()>(found[0], kCallbacks[0]);
}

template <class Sig>
void LuaComponent::Call(const lua::ScriptFunction& callback, const char* name, const auto&... args)
{
    // The callable holds the function and the table, so the call survives a Dispose from inside it.
    if (callback.IsValid()) ScriptMethod<Sig>(callback, m_luaScriptObj, name)(args...);
}

void LuaComponent::OnEnable()
{
    if (m_luaOnEnable) m_luaOnEnable();
}

void LuaComponent::Start()
{
    // Derived classes prepare first; if OnStart throws, the script's Start is not called.
    OnStart();
    Call<void()>(m_luaStart, "Start");
}

void LuaComponent::Update()
{
    if (m_luaUpdate) m_luaUpdate();
}

void LuaComponent::OnDisable()
{
    if (m_luaOnDisable) m_luaOnDisable();
}

void LuaComponent::OnApplicationPause(bool paused)
{
    Call<void(bool)>(m_luaOnApplicationPause, "OnApplicationPause", paused);
}

void LuaComponent::OnDestroy()
{
    // Dispose runs even when the script's OnDestroy fails, so no table outlives its component.
    struct DisposeOnExit {
        LuaComponent& self;
        // The call is virtual, so a derived component's fields are cleared too.
        ~DisposeOnExit() { self.Dispose(); }
    } dispose{*this};
    Call<void()>(m_luaOnDestroy, "OnDestroy");
}

void LuaComponent::Dispose()
{
    // May run twice, once from script and again from OnDestroy, so every step must accept members
    // that are already empty.
    m_luaStart.Release();
    m_luaUpdate = {};
    m_luaOnDestroy.Release();
    m_luaOnEnable = {};
    m_luaOnDisable = {};
    m_luaOnApplicationPause.Release();
    m_luaScriptObj.Release();
}

void RegisterScriptComponents(engine::ComponentRegistry& registry)
{
    registry.Register<LuaComponent>("LuaComponent")
        .Application()
        .Field("luaScriptName", &LuaComponent::luaScriptName);
    registry.Register<LuaHandComponent>("LuaHandComponent").Application().Inherit<LuaComponent>();
    registry.Register<LuaInputGestureComponent>("LuaInputGestureComponent")
        .Application()
        .Inherit<LuaComponent>();
    engine::RegisterGestureComponents(registry);
    LuaStateMachineComp::Register();
}

} // namespace tilehost::host
