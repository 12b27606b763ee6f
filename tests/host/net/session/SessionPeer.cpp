/*
 * Starts the Python game server as a child process and turns its output into lines for the tests.
 * The constructor forks with the child's stdout on a pipe and blocks until the child reports "PORT
 * n", the port that Address then uses. ReadLine cuts lines from `m_pending`, which keeps bytes
 * read past a newline for the next call, and ReadUntil filters on top of it.
 */
#include "SessionPeer.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace tilehost::host::test {

namespace {
constexpr int kHangGuardMs = 30000;
}

SessionPeer::SessionPeer()
{
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const std::string script = std::string(TILEHOST_SOURCE_DIR) + "/tests/host/net/session/session_peer.py";
    m_pid = fork();
    if (m_pid == 0) {
        // The peer goes with the test, even when the test is killed or crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execl(TILEHOST_PYTHON, TILEHOST_PYTHON, script.c_str(), static_cast<char*>(nullptr));
        // Leaves at once if exec fails, so the forked copy does not go on running the tests.
        _exit(127);
    }
    // If the parent kept this write end open, read would not report end of file when the child
    // exits.
    close(fds[1]);
    m_out = fds[0];
    const std::string line = ReadLine();
    if (line.rfind("PORT ", 0) != 0)
        throw std::runtime_error("session_peer.py did not start: \"" + line + "\"");
    m_port = static_cast<std::uint16_t>(std::stoi(line.substr(5)));
}

SessionPeer::~SessionPeer()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0) close(m_out);
}

std::string SessionPeer::Address(const std::string& query) const
{
    return "127.0.0.1:" + std::to_string(m_port) + "/" + (query.empty() ? "" : "?" + query);
}

std::string SessionPeer::ReadLine()
{
    for (;;) {
        const auto newline = m_pending.find('\n');
        if (newline != std::string::npos) {
            std::string line = m_pending.substr(0, newline);
            m_pending.erase(0, newline + 1);
            return line;
        }
        pollfd p{m_out, POLLIN, 0};
        // Timeout, poll error and, below, end of file all give an empty string, which ReadUntil
        // takes as its signal to stop.
        if (poll(&p, 1, kHangGuardMs) <= 0) return {};
        char buffer[512];
        const auto n = read(m_out, buffer, sizeof buffer);
        if (n <= 0) return {};
        m_pending.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string SessionPeer::ReadUntil(const std::string& prefix, std::string* skipped)
{
    for (;;) {
        std::string line = ReadLine();
        if (line.empty() || line.rfind(prefix, 0) == 0) return line;
        if (skipped) *skipped += line + "\n";
    }
}

} // namespace tilehost::host::test
