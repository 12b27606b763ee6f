// Script surface of the script-bound components: LuaComponent and GameObjectLuaCompExt.
#include "host/script/bind_script.h"

#include "engine/animation/Animation.h"
#include "engine/scene/GameObject.h"
#include "host/script/GameObjectLuaCompExt.h"
#include "host/script/LuaComponent.h"
#include "lua/ErrorBridge.h"
#include "lua/Objects.h"
#include "lua/Registry.h"
#include "lua/ScriptTask.h"

namespace tilehost::host {

namespace {
constexpr const char* kYieldFactoryKey = "tilehost.YieldAndCallback";

// The task body of YieldAndCallback: one wait on `to_yield`, then the callback. Yielding the
// value hands it to the task as its wait: nil waits a frame, a coroutine runs to its end first.
constexpr const char* kYieldFactory = R"(
local to_yield, callback = ...
return coroutine.create(function()
    coroutine.yield(to_yield)
    if callback == nil then error("YieldAndCallback: there is no callback to call", 0) end
    callback()
end))";

int YieldAndCallback(lua_State* L)
{
    return lua::Guard(L, [&] {
        LuaComponent* self = lua::ToObject<LuaComponent>(L, 1);
        if (self == nullptr) lua::ThrowExpected(L, 1, "LuaComponent");
        lua_settop(L, 3);
        lua_getfield(L, LUA_REGISTRYINDEX, kYieldFactoryKey);
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        lua::ProtectedCall(L, 2, 1);
        self->StartTask(lua::MakeScriptTask(L, -1));
        return 0;
    });
}

// isNull(obj): nil and destroyed engine objects are null; a destroyed one refuses other uses.
int IsNull(lua_State* L)
{
    lua::Box* box = lua::ToBox(L, 1);
    lua_pushboolean(L, lua_isnoneornil(L, 1) || (box && (!box->holder || box->holder->Get() == nullptr)));
    return 1;
}
} // namespace

void BindScript(lua::Registry& r)
{
    lua_State* L = r.State();
    if (luaL_loadstring(L, kYieldFactory) != LUA_OK) throw Error(lua_tostring(L, -1));
    lua_setfield(L, LUA_REGISTRYINDEX, kYieldFactoryKey);

    r.Class<LuaComponent>("LuaComponent")
        .Base<engine::Behaviour>()
        .Method("IsKindOf", &LuaComponent::IsKindOf)
        .RawMethod("YieldAndCallback", YieldAndCallback)
        .Method("Dispose", &LuaComponent::Dispose)
        .Property("luaScriptObj", [](const LuaComponent& c) { return c.luaScriptObj(); },
                  [](LuaComponent& c, lua::ScriptTable t) { c.SetLuaScriptObj(std::move(t)); })
        .Property("scriptName", [](const LuaComponent& c) { return c.scriptName(); })
        .Property("csCompObj", [](const LuaComponent& c) { return c.csCompObj(); },
                  [](LuaComponent& c, engine::Object* o) { c.SetCsCompObj(o); })
        .Field("luaScriptName", &LuaComponent::luaScriptName);

    r.Class<engine::AnimationState>("Engine.AnimationState")
        .ReadOnly("name", &engine::AnimationState::name)
        .Field("length", &engine::AnimationState::length)
        .Field("time", &engine::AnimationState::time)
        .Field("speed", &engine::AnimationState::speed)
        .Field("weight", &engine::AnimationState::weight)
        .Field("enabled", &engine::AnimationState::enabled)
        .Property("normalizedTime", &engine::AnimationState::NormalizedTime);
    r.Class<engine::Animation>("Engine.Animation")
        .Base<engine::Behaviour>()
        .Method("AddClip", [](engine::Animation& a, const std::string& name, double length) {
            return a.AddClip(name, length);
        })
        .Method("Play", &engine::Animation::Play)
        .Method("Stop", &engine::Animation::Stop)
        .Method("IsPlaying", static_cast<bool (engine::Animation::*)(const std::string&) const>(
                                 &engine::Animation::IsPlaying))
        .Property("isPlaying", static_cast<bool (engine::Animation::*)() const>(&engine::Animation::IsPlaying));

    r.Class<GameObjectLuaCompExt>("GameObjectLuaCompExt")
        .StaticField("g_scripName", &GameObjectLuaCompExt::g_scripName)
        .Static("AddComponentLua", &GameObjectLuaCompExt::AddComponentLua)
        .Static("AddComponentLuaComponent", &GameObjectLuaCompExt::AddComponentLuaComponent)
        .Static("GetComponentLua", &GameObjectLuaCompExt::GetComponentLua)
        .Static("GetComponentLuaComponent", &GameObjectLuaCompExt::GetComponentLuaComponent)
        .Static("RemoveComponentLua", &GameObjectLuaCompExt::RemoveComponentLua)
        .RawStatic("isNull", IsNull)
        .Static("GetAnimationState", &GameObjectLuaCompExt::GetAnimationState)
        .Static("PlayFullScreenMovie", &GameObjectLuaCompExt::PlayFullScreenMovie);
}

} // namespace tilehost::host
