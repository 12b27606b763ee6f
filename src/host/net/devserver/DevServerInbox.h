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
#include <vector>

namespace tilehost::host {

struct DevServerEvent {
    enum class Kind { Connect, Binary, Text, Ended } kind = Kind::Connect;
    engine::WebSocketClientId client = 0;
    std::vector<std::uint8_t> data;
    std::string text; // the target, a text message, or how the connection ended
};

class DevServerInbox : public engine::IWebSocketServerHandler {
  public:
    void OnConnect(engine::WebSocketClientId client, std::string target) override;
    void OnText(engine::WebSocketClientId client, std::string text) override;
    void OnBinary(engine::WebSocketClientId client, std::vector<std::uint8_t> data) override;
    void OnClose(engine::WebSocketClientId client, std::uint16_t code, std::string reason) override;
    void OnError(engine::WebSocketClientId client, std::string message) override;

    // Everything queued so far, oldest first.
    std::deque<DevServerEvent> Take();
    // Blocks until an event is queued or `timeout` has passed.
    void Wait(std::chrono::milliseconds timeout);

  private:
    void Add(DevServerEvent event);

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<DevServerEvent> m_events;
};

} // namespace tilehost::host
