#pragma once
// http_server.py run as a child process on a free loopback port; stopped with the object.
#include <string>
#include <sys/types.h>
#include <vector>

namespace tilehost::test {

class LocalServer {
  public:
    // Extra arguments go to the script (--cert FILE --key FILE for https).
    explicit LocalServer(const std::vector<std::string>& arguments = {});
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    int Port() const { return m_port; }

  private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_port = 0;
};

// A loopback socket that accepts connections into its backlog and never answers.
class SilentListener {
  public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int Port() const { return m_port; }

  private:
    int m_port = 0; // before m_socket, which sets it
    int m_socket = -1;
};

// A loopback port that refuses connections: bound, but not listening.
class ClosedPort {
  public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    int Port() const { return m_port; }

  private:
    int m_port = 0; // before m_socket, which sets it
    int m_socket = -1;
};

} // namespace tilehost::test
