/*
 * Builds, copies and empties the untyped half of a script callable, and raises the errors its
 * calls can end in. The constructors take handles on the function and target, then CacheCallData
 * copies the environment pointer and both registry references out of them. A call reads just those
 * copies while the handles keep them valid, so whatever changes the handles must also refresh or
 * clear the copies.
 */
#include "lua/Callable.h"

#include <cstdio>

namespace tilehost::lua {

namespace {
std::string DescribeFunction(lua_State* L, int index)
{
    lua_Debug ar;
    lua_pushvalue(L, index);
    // The ">" makes lua_getinfo pop the copy pushed above, so the stack ends level.
    if (!lua_getinfo(L, ">S", &ar)) return "function";
    if (ar.what && std::string(ar.what) == "C") return "[C]";
    return std::string(ar.short_src) + ":" + std::to_string(ar.linedefined);
}
} // namespace

CallableBase::CallableBase(lua_State* L, int index, std::string name)
    : m_function(L, index), m_name(name.empty() ? DescribeFunction(L, index) : name)
{
    CacheCallData();
}

CallableBase::CallableBase(ScriptFunction function, ScriptTable target, std::string_view name)
    : CallableBase(std::move(function), std::move(target), CallableName(name))
{
}

CallableBase::CallableBase(ScriptFunction function, ScriptTable target, CallableName name)
    : m_function(std::move(function)), m_target(std::move(target)), m_name(std::move(name))
{
    // A call pushes both from one registry.
    if (m_function.Core() && m_target.Core() && m_target.Core() != m_function.Core())
        throw Error("script callable '" + m_name.Str() +
                    "': its target belongs to another script environment");
    CacheCallData();
}

CallableBase::CallableBase(CallableBase&& other) noexcept
    : m_core(other.m_core), m_functionRef(other.m_functionRef), m_targetRef(other.m_targetRef),
      m_function(std::move(other.m_function)), m_target(std::move(other.m_target)),
      m_name(std::move(other.m_name))
{
    // With m_core left set, the source would still pass IsValid and Begin, using references it no
    // longer keeps alive.
    other.ClearCallData();
}

CallableBase& CallableBase::operator=(CallableBase&& other) noexcept
{
    if (this != &other) {
        m_function = std::move(other.m_function);
        m_target = std::move(other.m_target);
        m_name = std::move(other.m_name);
        m_core = other.m_core;
        m_functionRef = other.m_functionRef;
        m_targetRef = other.m_targetRef;
        other.ClearCallData();
    }
    return *this;
}

void CallableBase::CacheCallData()
{
    if (!m_function.Core()) {
        ClearCallData();
        return;
    }
    m_core = m_function.Core().get();
    m_functionRef = m_function.Ref();
    // LUA_NOREF makes Begin push no target and Leading count 0 extra arguments.
    m_targetRef = m_target.Core() ? m_target.Ref() : LUA_NOREF;
}

void CallableBase::ClearCallData()
{
    m_core = nullptr;
    m_functionRef = LUA_NOREF;
    m_targetRef = LUA_NOREF;
}

void CallableBase::Release()
{
    ClearCallData();
    m_function.Release();
    m_target.Release();
}

CallableKey CallableBase::Key() const
{
    // Compares pointers, not reference numbers: referencing one function twice in the registry
    // gives two numbers.
    return CallableKey{m_function.Core().get(), m_function.Pointer(), m_target.Pointer()};
}

std::string CallableBase::TargetName() const
{
    if (!m_target.IsValid()) return {};
    char text[64];
    std::snprintf(text, sizeof text, "table: %p", m_target.Pointer());
    return text;
}

void CallableBase::ThrowUnusable() const
{
    // Begin comes here for one of three reasons. Testing for null and then for a disposed
    // environment leaves the wrong thread as the last, and a disposed environment gives StaleError
    // whichever thread calls.
    const EnvCore* core = m_core;
    if (core == nullptr) throw StaleError("empty script callable called");
    if (!core->Alive())
        throw StaleError("script callable '" + m_name.Str() + "' belongs to a disposed script environment");
    throw Error("script callable '" + m_name.Str() + "' called off the script environment's thread");
}

void CallableBase::ThrowStackExhausted() const
{
    throw Error("script callable '" + m_name.Str() + "': Lua stack exhausted");
}

void CallableBase::CheckKeptHandler(const Frame& f)
{
    lua_Debug ar;
    // lua_getstack succeeds at level 0 only while some function is running, which means the state
    // is not at its base.
    if (!f.pushedHandler &&
        (lua_getstack(f.L, 0, &ar) || lua_tocfunction(f.L, kKeptHandler) != TracebackHandler))
        throw Error("script call at the base of the main state without the kept error handler");
}

void CallableBase::ThrowResult(const std::exception& e) const
{
    throw TypeError("result of script callable '" + m_name.Str() + "': " + e.what());
}

} // namespace tilehost::lua
