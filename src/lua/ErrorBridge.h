#pragma once
// Errors crossing the Lua boundary in both directions.
//   host → script: ProtectedCall runs a function under lua_pcall with a traceback handler and
//                  turns a Lua error into a ScriptError (message and Lua traceback).
//   script → host: Guard runs host code and turns a C++ exception into a Lua error, raised only
//                  after the host frames have unwound (their destructors have run).
#include "engine/core/Error.h"
#include "lua/EnvCore.h"

#include <exception>
#include <string>
#include <utility>

#include <lua.hpp>

namespace tilehost::lua {

// A Lua error seen by the host.
class ScriptError : public Error {
  public:
    ScriptError(std::string message, std::string traceback);
    const std::string& Message() const { return m_message; }
    const std::string& Traceback() const { return m_traceback; }

  private:
    std::string m_message;
    std::string m_traceback;
};

// A script value that does not convert to what the host expects ("string expected, got nil").
class TypeError : public Error {
  public:
    using Error::Error;
};

// Using a reference, callable or host object that is gone (disposed environment, destroyed object).
class StaleError : public Error {
  public:
    using Error::Error;
};

// Calls the function below `nargs` arguments on top of the stack with a traceback handler.
// Leaves `nresults` results on success; on failure pops everything it pushed and throws.
void ProtectedCall(lua_State* L, int nargs, int nresults);

// The message handler: keeps the error message and adds the Lua traceback.
int TracebackHandler(lua_State* L);
inline void PushTraceback(lua_State* L)
{
    lua_pushcfunction(L, TracebackHandler);
}

// Where the environment keeps a TracebackHandler for calls made while its main state is at its
// base (EnvCore::AtBase): the first slot of the main stack.
inline constexpr int kKeptHandler = 1;

// Pops the error of a failed lua_pcall (and the handler below it when `pushedHandler`) and
// throws it as a ScriptError.
[[noreturn]] void ThrowCallError(lua_State* L, bool pushedHandler);

// Calls the function below `nargs` arguments with the message handler at `handler`: one pushed
// below the function (`pushedHandler`, left for the caller to pop), or the kept one. Leaves
// `nresults` results on success; on failure the stack is cut back to below the function (and
// the pushed handler) and ScriptError is thrown.
inline void ProtectedCallAt(lua_State* L, int handler, bool pushedHandler, int nargs, int nresults)
{
    EnvCore& core = CoreOf(L);
    core.EnteringScript();
    ++core.callDepth;
    int status = lua_pcall(L, nargs, nresults, handler);
    --core.callDepth;
    if (status != LUA_OK) [[unlikely]]
        ThrowCallError(L, pushedHandler);
}

// Raises the message on top of the stack as a Lua error (never returns).
[[noreturn]] void RaiseTop(lua_State* L);

// Runs `body` (returning the number of results it pushed); a C++ exception from it becomes a Lua
// error raised after the catch block has ended. Lua's own errors pass through untouched. The call
// counts as running on L's thread meanwhile (EnvCore::Running): host→script calls it makes run
// there.
template <class Body> int Guard(lua_State* L, Body&& body)
{
    try {
        EnvCore::Running running(L);
        return std::forward<Body>(body)();
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what()); // the message outlives the exception object
    }
    RaiseTop(L);
}

} // namespace tilehost::lua
