#pragma once
// Queues a WebSocket server's events, raised on its I/O thread, for the thread that polls the
// development server.
#include "engine/websocket/WebSocketServer.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tilehost::host {

struct DevServerEvent {
    enum class Kind { Connect, Binary, Text, Ended } kind = Kind::Connect;
    engine::WebSocketClientId client = 0;
    std::vector<std::uint8_t> data;
    std::string text; // the target, a text message, or how the connection ended
};

// Each client may have at most `maxBytesPerClient` of messages waiting here: past that, its
// reads stop (TCP then holds it back, nothing is lost) until the poller has taken its messages,
// so one flooding client can neither fill the memory nor bury the other clients' events.
class DevServerInbox : public engine::IWebSocketServerHandler {
  public:
    explicit DevServerInbox(std::size_t maxBytesPerClient = 1024 * 1024)
        : m_maxBytesPerClient(maxBytesPerClient)
    {
    }

    void OnConnect(engine::WebSocketClientId client, std::string target) override;
    void OnText(engine::WebSocketClientId client, std::string text) override;
    void OnBinary(engine::WebSocketClientId client, std::vector<std::uint8_t> data) override;
    void OnClose(engine::WebSocketClientId client, std::uint16_t code, std::string reason) override;
    void OnError(engine::WebSocketClientId client, std::string message) override;

    bool WantsMore(engine::WebSocketClientId client) override;

    // Everything queued so far, oldest first; `heldBack` receives the clients whose reading
    // stopped for a full inbox, to be resumed now that it is empty.
    std::deque<DevServerEvent> Take(std::vector<engine::WebSocketClientId>& heldBack);
    // The most bytes one client ever had waiting (for tests and diagnostics).
    std::size_t MostQueuedBytes();
    // Blocks until an event is queued or `timeout` has passed.
    void Wait(std::chrono::milliseconds timeout);

  private:
    void Add(DevServerEvent event);

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<DevServerEvent> m_events;
    const std::size_t m_maxBytesPerClient;
    std::unordered_map<engine::WebSocketClientId, std::size_t> m_bytes; // waiting, per client
    std::unordered_set<engine::WebSocketClientId> m_heldBack;
    std::size_t m_mostQueued = 0;
};

} // namespace tilehost::host
