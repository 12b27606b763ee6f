/*
 * Lets scripts treat components as instances of Lua classes, although the engine knows them by
 * host component class. Adding asks a script hook which host class a Lua name needs, leaves the
 * Lua name in the shared `g_scripName`, and then creates the component. Finding and removing go
 * through the object's components and apply one common match test, by exact name or by the
 * kind-test hook. The remaining helpers are a null test, an animation state lookup and a movie
 * call that only logs a warning.
 */
#include "host/script/GameObjectLuaCompExt.h"

#include "engine/animation/Animation.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "host/bridge/CSLuaBridge.h"
#include "host/bridge/ILuaComponent.h"
#include "host/script/LuaComponent.h"

namespace tilehost::host {

std::string GameObjectLuaCompExt::g_scripName;

// Throws when the hook is not defined or names a class the world's registry cannot resolve; in
// both cases no component is added.
engine::Component* GameObjectLuaCompExt::AddComponentLuaComponent(engine::GameObject& go,
                                                                  const std::string& luaScriptName)
{
    const auto& getComponentName = CSLuaBridge::GetComponentName();
    if (!getComponentName)
        throw Error("AddComponentLua(\"" + luaScriptName +
                    "\"): the bootstrap defines no CSCallLua_GetCompName");
    const std::string className = getComponentName(luaScriptName);
    // Must be set before AddComponent below, because the name is not passed as an argument and the
    // new component can only pick it up from here.
    g_scripName = luaScriptName;
    const engine::ComponentClass* type = go.GetWorld().Registry().Resolve(className);
    if (type == nullptr)
        throw Error("AddComponentLua(\"" + luaScriptName + "\"): the component class \"" + className +
                    "\" does not exist");
    return go.AddComponent(*type);
}

// An added component that is not an ILuaComponent gives an empty table, yet it stays on the
// object.
lua::ScriptTable GameObjectLuaCompExt::AddComponentLua(engine::GameObject& go,
                                                       const std::string& luaScriptName)
{
    engine::Component* added = AddComponentLuaComponent(go, luaScriptName);
    // The general-purpose script component, the common case, without a cross-cast.
    auto* script = added && typeid(*added) == typeid(LuaComponent) ? static_cast<LuaComponent*>(added)
                                                                   : dynamic_cast<ILuaComponent*>(added);
    return script ? script->luaScriptObj() : lua::ScriptTable();
}

namespace {
// The exact class name first; otherwise the kind-test hook on the component's own table.
bool IsOfLuaClass(const ILuaComponent& script, const std::string& luaScriptName)
{
    // The hook is consulted only when the names differ, so an exact match runs no kind test.
    return script.scriptName() == luaScriptName || script.IsKindOf(script.luaScriptObj(), luaScriptName);
}
} // namespace

// Both tests are applied to one component before moving to the next, so order outweighs exactness.
// If a "ShopPanel" that counts as a "Panel" comes before a real "Panel", a search for "Panel"
// returns the "ShopPanel".
ILuaComponent* GameObjectLuaCompExt::FindMatch(const engine::GameObject& go, const std::string& luaScriptName)
{
    for (engine::Component* component : go.Components()) {
        auto* script = dynamic_cast<ILuaComponent*>(component);
        if (script != nullptr && IsOfLuaClass(*script, luaScriptName)) return script;
    }
    return nullptr;
}

lua::ScriptTable GameObjectLuaCompExt::GetComponentLua(const engine::GameObject& go,
                                                       const std::string& luaScriptName)
{
    ILuaComponent* match = FindMatch(go, luaScriptName);
    return match ? match->luaScriptObj() : lua::ScriptTable();
}

engine::Object* GameObjectLuaCompExt::GetComponentLuaComponent(const engine::GameObject& go,
                                                               const std::string& luaScriptName)
{
    ILuaComponent* match = FindMatch(go, luaScriptName);
    // Null can mean that nothing matched or that the matching component has no `csCompObj`.
    return match ? match->csCompObj() : nullptr;
}

void GameObjectLuaCompExt::RemoveComponentLua(engine::GameObject& go, const std::string& luaScriptName)
{
    // Matches are collected first and destroyed afterwards, so the component list is not walked
    // while Destroy is being called. Handles are kept instead of raw pointers, and each is
    // resolved only when its turn comes.
    std::vector<engine::Handle<engine::Object>> targets;
    for (engine::Component* component : go.Components()) {
        auto* script = dynamic_cast<ILuaComponent*>(component);
        if (script != nullptr && IsOfLuaClass(*script, luaScriptName))
            if (engine::Object* target = script->csCompObj()) targets.emplace_back(target);
    }
    for (const auto& target : targets)
        go.GetWorld().Destroy(target.Get());
}

bool GameObjectLuaCompExt::isNull(const engine::Object* obj)
{
    // An object that was destroyed but is still referenced counts as null too, so a script can
    // test a stale reference.
    return obj == nullptr || obj->IsDestroyed();
}

std::shared_ptr<engine::AnimationState> GameObjectLuaCompExt::GetAnimationState(const engine::Animation& ani,
                                                                                const std::string& name)
{
    return ani.GetState(name);
}

// The colour and the two modes are accepted so that script calls keep their form, but they are
// ignored.
bool GameObjectLuaCompExt::PlayFullScreenMovie(const std::string& path, const std::string&, int, int)
{
    engine::LogWarning("PlayFullScreenMovie(\"" + path +
                       "\"): this platform has no full-screen movie player");
    return false;
}

} // namespace tilehost::host
