/*
 * Frees Lua registry references and finds shared handles by address. A reference released off the
 * environment's thread waits in a mutex-guarded queue until ReleasePending, which must run on that
 * thread, unrefs it. The handle map holds weak pointers, so it keeps no value alive.
 */
#include "lua/EnvCore.h"

#include <lua.hpp>

#include <atomic>
#include <cstring>

namespace tilehost::lua {

namespace {
// Incremented before use, so the first environment gets 1.
std::atomic<std::uint64_t> g_serial{0};
}

EnvCore::EnvCore(lua_State* state) : serial(++g_serial), m_state(state), m_threadToken(&detail::t_threadToken)
{
}

void EnvCore::Release(int ref)
{
    lua_State* L = State();
    if (ref == LUA_NOREF || ref == LUA_REFNIL || L == nullptr) return;
    if (OnOwnThread()) {
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
        return;
    }
    std::lock_guard lock(m_mutex);
    m_pending.push_back(ref);
}

void EnvCore::ReleasePending()
{
    // Swapping keeps the lock out of the Lua calls; with the state gone, the batch is discarded.
    std::vector<int> pending;
    {
        std::lock_guard lock(m_mutex);
        pending.swap(m_pending);
    }
    lua_State* L = State();
    if (L == nullptr) return;
    for (int ref : pending)
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

std::shared_ptr<void> EnvCore::FindShared(const void* pointer) const
{
    auto it = m_shared.find(pointer);
    return it == m_shared.end() ? nullptr : it->second.lock();
}

void EnvCore::RememberShared(const void* pointer, const std::shared_ptr<void>& slot)
{
    m_shared.insert_or_assign(pointer, slot);
}

void EnvCore::ForgetShared(const void* pointer)
{
    // An expired entry left here still reads as null in FindShared, and RememberShared overwrites
    // it.
    if (!OnOwnThread()) return;
    auto it = m_shared.find(pointer);
    // Only an expired entry: a newer handle of a value at the same address may have replaced it.
    if (it != m_shared.end() && it->second.expired()) m_shared.erase(it);
}

} // namespace tilehost::lua
