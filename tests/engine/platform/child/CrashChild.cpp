// platform_crash_child MODE FOLDER: arms the crash reporter with FOLDER and crashes by MODE
// (null-write, abort, terminate). Exit code 2 when it did not crash.
#include "engine/platform/CrashReporter.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

int* volatile g_nowhere = nullptr;

// The sanitizers would stop the write before the fault; the signal is what is tested.
[[gnu::noinline, gnu::no_sanitize_undefined, gnu::no_sanitize_address]] void CrashByNullWrite()
{
    *g_nowhere = 1;
}

[[gnu::noinline]] void CrashByAbort()
{
    std::abort();
}

[[gnu::noinline]] void CrashByUncaughtThrow()
{
    throw std::runtime_error("nobody catches this");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    auto& reporter = tilehost::engine::CrashReporter::Instance();
    reporter.Open(argv[2]);
    reporter.SetDefaults({"test-channel", "1.2.3", "user-7", 0});
    reporter.Init("crash-test-app");
    const std::string mode = argv[1];
    if (mode == "null-write") CrashByNullWrite();
    if (mode == "abort") CrashByAbort();
    if (mode == "terminate") CrashByUncaughtThrow();
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
