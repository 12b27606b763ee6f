#pragma once
// The platform flags of `tilehost run`: the Java class path, native messages for the first
// frame, and the crash reporter under the persistent folder.
#include "engine/platform/NativeMessages.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace tilehost::app {

struct RunPlatformSettings {
    std::string javaClassPath;
    std::vector<engine::NativeMessage> nativeMessages;
};

extern const char* const kRunPlatformUsage;

// When args[i] is a platform flag: applies it (taking its value, advancing i) and returns true.
// Throws tilehost::Error for a flag without its value or with a value it does not take.
bool ParseRunPlatformOption(const std::vector<std::string>& args, std::size_t& i,
                            RunPlatformSettings& settings);

// Before the scene loads (and before any Java VM starts, so that the VM hands native crashes on
// to the crash reporter): the class path, the crash reporter in <persistent>/crashes with the
// reports an earlier run left listed in the log, and the native messages, delivered at frame 1.
void StartRunPlatform(const RunPlatformSettings& settings, const std::filesystem::path& persistentDir);
// After the run: the crash reporter lets go of its handlers.
void StopRunPlatform();

} // namespace tilehost::app
