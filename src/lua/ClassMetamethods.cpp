#include "lua/ClassMetamethods.h"

#include "lua/ClassInfo.h"

namespace tilehost::lua::detail {

// obj.key: a method, else a property getter; nil for anything else.
int InstanceIndex(lua_State* L)
{
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL) {
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
        return 1;
    }
    return 0;
}

// obj.key = value: property setters only. Upvalues: setters, getters, class name.
int InstanceNewIndex(lua_State* L)
{
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 3);
        lua_call(L, 2, 0);
        return 0;
    }
    const char* cls = lua_tostring(L, lua_upvalueindex(3));
    const char* key = luaL_tolstring(L, 2, nullptr);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL) return luaL_error(L, "%s.%s is read-only", cls, key);
    return luaL_error(L, "%s has no property '%s'", cls, key);
}

// Class.key: a static property getter, else the base class's member. Upvalues: getters, base.
int StaticIndex(lua_State* L)
{
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) {
        lua_call(L, 0, 1);
        return 1;
    }
    if (lua_istable(L, lua_upvalueindex(2))) {
        lua_pushvalue(L, 2);
        lua_gettable(L, lua_upvalueindex(2));
        return 1;
    }
    return 0;
}

// Class.key = value: static setters; read-only statics refuse; anything else is stored as is.
// Upvalues: setters, getters, class name.
int StaticNewIndex(lua_State* L)
{
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) {
        lua_pushvalue(L, 3);
        lua_call(L, 1, 0);
        return 0;
    }
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL)
        return luaL_error(L, "%s.%s is read-only", lua_tostring(L, lua_upvalueindex(3)),
                          luaL_tolstring(L, 2, nullptr));
    lua_settop(L, 3);
    lua_rawset(L, 1);
    return 0;
}

// Class(...): the constructors, without the class table. Upvalues: set or nil, class name.
int StaticCall(lua_State* L)
{
    if (lua_isnil(L, lua_upvalueindex(1)))
        return luaL_error(L, "%s has no constructor", lua_tostring(L, lua_upvalueindex(2)));
    lua_remove(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

int InstanceToString(lua_State* L)
{
    Box* box = ToBox(L, 1);
    if (box == nullptr) return luaL_error(L, "not a host object");
    void* p = BoxTarget(*box);
    if (p == nullptr)
        lua_pushfstring(L, "%s (destroyed)", box->cls->name.c_str());
    else
        lua_pushfstring(L, "%s: %p", box->cls->name.c_str(), lua_topointer(L, 1));
    return 1;
}

} // namespace tilehost::lua::detail
