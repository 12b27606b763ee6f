#include "lua/Callable.h"

#include <cstdio>

namespace tilehost::lua {

namespace {
std::string DescribeFunction(lua_State* L, int index)
{
    lua_Debug ar;
    lua_pushvalue(L, index);
    if (!lua_getinfo(L, ">S", &ar)) return "function";
    if (ar.what && std::string(ar.what) == "C") return "[C]";
    return std::string(ar.short_src) + ":" + std::to_string(ar.linedefined);
}
} // namespace

CallableBase::CallableBase(lua_State* L, int index, std::string name)
    : m_function(L, index), m_name(name.empty() ? DescribeFunction(L, index) : std::move(name))
{
}

CallableBase::CallableBase(ScriptFunction function, ScriptTable target, std::string name)
    : m_function(std::move(function)), m_target(std::move(target)), m_name(std::move(name))
{
}

void CallableBase::Release()
{
    m_function.Release();
    m_target.Release();
}

CallableKey CallableBase::Key() const
{
    return CallableKey{m_function.Core().get(), m_function.Pointer(), m_target.Pointer()};
}

std::string CallableBase::TargetName() const
{
    if (!m_target.IsValid()) return {};
    char text[64];
    std::snprintf(text, sizeof text, "table: %p", m_target.Pointer());
    return text;
}

std::pair<lua_State*, int> CallableBase::Begin(int nargs) const
{
    lua_State* L = m_function.Core() ? m_function.Core()->CallState() : nullptr;
    if (L == nullptr) {
        if (m_function.Core())
            throw StaleError("script callable '" + m_name + "' belongs to a disposed script environment");
        throw StaleError("empty script callable called");
    }
    // Lua is single-threaded: a call from another thread would corrupt the state.
    if (!m_function.Core()->OnOwnThread())
        throw Error("script callable '" + m_name + "' called off the script environment's thread");
    if (!lua_checkstack(L, nargs + 4)) throw Error("script callable '" + m_name + "': Lua stack exhausted");
    PushTraceback(L);
    int handler = lua_gettop(L);
    // Both references belong to this live environment, checked above.
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_function.Ref());
    if (m_target.Core()) lua_rawgeti(L, LUA_REGISTRYINDEX, m_target.Ref());
    return {L, handler};
}

void CallableBase::ThrowResult(const std::exception& e) const
{
    throw TypeError("result of script callable '" + m_name + "': " + e.what());
}

} // namespace tilehost::lua
