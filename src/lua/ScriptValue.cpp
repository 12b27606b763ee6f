/*
 * Reads and writes script tables by handing a small C function to ProtectedCall, so that an error
 * raised by a metamethod comes out of that call. The table methods lay out the function and its
 * arguments on the stack themselves, and PushField and SetFieldFromTop depend on what they leave
 * there for their callers.
 */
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

int GetFields(lua_State* L) // (table, names, count) → table[names[0]], ..., table[names[count - 1]]
{
    const auto* names = static_cast<const char* const*>(lua_touserdata(L, 2));
    const int count = static_cast<int>(lua_tointeger(L, 3));
    for (int i = 0; i < count; ++i)
        lua_getfield(L, 1, names[i]);
    return count;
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
    // The handle was pushed first, and a function must lie below its arguments.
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
    // From the top down lie key, table, function and value, so -4 is the caller's value. The call
    // consumes this copy and the original stays pushed.
    lua_pushvalue(L, -4);
    ProtectedCall(L, 3, 0);
}

void ScriptTable::GetFunctions(std::span<const char* const> names, std::span<ScriptFunction> out) const
{
    const int count = static_cast<int>(out.size());
    if (names.size() < out.size()) throw Error("GetFunctions: fewer names than places");
    lua_State* L = CallState("script table");
    StackRestore restore(L);
    // Covers the results as well as the handler, the function and its three arguments.
    if (!lua_checkstack(L, count + 8)) throw Error("GetFunctions: Lua stack exhausted");
    // Pushed in calling order, so nothing is moved; at the main state's base the kept handler serves.
    EnvCore& core = CoreOf(L);
    const bool pushHandler = !core.AtBase();
    if (pushHandler) PushTraceback(L);
    const int handler = pushHandler ? lua_gettop(L) : kKeptHandler;
    lua_pushcfunction(L, GetFields);
    PushOnto(L);
    lua_pushlightuserdata(L, const_cast<void*>(static_cast<const void*>(names.data())));
    lua_pushinteger(L, count);
    ProtectedCallAt(L, handler, pushHandler, 3, count);
    // Results lie on top in the order of the names: with 3 of them and the top at 7, they are at
    // 5, 6 and 7.
    const int first = lua_gettop(L) - count + 1;
    for (int i = 0; i < count; ++i)
        out[i] = lua_isfunction(L, first + i) ? ScriptFunction(L, first + i, ScriptRef::kShared)
                                              : ScriptFunction();
}

bool ScriptTable::Has(std::string_view key) const
{
    lua_State* L = PushField(key);
    bool has = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return has;
}

} // namespace tilehost::lua
