/*
 * Sets the script limits and turns SIGINT and SIGTERM into a request to end. The handler records
 * the signal and interrupts the scripts; the run polls Received. Rearm clears only the script
 * interrupt, so Received still reports the signal afterwards. The signal and the saved handlers
 * are globals, so two InterruptHandlers must not be alive at once.
 */
#include "app/RunGuard.h"

#include "app/FlagValues.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "lua/ScriptLimits.h"

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace tilehost::app {

namespace {

std::atomic<int> g_signal{0};
// A signal handler may only use atomics that are lock-free; one with a lock could wait forever on
// the thread it interrupted.
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnInterrupt(int signal)
{
    g_signal.store(signal, std::memory_order_relaxed);
    lua::ScriptLimits::Interrupt();
}

struct sigaction g_previousInt {
}, g_previousTerm{};

} // namespace

const char* const kRunGuardUsage =
    R"(  --script-timeout S  end any one call into the scripts that runs longer than S seconds with
                      the error "script ran longer than S s" (default 60; 0 turns the watchdog
                      off, and with it Ctrl-C's hold on a script that never returns)
  --lua-memory MB     the most memory the scripts may hold; past it they get Lua's
                      "not enough memory" error (default 1024; 0: no limit)
)";

bool ParseRunGuardOption(const std::vector<std::string>& args, std::size_t& i, RunGuardSettings& settings)
{
    const std::string& arg = args[i];
    // Other flags are turned down before the index moves, so the caller can offer them elsewhere.
    if (arg != "--script-timeout" && arg != "--lua-memory") return false;
    if (i + 1 >= args.size()) throw Error(arg + " needs a value");
    const double value = ParseNumber(arg, args[++i], 0);
    (arg == "--script-timeout" ? settings.scriptSeconds : settings.luaMemoryMB) = value;
    return true;
}

void ApplyRunGuard(const RunGuardSettings& settings)
{
    auto& limits = lua::ScriptLimits::Defaults();
    limits.callSeconds = settings.scriptSeconds;
    // Fractions work, since the product is cut to whole bytes last: 0.5 MB gives 524288.
    limits.memoryBytes = static_cast<std::size_t>(settings.luaMemoryMB * 1024 * 1024);
}

InterruptHandlers::InterruptHandlers()
{
    // Old state is cleared before the handlers go in; clearing it afterwards could lose a signal
    // that had just arrived.
    Rearm();
    g_signal = 0;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &g_previousInt);
    sigaction(SIGTERM, &action, &g_previousTerm);
}

InterruptHandlers::~InterruptHandlers()
{
    // The old handlers return first, so that OnInterrupt cannot set the interrupt again after it
    // is cleared.
    sigaction(SIGINT, &g_previousInt, nullptr);
    sigaction(SIGTERM, &g_previousTerm, nullptr);
    Rearm();
}

int InterruptHandlers::Received()
{
    return g_signal.load(std::memory_order_relaxed);
}

void InterruptHandlers::Rearm()
{
    lua::ScriptLimits::ClearInterrupt();
}

void ReportMissingDOV(const engine::World& world, const std::string& sceneName, const std::string& sceneFile)
{
    // Only root objects are looked at, so a "DOV" nested under another object does not count.
    for (const engine::GameObject* root : world.RootObjects())
        if (root->Name() == "DOV") return;
    engine::LogError(sceneFile + ": the first scene '" + sceneName +
                     "' has no root object \"DOV\": script components and the host's managers live "
                     "under it, so scripts will not start");
}

} // namespace tilehost::app
