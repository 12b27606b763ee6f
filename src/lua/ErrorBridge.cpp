/*
 * Carries a Lua error to the host in two steps: the message handler packs message and traceback
 * into a table while the failed frames still exist, and ThrowCallError unpacks that table after
 * lua_pcall returns and throws.
 */
#include "lua/ErrorBridge.h"

namespace tilehost::lua {

ScriptError::ScriptError(std::string message, std::string traceback)
    : Error(traceback.empty() ? message : message + "\n" + traceback), m_message(std::move(message)),
      m_traceback(std::move(traceback))
{
}

// Keeps the message and stores the traceback beside it in a two-slot table.
int TracebackHandler(lua_State* L)
{
    const char* message = lua_tostring(L, 1);
    if (message == nullptr) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
            message = lua_tostring(L, -1);
        else
            message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    lua_createtable(L, 2, 0);
    lua_pushstring(L, message);
    lua_rawseti(L, -2, 1);
    // Level 1 leaves this handler itself out of the traceback.
    luaL_traceback(L, L, nullptr, 1);
    lua_rawseti(L, -2, 2);
    return 1;
}

void ProtectedCall(lua_State* L, int nargs, int nresults)
{
    // With nargs 2 and a top of 5 the function is at 3; the handler goes in there and the function
    // moves up to 4.
    int base = lua_gettop(L) - nargs; // index of the function
    PushTraceback(L);
    lua_insert(L, base);
    ProtectedCallAt(L, base, true, nargs, nresults);
    // Reached only on success; on failure ThrowCallError has already popped the handler.
    lua_remove(L, base);
}

void ThrowCallError(lua_State* L, bool pushedHandler)
{
    // Copied before the pops, after which Lua may collect the strings.
    std::string message;
    std::string traceback;
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, 1);
        if (const char* m = lua_tostring(L, -1)) message = m;
        lua_rawgeti(L, -2, 2);
        if (const char* t = lua_tostring(L, -1)) traceback = t;
        lua_pop(L, 2);
    } else if (const char* m = lua_tostring(L, -1)) {
        message = m; // memory errors skip the handler
    } else {
        message = "script error";
    }
    lua_pop(L, pushedHandler ? 2 : 1);
    throw ScriptError(std::move(message), std::move(traceback));
}

void RaiseTop(lua_State* L)
{
    lua_error(L);
    std::terminate(); // lua_error does not return
}

} // namespace tilehost::lua
