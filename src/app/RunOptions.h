#pragma once
// The flags of `tilehost run` and their usage text.
#include "app/Display.h"
#include "app/RunAudioOptions.h"
#include "app/RunGuard.h"
#include "app/RunPlatformOptions.h"
#include "engine/core/Log.h"
#include "engine/ui/input/ScriptedInput.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tilehost::app {

// The whole usage text: the general flags, then audio, platform, guard and display flags.
std::string RunUsage();

struct RunOptions {
    std::filesystem::path gameDir;
    long long frames = 0; // 0: no limit
    double fps = 60;
    std::optional<double> gcBudgetMs; // --gc-budget: the collector's time after each frame
    std::string persistentDir;
    std::string runtimeDir;
    engine::StdoutLogSink::Level logLevel = engine::StdoutLogSink::Level::Log;
    std::optional<std::string> scriptKey;
    bool keepGoing = false; // run on after script errors (the exit code still reports them)
    bool watch = false;     // reload the scene when a script changes
    bool server = true;     // start the game's development server (--no-server: do not)
    std::optional<engine::ScriptedInput> input; // --input FILE, read while parsing
    std::filesystem::path stepShots;            // --step-shots DIR: where screenshot steps write
    engine::AudioSettings audio;
    RunPlatformSettings platform;
    RunGuardSettings guard;
    DisplayOptions display;
};

// Fills `options`; returns false when the user asked for help. Throws tilehost::Error for
// flags it cannot read.
bool ParseRunArgs(const std::vector<std::string>& args, RunOptions& options);

} // namespace tilehost::app
