/*
 * Carries untyped values between Lua and C++. Push chooses the Lua form from the type a std::any
 * holds, and Get chooses the C++ type from the Lua value; for host types both consult the kinds
 * registered with the environment. A value Get cannot read as something simpler is kept as a
 * ScriptValue, which Push later hands back to the same environment.
 */
#include "lua/AnyValue.h"

#include "lua/Registry.h"

#include "engine/core/AnyNumber.h"
#include "engine/core/TypeText.h"

namespace tilehost::lua {

const std::vector<UntypedKind>& UntypedKindsOf(lua_State* L)
{
    static const std::vector<UntypedKind> s_none;
    const Registry* registry = CoreOf(L).registry;
    return registry ? registry->UntypedKinds() : s_none;
}

void Convert<std::any>::Push(lua_State* L, const std::any& v)
{
    const std::type_info& t = v.type();
    if (!v.has_value()) {
        lua_pushnil(L);
    } else if (t == typeid(bool)) {
        lua_pushboolean(L, std::any_cast<bool>(v));
    } else if (engine::HoldsFloatingPoint(v)) {
        // Tested before the integer branch because NumberOf accepts floating-point values too:
        // there, 2.5 would reach Lua as the integer 2.
        lua_pushnumber(L, static_cast<lua_Number>(*engine::NumberOf(v)));
    } else if (auto n = engine::NumberOf(v)) {
        lua_pushinteger(L, static_cast<lua_Integer>(*n));
    } else if (const auto* s = std::any_cast<std::string>(&v)) {
        Convert<std::string>::Push(L, *s);
    } else if (const auto* c = std::any_cast<const char*>(&v)) {
        Convert<const char*>::Push(L, *c);
    } else if (const auto* list = std::any_cast<std::vector<std::any>>(&v)) {
        Convert<std::vector<std::any>>::Push(L, *list);
    } else if (const auto* json = std::any_cast<std::shared_ptr<rapidjson::Document>>(&v)) {
        Convert<std::shared_ptr<rapidjson::Document>>::Push(L, *json);
    } else if (const auto* script = std::any_cast<ScriptValue>(&v)) {
        // Only into the environment that made it; a value of a disposed one is gone.
        if (script->IsValid() && script->Core().get() == &CoreOf(L))
            script->PushOnto(L);
        else
            lua_pushnil(L);
    } else {
        for (const UntypedKind& kind : UntypedKindsOf(L)) {
            if (*kind.type == t) {
                kind.push(L, v);
                return;
            }
        }
        throw TypeError("a value of type " + TypeName(t, engine::DemangledName(t).c_str()) +
                        " cannot be handed to scripts");
    }
}

std::any Convert<std::any>::Get(lua_State* L, int i)
{
    switch (lua_type(L, i)) {
    case LUA_TNONE:
    case LUA_TNIL:
        return {};
    case LUA_TBOOLEAN:
        return lua_toboolean(L, i) != 0;
    case LUA_TNUMBER:
        if (lua_isinteger(L, i)) return static_cast<std::int64_t>(lua_tointeger(L, i));
        return static_cast<double>(lua_tonumber(L, i));
    case LUA_TSTRING:
        return Convert<std::string>::Get(L, i);
    case LUA_TUSERDATA:
        // The first matching kind wins; userdata that matches none leaves the switch and is kept
        // as a ScriptValue.
        for (const UntypedKind& kind : UntypedKindsOf(L))
            if (kind.is(L, i)) return kind.get(L, i);
        break;
    default:
        break;
    }
    return ScriptValue(L, i);
}

ObjectIdentity Convert<ObjectIdentity>::Get(lua_State* L, int i)
{
    if (lua_isnoneornil(L, i)) return {};
    if (Box* box = ToBox(L, i)) {
        const void* address = BoxTarget(*box);
        // A box whose object is gone counts as null. A number also has no address, but the return
        // below reports it with isNull false, so the two stay distinct.
        return {address, address == nullptr};
    }
    return {lua_topointer(L, i), false};
}

Text Convert<Text>::Get(lua_State* L, int i)
{
    size_t n = 0;
    const char* s = luaL_tolstring(L, i, &n);
    Text out{std::string(s, n)};
    // luaL_tolstring leaves its string on the stack. The text is copied before this pop, since the
    // pointer may not outlive it.
    lua_pop(L, 1);
    return out;
}

} // namespace tilehost::lua
