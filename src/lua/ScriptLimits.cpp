#include "lua/ScriptLimits.h"

#include "lua/EnvCore.h"

#include <cstdio>
#include <cstdlib>

namespace tilehost::lua {

namespace {

// Instructions between two looks at the clock: rare enough to cost nothing next to the
// per-instruction test that any hook brings, frequent enough to stop a loop within microseconds.
constexpr int kHookInstructions = 10000;

void WatchdogHook(lua_State* L, lua_Debug*);

// Once a call is over its budget, every instruction raises again, so that a script that catches
// the error (a pcall in a loop) cannot carry on past it.
[[noreturn]] void Refuse(lua_State* L, const char* message)
{
    lua_sethook(L, WatchdogHook, LUA_MASKCOUNT, 1);
    luaL_error(L, "%s", message);
    std::abort(); // luaL_error does not return
}

void WatchdogHook(lua_State* L, lua_Debug*)
{
    if (ScriptLimits::Interrupted()) Refuse(L, "script interrupted");
    Watchdog& dog = CoreOf(L).watchdog;
    const auto now = std::chrono::steady_clock::now();
    if (dog.seenSerial != dog.callSerial) {
        // A new call: measured from here, at the usual pace.
        dog.seenSerial = dog.callSerial;
        dog.seenAt = now;
        lua_sethook(L, WatchdogHook, LUA_MASKCOUNT, kHookInstructions);
        return;
    }
    if (std::chrono::duration<double>(now - dog.seenAt).count() > dog.budgetSeconds) {
        char message[64];
        std::snprintf(message, sizeof message, "script ran longer than %g s", dog.budgetSeconds);
        Refuse(L, message);
    }
}

} // namespace

ScriptLimits& ScriptLimits::Defaults()
{
    static ScriptLimits limits;
    return limits;
}

void* MemoryBudget::Allocate(void* budget, void* block, std::size_t oldSize, std::size_t newSize)
{
    auto& account = *static_cast<MemoryBudget*>(budget);
    // Without a block, oldSize tells the kind of object, not a size.
    const std::size_t held = block != nullptr ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        account.used -= held;
        return nullptr;
    }
    // Shrinking never fails (Lua relies on it); growing past the budget does.
    if (newSize > held && newSize - held > account.limit - account.used) return nullptr;
    void* moved = std::realloc(block, newSize);
    if (moved != nullptr) account.used = account.used - held + newSize;
    return moved;
}

void Watchdog::Install(lua_State* L)
{
    if (budgetSeconds > 0) lua_sethook(L, WatchdogHook, LUA_MASKCOUNT, kHookInstructions);
}

} // namespace tilehost::lua
