#pragma once
// A WebSocket client connection (ws:// and wss://) with its own I/O thread.
#include "engine/websocket/WebSocketTypes.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tilehost::engine {

// One connection to one address. Every method may be called from any thread. Events reach the
// handler on the connection's I/O thread, except the OnClose of a Close() while the connection
// is opening, which is raised inside that call. Sends and Close write at once on the calling thread,
// under the session's lock, which the I/O thread holds while it raises an event: never call them,
// SetHandler or the destructor while holding a lock that the handler takes. wss certificates are
// checked against the system store (and settings.caFile) for the URL's host name, also sent as SNI.
class WebSocketConnection {
  public:
    // Throws tilehost::Error when the URL is not a valid ws or wss address.
    explicit WebSocketConnection(std::string url, WebSocketSettings settings = {});
    // Drops the connection at once (no closing handshake: call Close() and wait for its event
    // for that) and joins the I/O thread. No event is raised once it has returned. Never call it
    // from inside a handler.
    ~WebSocketConnection();
    WebSocketConnection(const WebSocketConnection&) = delete;
    WebSocketConnection& operator=(const WebSocketConnection&) = delete;

    // Sets or replaces the handler; null detaches. Once it returns, the old handler is not
    // running and is never called again.
    void SetHandler(std::shared_ptr<IWebSocketHandler> handler);

    // Begins opening; the outcome arrives as OnOpen, OnError or OnClose. Only the first call counts,
    // and nothing is sent or raised before it.
    void Open();

    // Reading again after the handler's WantsMore said no, once it would say yes; does nothing
    // while reading goes on.
    void ResumeReading();

    // True between OnOpen and the start of the close (or the end of the connection).
    bool IsOpen() const;

    // Queue one message. Sent in order once open; dropped once Close() was called or the
    // connection has ended. Past settings.maxSendQueueBytes waiting, the connection ends with OnError.
    void SendText(std::string text);
    void SendBinary(std::vector<std::uint8_t> data);

    // Begins the closing handshake after what was queued is sent; OnClose reports the peer's
    // answer. Before the connection is open, abandons the attempt and raises OnClose(code, reason).
    // Later calls do nothing.
    void Close(std::uint16_t code = WebSocketCloseCode::Normal, std::string reason = {});

    // Waits until the connection has ended (its OnClose or OnError raised) or `timeout` has
    // passed; true when it has ended or was never opened. Lets an owner that is shutting down
    // give the closing handshake a moment before the destructor drops the connection.
    bool WaitEnded(std::chrono::milliseconds timeout);

    // The status of the upgrade response, once the server answered without switching protocols.
    std::optional<WebSocketHttpStatus> UpgradeResponse() const;

    const std::string& Url() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace tilehost::engine
