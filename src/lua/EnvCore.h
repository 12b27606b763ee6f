#pragma once
// The part of a script environment that outlives it: references and callables keep it, so that
// after the environment is disposed they find a null state instead of freed memory.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <lua.hpp>

#include "lua/EngineIdentities.h"
#include "lua/ScriptLimits.h"

namespace tilehost::lua {

class Registry;

namespace detail {
// Its address names the running thread: unique among live threads, and cheaper to read than a
// thread id.
inline constinit thread_local char t_threadToken = 0;
} // namespace detail

class EnvCore : public std::enable_shared_from_this<EnvCore> {
  public:
    explicit EnvCore(lua_State* state);

    // Null once the environment is disposed (or while it is being closed).
    lua_State* State() const { return m_state.load(std::memory_order_relaxed); }
    // The thread host→script calls run on: the one that called into the host (a coroutine, say),
    // else the main thread. Null once disposed.
    lua_State* CallState() const { return m_running && Alive() ? m_running : State(); }
    bool Alive() const { return State() != nullptr; }

    // Releases one registry reference: at once on the environment's thread, otherwise at the
    // next Tick. Does nothing after dispose.
    void Release(int ref);

    bool OnOwnThread() const { return &detail::t_threadToken == m_threadToken; }

    // True while nothing of ours runs on the state: no host→script call (callDepth) and no
    // script→host call (Running). The main state is then at its base frame, where index 1 is the
    // first slot of its stack. Host code is reached from scripts only through Guard, which marks.
    bool AtBase() const { return m_running == nullptr && callDepth == 0; }
    // For a forced dispose: calls still on the C++ stack find the state gone.
    void ForgetCalls()
    {
        callDepth = 0;
        m_running = nullptr;
    }

    // Drops the references queued by other threads; main thread only.
    void ReleasePending();

    // The references that handles of the same value share (ScriptRef's shared form), by the
    // value's address; each entry lives while a handle holds it. Environment's thread only,
    // except ForgetShared, which does nothing elsewhere (a lookup then finds the entry expired).
    std::shared_ptr<void> FindShared(const void* pointer) const;
    void RememberShared(const void* pointer, const std::shared_ptr<void>& slot);
    void ForgetShared(const void* pointer);

    // Called by the environment just before it closes the state.
    void Detach() { m_state.store(nullptr, std::memory_order_relaxed); }

    // Registrations of this environment, for conversions that need a class by C++ type.
    Registry* registry = nullptr;
    // Host→script calls in progress; disposing in the middle of one is refused.
    int callDepth = 0;
    // Unique for the process (never reused), for caches keyed by environment.
    const std::uint64_t serial;
    // Registry reference of the weak table of host objects' Lua values (0 until first use):
    // engine objects at their places in `identities`, other host objects by address.
    int identityTable = 0;
    // Where each engine object's value sits in that table; forgets those destroyed a slice at a time.
    EngineIdentities identities;
    // Measures each outermost entry into scripts against the time budget.
    Watchdog watchdog;
    // Called as the host enters a script (a call or a task's resumption).
    void EnteringScript()
    {
        if (callDepth == 0) ++watchdog.callSerial;
    }

    // Marks the thread of a script→host call for the duration of the call.
    class Running {
      public:
        explicit Running(lua_State* L) : m_core(CoreOfState(L)), m_previous(m_core.m_running)
        {
            m_core.m_running = L;
        }
        ~Running() { m_core.m_running = m_previous; }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

      private:
        EnvCore& m_core;
        lua_State* m_previous;
    };

  private:
    static EnvCore& CoreOfState(lua_State* L);
    lua_State* m_running = nullptr;
    // Atomic because holders on other threads test it before queueing a release.
    std::atomic<lua_State*> m_state;
    const char* m_threadToken;
    std::mutex m_mutex;
    std::vector<int> m_pending;
    std::unordered_map<const void*, std::weak_ptr<void>> m_shared;
};

// The core of the environment that owns a state (kept in the state's extra space).
inline EnvCore& CoreOf(lua_State* L)
{
    EnvCore* core = nullptr;
    std::memcpy(&core, lua_getextraspace(L), sizeof core);
    return *core;
}

inline EnvCore& EnvCore::CoreOfState(lua_State* L)
{
    return CoreOf(L);
}

} // namespace tilehost::lua
