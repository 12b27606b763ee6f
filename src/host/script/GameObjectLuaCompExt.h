#pragma once
// Static helpers with which scripts add, find and remove script components by Lua class name.
#include "lua/ScriptValue.h"

#include <memory>
#include <string>

namespace tilehost::engine {
class Animation;
struct AnimationState;
class Component;
class GameObject;
class Object;
} // namespace tilehost::engine

namespace tilehost::host {

class ILuaComponent;

class GameObjectLuaCompExt {
  public:
    // The pending script name that AddComponentLua hands to the component it adds.
    static std::string g_scripName;

    // Adds the host component the Lua class needs (the component-class hook says which) and
    // returns its table; none when the added component is not script-bound.
    static lua::ScriptTable AddComponentLua(engine::GameObject& go, const std::string& luaScriptName);
    // The same, returning the added component itself.
    static engine::Component* AddComponentLuaComponent(engine::GameObject& go,
                                                       const std::string& luaScriptName);

    // The table (or the csCompObj) of the first script-bound component of `go` that is of that
    // Lua class: an exact name first, else the kind-test hook, in component order.
    static lua::ScriptTable GetComponentLua(const engine::GameObject& go, const std::string& luaScriptName);
    static engine::Object* GetComponentLuaComponent(const engine::GameObject& go,
                                                    const std::string& luaScriptName);

    // Destroys (at the end of the frame) every matching script-bound component of `go`.
    static void RemoveComponentLua(engine::GameObject& go, const std::string& luaScriptName);

    static bool isNull(const engine::Object* obj);

    static std::shared_ptr<engine::AnimationState> GetAnimationState(const engine::Animation& ani,
                                                                     const std::string& name);

    // There is no hand-held movie player on this platform: logs a warning and returns false.
    static bool PlayFullScreenMovie(const std::string& path, const std::string& bgColor, int controlModeLua,
                                    int scalingModeLua);

  private:
    static ILuaComponent* FindMatch(const engine::GameObject& go, const std::string& luaScriptName);
};

} // namespace tilehost::host
