#pragma once
// A private X server for window tests: Xvfb started on a free display number (it picks one and
// tells us through -displayfd), DISPLAY pointed at it, stopped at the end. Available() is false,
// with the reason in Why(), when Xvfb is not installed or does not start.
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tilehost::test {

class XvfbDisplay {
  public:
    XvfbDisplay()
    {
        if (access("/usr/bin/Xvfb", X_OK) != 0) {
            m_why = "Xvfb is not installed (Debian package xvfb); window tests skipped";
            return;
        }
        int fds[2];
        if (pipe(fds) != 0) {
            m_why = "pipe failed";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char arg0[] = "Xvfb", arg1[] = "-displayfd", arg2[] = "3", arg3[] = "-screen", arg4[] = "0",
             arg5[] = "1280x1024x24", arg6[] = "-nolisten", arg7[] = "tcp";
        char* argv[] = {arg0, arg1, arg2, arg3, arg4, arg5, arg6, arg7, nullptr};
        const int spawned = posix_spawn(&m_pid, "/usr/bin/Xvfb", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            close(fds[0]);
            m_pid = 0;
            m_why = "Xvfb did not start";
            return;
        }
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c; // ends when Xvfb is ready
        close(fds[0]);
        if (number.empty()) {
            m_why = "Xvfb started but gave no display number";
            return;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        m_available = true;
    }
    ~XvfbDisplay()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool Available() const { return m_available; }
    const std::string& Why() const { return m_why; }

  private:
    pid_t m_pid = 0;
    bool m_available = false;
    std::string m_why;
};

} // namespace tilehost::test
