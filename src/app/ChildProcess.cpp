/*
 * Starts programs from argument vectors and collects their exit statuses. RunToEnd spawns and
 * blocks, while ChildProcess keeps the pid and the write end of a pipe that feeds the program's
 * standard input. A pid of -1 means there is nothing left to signal or wait for, and both Running
 * and Stop set it once the program has been reaped.
 */
#include "app/ChildProcess.h"

#include "engine/core/Error.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace tilehost::app {

namespace {
// The pointers borrow from args, which must outlive the result; the closing null ends the list for
// the spawn call.
std::vector<char*> ArgumentVector(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

pid_t Spawn(const std::vector<std::string>& args, const posix_spawn_file_actions_t* actions)
{
    if (args.empty()) throw Error("no program to start");
    pid_t pid = -1;
    // posix_spawnp returns the error number itself, so the message uses that and not errno.
    const int failed =
        posix_spawnp(&pid, args[0].c_str(), actions, nullptr, ArgumentVector(args).data(), environ);
    if (failed != 0) throw Error("cannot start " + args[0] + ": " + std::strerror(failed));
    return pid;
}

int Wait(pid_t pid)
{
    int status = 0;
    // A signal handled in this process can interrupt the wait, which then starts over. Any other
    // failure gives 128.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return 128;
    // Signal 9 becomes 137, which DescribeStatus turns back into "killed by signal 9".
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
} // namespace

int RunToEnd(const std::vector<std::string>& args)
{
    return Wait(Spawn(args, nullptr));
}

std::string DescribeStatus(int status)
{
    if (status > 128) return "killed by signal " + std::to_string(status - 128);
    return "exit status " + std::to_string(status);
}

ChildProcess::ChildProcess(const std::vector<std::string>& args, const std::filesystem::path& log)
{
    int input[2];
    // Close-on-exec keeps the write end out of the program; holding a copy itself, it would never
    // see its input end. The copy made on standard input below does not carry the flag.
    if (pipe2(input, O_CLOEXEC) != 0) throw Error(std::string("cannot make a pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Has to follow the open above, so that errors go to the log as well.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    try {
        m_pid = Spawn(args, &actions);
    } catch (...) {
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        close(input[1]);
        throw;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    m_input = input[1];
}

ChildProcess::~ChildProcess()
{
    Stop();
}

bool ChildProcess::Running()
{
    if (m_pid < 0) return false;
    int status = 0;
    // Zero means still running. Otherwise the program has been reaped, and its pid must be
    // forgotten because the system may give it to another process.
    if (waitpid(m_pid, &status, WNOHANG) == 0) return true;
    m_pid = -1;
    return false;
}

void ChildProcess::Stop()
{
    // Closing the pipe first lets a program that reads its input see the end of it before the
    // signal arrives.
    if (m_input >= 0) close(m_input);
    m_input = -1;
    if (m_pid < 0) return;
    kill(m_pid, SIGTERM);
    Wait(m_pid);
    m_pid = -1;
}

} // namespace tilehost::app
