#pragma once
// Peers and fixtures for the WebSocket tests: an event recorder, the Python peer process, a
// listener that never answers, and a throwaway certificate authority.
#include "engine/websocket/WebSocketServer.h"
#include "engine/websocket/WebSocketTypes.h"

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tilehost::engine::test {

// Guards every wait against a hang; never a measure of speed.
bool WaitUntil(std::mutex& mutex, std::condition_variable& cv, const std::function<bool()>& done);

struct Event {
    enum class Kind { Open, Text, Binary, Close, Error } kind = Kind::Open;
    std::string text; // text message, close reason or error message
    std::vector<std::uint8_t> bytes;
    std::uint16_t code = 0;
    WebSocketErrorInfo error;

    static Event Make(Kind kind, std::string text = {}, std::vector<std::uint8_t> bytes = {},
                      std::uint16_t code = 0)
    {
        Event e;
        e.kind = kind;
        e.text = std::move(text);
        e.bytes = std::move(bytes);
        e.code = code;
        return e;
    }
};

// Records a client connection's events.
class ClientRecorder : public IWebSocketHandler {
  public:
    void OnOpen() override { Add(Event::Make(Event::Kind::Open)); }
    void OnText(std::string text) override { Add(Event::Make(Event::Kind::Text, std::move(text))); }
    void OnBinary(std::vector<std::uint8_t> data) override
    {
        Add(Event::Make(Event::Kind::Binary, {}, std::move(data)));
    }
    void OnClose(std::uint16_t code, std::string reason) override
    {
        Add(Event::Make(Event::Kind::Close, std::move(reason), {}, code));
    }
    void OnError(const WebSocketErrorInfo& error) override
    {
        auto event = Event::Make(Event::Kind::Error, error.message);
        event.error = error;
        Add(std::move(event));
    }

    // Waits until `count` events have arrived; false if they never do.
    bool WaitForCount(std::size_t count);
    bool WaitFor(const std::function<bool(const std::vector<Event>&)>& done);
    // Waits for a Close or Error event and returns it.
    Event WaitForEnd();
    std::vector<Event> Events();
    bool Ended();

  private:
    void Add(Event event);
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Event> m_events;
};

// Records server events; with `echo`, sends every message back to its client.
class ServerRecorder : public IWebSocketServerHandler {
  public:
    struct Entry {
        WebSocketClientId client;
        Event event;
    };

    std::atomic<WebSocketServer*> echoThrough{nullptr};

    void OnConnect(WebSocketClientId client, std::string target) override;
    void OnText(WebSocketClientId client, std::string text) override;
    void OnBinary(WebSocketClientId client, std::vector<std::uint8_t> data) override;
    void OnPing(WebSocketClientId client) override;
    void OnClose(WebSocketClientId client, std::uint16_t code, std::string reason) override;
    void OnError(WebSocketClientId client, std::string message) override;

    bool WaitFor(const std::function<bool(const std::vector<Entry>&)>& done);
    std::vector<Entry> Entries();
    bool WaitForPings(int count);

  private:
    void Add(Entry entry);
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Entry> m_entries;
    int m_pings = 0;
};

// tests/engine/websocket/peer.py in a child process, stopped on destruction.
class PythonPeer {
  public:
    explicit PythonPeer(const std::string& mode);
    ~PythonPeer();
    PythonPeer(const PythonPeer&) = delete;
    PythonPeer& operator=(const PythonPeer&) = delete;

    std::uint16_t Port() const { return m_port; }
    // The next line the peer prints; empty if it prints none.
    std::string ReadLine();

  private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_pending;
    std::uint16_t m_port = 0;
};

// A loopback TCP listener that accepts connections (through the kernel's backlog) but never
// reads or answers.
class SilentListener {
  public:
    SilentListener();
    ~SilentListener();
    std::uint16_t Port() const { return m_port; }

  private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

// A test CA, made with the openssl command, and server certificates it signed.
class TestCertificates {
  public:
    static const TestCertificates& Get(); // made once per test run
    std::string caFile;
    std::string localhostCert, localhostKey; // subjectAltName DNS:localhost
    std::string otherCert, otherKey;         // subjectAltName DNS:other.invalid
    std::string foreignCaFile;               // a CA that signed none of them

    ~TestCertificates();

  private:
    TestCertificates();
    std::string m_dir;
};

// Count of this process's open file descriptors.
int OpenDescriptors();

} // namespace tilehost::engine::test
