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
    if (!m_luaScriptObj.IsValid()) return;

    // All seven in one read of the table: a screen of many objects wakes them all at once.
    static constexpr std::array<const char*, 7> kCallbacks{
        "Awake", "Start", "Update", "OnDestroy", "OnEnable", "OnDisable", "OnApplicationPause"};
    std::array<lua::ScriptFunction, kCallbacks.size()> found;
    m_luaScriptObj.GetFunctions(kCallbacks, found);
    auto take = [&]<class Sig>(size_t i, lua::Callable<Sig>& into) {
        if (found[i].IsValid()) into = ScriptMethod<Sig>(std::move(found[i]), m_luaScriptObj, kCallbacks[i]);
    };
    LuaCallbackDelegate awake;
    take(0, awake);
    take(1, m_luaStart);
    take(2, m_luaUpdate);
    take(3, m_luaOnDestroy);
    take(4, m_luaOnEnable);
    take(5, m_luaOnDisable);
    take(6, m_luaOnApplicationPause);
    OnAwake();
    if (awake) awake();
}

void LuaComponent::OnEnable()
{
    if (m_luaOnEnable) m_luaOnEnable();
}

void LuaComponent::Start()
{
    OnStart();
    if (m_luaStart) m_luaStart();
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
    if (m_luaOnApplicationPause) m_luaOnApplicationPause(paused);
}

void LuaComponent::OnDestroy()
{
    // Dispose runs even when the script's OnDestroy fails, so no table outlives its component.
    struct DisposeOnExit {
        LuaComponent& self;
        ~DisposeOnExit() { self.Dispose(); }
    } dispose{*this};
    if (m_luaOnDestroy) m_luaOnDestroy();
}

void LuaComponent::Dispose()
{
    m_luaStart = {};
    m_luaUpdate = {};
    m_luaOnDestroy = {};
    m_luaOnEnable = {};
    m_luaOnDisable = {};
    m_luaOnApplicationPause = {};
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
