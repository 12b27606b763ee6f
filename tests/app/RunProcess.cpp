/*
 * Starts a program with stdout and stderr joined in one pipe and reads that pipe until it closes
 * or the time limit passes, sending a signal once if a given text shows up. The child is reaped on
 * both ways out of the loop, and an exit code is recorded only for a normal exit within the limit.
 */
#include "RunProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tilehost::app::testing {

RunResult RunProgram(const std::vector<std::string>& args, const std::string& marker, int signal,
                     std::chrono::seconds limit, const std::string& cwd)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent's own write end has to go, or read would never report the end of the output.
    close(pipeFds[1]);
    RunResult result;
    bool signalled = marker.empty();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            kill(child, SIGKILL);
            break;
        }
        pollfd fd{pipeFds[0], POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0) break; // every writer closed: the program ended
        result.output.append(buffer, static_cast<std::size_t>(got));
        // The search covers all output so far, not just the last read, so a marker split between
        // two reads is still found.
        if (!signalled && result.output.find(marker) != std::string::npos) {
            kill(child, signal);
            signalled = true;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!result.timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

} // namespace tilehost::app::testing
