// Script surface of the script-bound components: LuaComponent and GameObjectLuaCompExt.
#include "host/script/bind_script.h"

#include "engine/animation/Animation.h"
#include "engine/scene/GameObject.h"
#include "host/script/GameObjectLuaCompExt.h"
#include "host/script/LuaComponent.h"
#include "lua/Registry.h"
#include "lua/ScriptTask.h"

namespace tilehost::host {

void BindScript(lua::Registry& r)
{
    r.Class<LuaComponent>("LuaComponent")
        .Base<engine::Behaviour>()
        .Method("IsKindOf", &LuaComponent::IsKindOf)
        .RawMethod("YieldAndCallback", lua::YieldAndCallback)
        .Method("Dispose", &LuaComponent::Dispose)
        .Property(
            "luaScriptObj", [](const LuaComponent& c) { return c.luaScriptObj(); },
            [](LuaComponent& c, lua::ScriptTable t) { c.SetLuaScriptObj(std::move(t)); })
        .Property("scriptName", [](const LuaComponent& c) { return c.scriptName(); })
        .Property(
            "csCompObj", [](const LuaComponent& c) { return c.csCompObj(); },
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
        .Method("AddClip", [](engine::Animation& a, const std::string& name,
                              double length) { return a.AddClip(name, length); })
        .Method("Play", &engine::Animation::Play)
        .Method("Stop", &engine::Animation::Stop)
        .Method("IsPlaying", static_cast<bool (engine::Animation::*)(const std::string&) const>(
                                 &engine::Animation::IsPlaying))
        .Property("isPlaying",
                  static_cast<bool (engine::Animation::*)() const>(&engine::Animation::IsPlaying));

    r.Class<GameObjectLuaCompExt>("GameObjectLuaCompExt")
        .StaticField("g_scripName", &GameObjectLuaCompExt::g_scripName)
        .Static("AddComponentLua", &GameObjectLuaCompExt::AddComponentLua)
        .Static("AddComponentLuaComponent", &GameObjectLuaCompExt::AddComponentLuaComponent)
        .Static("GetComponentLua", &GameObjectLuaCompExt::GetComponentLua)
        .Static("GetComponentLuaComponent", &GameObjectLuaCompExt::GetComponentLuaComponent)
        .Static("RemoveComponentLua", &GameObjectLuaCompExt::RemoveComponentLua)
        // isNull(obj): nil and destroyed engine objects are null.
        .Static("isNull", [](lua::ObjectIdentity obj) { return obj.isNull; })
        .Static("GetAnimationState", &GameObjectLuaCompExt::GetAnimationState)
        .Static("PlayFullScreenMovie", &GameObjectLuaCompExt::PlayFullScreenMovie);
}

} // namespace tilehost::host
