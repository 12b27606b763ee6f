#pragma once
// The process's one WebSocket channel: a component under "DOV" that owns the connection, queues
// its events (raised on the connection's I/O thread) under a lock and hands them to the stored
// callbacks on the main thread, once per frame, in arrival order, unless paused.
#include "engine/scene/Behaviour.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Handle.h"
#include "engine/websocket/WebSocketTypes.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tilehost::engine {
class WebSocketConnection;
}

namespace tilehost::host {

using NetBytes = std::vector<std::uint8_t>;
using NetTextCallback = std::function<void(const std::string&)>;
using NetDataCallback = std::function<void(const NetBytes&)>;

class NetWebSocketComp : public engine::Behaviour {
  public:
    // One queued connection event.
    struct NetEventMessage {
        enum class Type : std::int32_t { onOpen = 0, onClose = 1, onError = 2, onMessage = 3, onData = 4 };
        Type type = Type::onOpen;
        std::string msg;              // text for onOpen (empty) to onMessage
        NetBytes data;                // payload for onData
        std::uint64_t connection = 0; // which connection raised it
    };

    // The queue the connections' handlers append to; shared with them so that a handler never
    // outlives what it writes into.
    struct Inbox {
        std::mutex lock;
        std::deque<NetEventMessage> queue;
        // Whether `queue` holds anything; written under the lock, read without it so that an
        // empty frame never contends with the I/O thread for the lock.
        std::atomic<bool> pending{false};
        // Bytes of text and data in `queue`, under the lock.
        std::size_t bytes = 0;
    };

    // Bounds that keep a flooding server from freezing the game or filling its memory. While
    // `maxQueuedBytes` wait in the queue, the connection reads nothing more (TCP then holds the
    // server back; nothing is dropped) until the drain has taken it below half. Each frame's
    // drain stops after `maxEventsPerFrame` events or `maxSecondsPerFrame`, whichever comes
    // first, and goes on at the next frame, so that frames keep coming.
    struct DrainLimits {
        std::size_t maxQueuedBytes = 8 * 1024 * 1024;
        int maxEventsPerFrame = 1000;
        double maxSecondsPerFrame = 0.008;
    };

    NetWebSocketComp();
    ~NetWebSocketComp() override;

    // Destroys the live component (its connection closed, queue and callbacks dropped), finds or
    // makes the one on "DOV/NetWebSocketComp", resets it and returns it.
    static NetWebSocketComp* CreateSocket();
    // The live component, or null.
    static NetWebSocketComp* Instance();
    // Settings for the connections Open makes (time-outs, extra CA file, how long destruction
    // waits for closing handshakes); the ping period is always 1000 ms.
    static engine::WebSocketSettings& Settings();
    // Read by Open (the queue bound) and by every frame's drain.
    static DrainLimits& Limits();

    bool Pause() const { return m_isPause; }
    void SetPause(bool pause) { m_isPause = pause; }

    // Nothing while the connection is open; otherwise a new connection for `url`. A connection
    // still opening is closed, and nothing it raises is delivered any more. A bad URL throws.
    void Open(const std::string& url);
    // Begins closing the connection and forgets it; its close event is still delivered.
    void Close();
    void Send(const std::string& message);
    void Send(const NetBytes& data);
    bool HasConnection() const { return m_webSocket != nullptr; }
    bool IsOpen() const;

    void OnOpen(NetTextCallback callback) { m_onOpen = std::move(callback); }
    void OnClose(NetTextCallback callback) { m_onClose = std::move(callback); }
    void OnError(NetTextCallback callback) { m_onError = std::move(callback); }
    void OnMessage(NetTextCallback callback) { m_onMessage = std::move(callback); }
    void OnData(NetDataCallback callback) { m_onData = std::move(callback); }

    // Drops queued events and callbacks and closes the connection; the pause flag stays.
    void Reset();

    // Events waiting for the drain, and their bytes (for tests and diagnostics).
    std::size_t QueuedCount() const;
    std::size_t QueuedBytes() const;

    // The text handed to onError for a failure: the failure's message, else "Unknown Error "
    // followed by the upgrade response's status.
    static std::string ErrorText(const engine::WebSocketErrorInfo& error);

  protected:
    void Update() override;
    void OnDestroy() override;

  private:
    class Handler;
    struct Closing {
        std::unique_ptr<engine::WebSocketConnection> connection;
        std::shared_ptr<Handler> handler;
    };

    void Retire(std::unique_ptr<engine::WebSocketConnection> connection, std::shared_ptr<Handler> handler);
    void ReapClosed();
    void Deliver(const NetEventMessage& event);
    void ResumeReading();

    bool m_isPause = false;
    std::unique_ptr<engine::WebSocketConnection> m_webSocket;
    std::shared_ptr<Handler> m_handler; // of m_webSocket
    std::uint64_t m_current = 0;        // serial of the newest connection; only its events count
    NetTextCallback m_onOpen, m_onClose, m_onError, m_onMessage;
    NetDataCallback m_onData;
    std::shared_ptr<Inbox> m_msgQueue;
    // Connections asked to close, kept until their closing handshake ends.
    std::vector<Closing> m_closing;

    static engine::Handle<NetWebSocketComp> m_instance;
};

// Registers NetWebSocketComp with the engine.
void RegisterNetWebSocketComponents(engine::ComponentRegistry& registry);

} // namespace tilehost::host
