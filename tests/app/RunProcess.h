#pragma once
// Runs the tilehost executable as a user would and collects what it prints. Every wait is
// bounded, so a run that hangs fails its test instead of hanging it.
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

namespace tilehost::app::testing {

struct RunResult {
    std::string output; // stdout and stderr, interleaved as written
    int exitCode = -1;  // -1 when it did not end by itself
    bool timedOut = false;
};

// Runs `args` (args[0] the program) in the folder `cwd` (empty: this one); when `marker`
// appears in the output, sends `signal`. Kills the process and reports timedOut when it has not
// ended within `limit`.
RunResult RunProgram(const std::vector<std::string>& args, const std::string& marker = {},
                     int signal = SIGINT, std::chrono::seconds limit = std::chrono::seconds(60),
                     const std::string& cwd = {});

} // namespace tilehost::app::testing
