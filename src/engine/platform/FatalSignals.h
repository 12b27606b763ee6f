#pragma once
// The crash path: fatal signals (SEGV, ABRT, BUS, FPE, ILL) and std::terminate write a raw crash
// dump (the signal, the faulting address, raw frame addresses and the process's module map) into
// a file opened in advance, rename it to "crash-<time>-<pid>.dump" and let the process die of the
// signal as it would have. The handler uses only async-signal-safe calls (no allocation, no
// locks, no stdio); the addresses are turned into names at the next start (CrashDump.h), where
// any call is allowed.
//
// A handler that someone else installed before (a Java VM, a sanitizer) keeps its signal: the
// Java VM needs SIGSEGV for its own null checks and reports native crashes itself. Arm before the
// Java VM starts, and the VM hands on the faults that are not its own.
#include <filesystem>
#include <string_view>

namespace tilehost::engine {

class FatalSignals {
  public:
    static constexpr const char* kDumpExtension = ".dump";
    static constexpr const char* kPendingPrefix = ".pending-";

    // Opens `folder`/.pending-<pid>.dump (creating the folder) and installs the handlers; again
    // with another folder moves there. Throws tilehost::Error when the file cannot be made.
    static void Arm(const std::filesystem::path& folder);
    // Restores the earlier handlers and removes the unused pending file.
    static void Disarm();
    static bool IsArmed();

    // Lines ("app demo\nuser 42\n") written into every dump after the signal lines. Copied at
    // once into one of two fixed buffers, so a crash during an update reads a whole version.
    // Longer text is cut at 4 KiB.
    static void SetHeader(std::string_view lines);
};

} // namespace tilehost::engine
