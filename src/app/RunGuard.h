#pragma once
// What keeps `tilehost run` in the user's hands whatever the scripts do: a watchdog on each call
// into scripts, a memory budget for them, Ctrl-C and SIGTERM that end a running script and then
// the run, and an error (which fails the run) when the first scene lacks the root every script
// needs.
#include <cstddef>
#include <string>
#include <vector>

namespace tilehost::engine {
class World;
}

namespace tilehost::app {

struct RunGuardSettings {
    double scriptSeconds = 60; // 0: no watchdog
    double luaMemoryMB = 1024; // 0: no budget
};

extern const char* const kRunGuardUsage;

// When args[i] is one of the flags above: applies it (taking its value, advancing i) and returns
// true. Throws tilehost::Error for a missing or bad value.
bool ParseRunGuardOption(const std::vector<std::string>& args, std::size_t& i, RunGuardSettings& settings);

// The limits of every script environment made from now on.
void ApplyRunGuard(const RunGuardSettings& settings);

// While alive, SIGINT and SIGTERM interrupt the running script (with the watchdog on) and ask
// the run to end; the previous handlers come back when it goes.
class InterruptHandlers {
  public:
    InterruptHandlers();
    ~InterruptHandlers();
    InterruptHandlers(const InterruptHandlers&) = delete;
    InterruptHandlers& operator=(const InterruptHandlers&) = delete;

    // The signal that asked the run to end, or 0.
    static int Received();
    // Lets scripts run again (their OnDestroy at teardown, say); a new signal interrupts them.
    static void Rearm();
};

// Logs one error, naming the scene and its file, when the loaded first scene has no root object
// "DOV".
void ReportMissingDOV(const engine::World& world, const std::string& sceneName, const std::string& sceneFile);

} // namespace tilehost::app
