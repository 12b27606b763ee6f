#pragma once
// Errors crossing the Lua boundary in both directions.
//   host → script: ProtectedCall runs a function under lua_pcall with a traceback handler and
//                  turns a Lua error into a ScriptError (message and Lua traceback).
//   script → host: Guard runs host code and turns a C++ exception into a Lua error, raised only
//                  after the host frames have unwound (their destructors have run).
#include "engine/core/Error.h"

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
// The same with the handler already pushed (PushTraceback) at `handler`, the function right above
// it and the arguments above that. On failure the stack is cut back to below the handler.
void ProtectedCallAt(lua_State* L, int handler, int nargs, int nresults);
void PushTraceback(lua_State* L);

// Raises the message on top of the stack as a Lua error (never returns).
[[noreturn]] void RaiseTop(lua_State* L);

// Runs `body` (returning the number of results it pushed); a C++ exception from it becomes a Lua
// error raised after the catch block has ended. Lua's own errors pass through untouched.
template <class Body> int Guard(lua_State* L, Body&& body)
{
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what()); // the message outlives the exception object
    }
    RaiseTop(L);
}

} // namespace tilehost::lua
