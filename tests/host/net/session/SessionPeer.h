#pragma once
// tests/host/net/session/session_peer.py in a child process: a game server written from the
// protocol description. It prints one line per thing the client did; stopped on destruction.
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace tilehost::host::test {

class SessionPeer {
  public:
    SessionPeer();
    ~SessionPeer();
    SessionPeer(const SessionPeer&) = delete;
    SessionPeer& operator=(const SessionPeer&) = delete;

    // The address for QuinceClient::InitClient with port -1, carrying the session's set-up.
    std::string Address(const std::string& query = {}) const;
    std::uint16_t Port() const { return m_port; }
    // The next line the peer prints; empty when it prints none for a long while (a hang guard).
    std::string ReadLine();
    // Reads lines until one starts with `prefix` and returns it; the lines before it go to
    // `skipped` when given.
    std::string ReadUntil(const std::string& prefix, std::string* skipped = nullptr);

  private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_pending;
    std::uint16_t m_port = 0;
};

} // namespace tilehost::host::test
