#include "lua/ScriptValue.h"

namespace tilehost::lua {

namespace {
int GetField(lua_State* L) // (table, key) → table[key]
{
    lua_gettable(L, 1);
    return 1;
}

int SetField(lua_State* L) // (table, key, value)
{
    lua_settable(L, 1);
    return 0;
}
} // namespace

std::string ScriptValue::TypeName() const
{
    if (!IsValid()) return "nil";
    lua_State* L = Push();
    std::string name = luaL_typename(L, -1);
    lua_pop(L, 1);
    return name;
}

lua_State* ScriptTable::PushField(std::string_view key) const
{
    lua_State* L = Push("script table");
    lua_pushcfunction(L, GetField);
    lua_insert(L, -2);
    lua_pushlstring(L, key.data(), key.size());
    ProtectedCall(L, 2, 1);
    return L;
}

void ScriptTable::SetFieldFromTop(std::string_view key) const
{
    lua_State* L = Push("script table");
    lua_pushcfunction(L, SetField);
    lua_insert(L, -2);
    lua_pushlstring(L, key.data(), key.size());
    lua_pushvalue(L, -4);
    ProtectedCall(L, 3, 0);
}

bool ScriptTable::Has(std::string_view key) const
{
    lua_State* L = PushField(key);
    bool has = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return has;
}

} // namespace tilehost::lua
