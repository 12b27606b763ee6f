#pragma once
// Programs `tilehost` starts for a game: its asset step while packaging, its development server
// for a run. Always an argument vector, never a shell.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tilehost::app {

// Runs `args` (args[0] looked up on PATH) with this process's output and waits for it; returns
// its exit status, or 128 + the signal that ended it. Throws tilehost::Error when it cannot start.
int RunToEnd(const std::vector<std::string>& args);

// "exit status 3", "killed by signal 9": what RunToEnd's result means.
std::string DescribeStatus(int status);

// A program started with its output written to a log file, ended (SIGTERM) and waited for when
// this goes. Its standard input is a pipe that closes when this process ends, however it ends,
// so a program that stops at the end of its input never outlives it.
class ChildProcess {
  public:
    ChildProcess(const std::vector<std::string>& args, const std::filesystem::path& log);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Whether it is still running.
    bool Running();
    // Ends it (SIGTERM) and waits; nothing when it has already ended.
    void Stop();

  private:
    pid_t m_pid = -1;
    int m_input = -1; // the write end of the program's standard input
};

} // namespace tilehost::app
