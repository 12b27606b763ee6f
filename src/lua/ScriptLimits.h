#pragma once
// Bounds that keep a hostile or broken script from taking the host down with it.
//
// - Memory: every allocation of an environment is counted against a budget; past it, Lua raises
//   its own "not enough memory" error in the script (after a full collection), and the host
//   carries on.
// - Time: a watchdog (a Lua count hook) ends a host→script call, or a task's resumption, that has
//   run longer than a budget with the error "script ran longer than N s", which the caller reports
//   as any script error. The hook makes the interpreter test every instruction, so it is only
//   installed when a budget is set.
// - Interruption: Interrupt() (safe from a signal handler) makes the watchdog end whatever script
//   is running, with "script interrupted", until ClearInterrupt().
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include <lua.hpp>

namespace tilehost::lua {

struct ScriptLimits {
    std::size_t memoryBytes = std::size_t{1024} * 1024 * 1024; // 0: no budget
    double callSeconds = 0;                                    // 0: no watchdog

    // What new environments get; `tilehost run` sets it from its options.
    static ScriptLimits& Defaults();

    static void Interrupt() { s_interrupted.store(true, std::memory_order_relaxed); }
    static void ClearInterrupt() { s_interrupted.store(false, std::memory_order_relaxed); }
    static bool Interrupted() { return s_interrupted.load(std::memory_order_relaxed); }

  private:
    static inline std::atomic<bool> s_interrupted{false};
    static_assert(std::atomic<bool>::is_always_lock_free);
};

// The allocator's account; it must outlive the state it serves.
struct MemoryBudget {
    std::size_t used = 0;
    std::size_t limit = 0; // SIZE_MAX when there is no budget

    static void* Allocate(void* budget, void* block, std::size_t oldSize, std::size_t newSize);
};

// The watchdog's account of the call in progress, kept with the environment's core.
struct Watchdog {
    double budgetSeconds = 0;
    // Counts outermost entries into scripts (EnvCore::EnterScript); the hook notes when it first
    // sees a new value and measures the call from there.
    std::uint64_t callSerial = 0;
    std::uint64_t seenSerial = ~std::uint64_t{0};
    std::chrono::steady_clock::time_point seenAt;

    // Installs the hook on `L` (threads made from it inherit it) when there is a budget.
    void Install(lua_State* L);
};

} // namespace tilehost::lua
