#pragma once
// Settings and event shapes shared by the WebSocket client connection and the WebSocket server.
// Nothing here depends on the network library behind them.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tilehost::engine {

namespace WebSocketCloseCode {
inline constexpr std::uint16_t Normal = 1000;
} // namespace WebSocketCloseCode

// Status line of the HTTP response to the upgrade request.
struct WebSocketHttpStatus {
    int code = 0;
    std::string reason; // the status line's text, e.g. "Not Found"
};

// Why a connection failed. `message` is empty when the only fact is that the server refused the
// upgrade; `response` is set whenever the server answered the upgrade request with anything
// other than a switch of protocols.
struct WebSocketErrorInfo {
    std::string message;
    std::optional<WebSocketHttpStatus> response;
};

// Receives one client connection's events, on the connection's own I/O thread (the OnClose of a
// Close() while it is opening: inside that call). Implementations only hand the facts on (queue them
// under a lock); they must not block for long, since senders wait for them.
// After open, exactly one of OnClose or OnError ends the connection; a failed open ends with
// OnError (or OnClose when Close() was asked for first). Nothing follows the ending event.
class IWebSocketHandler {
  public:
    virtual ~IWebSocketHandler() = default;
    virtual void OnOpen() = 0;
    virtual void OnText(std::string text) = 0;
    virtual void OnBinary(std::vector<std::uint8_t> data) = 0;
    // The peer's close frame (code and reason), or the code and reason given to Close() when the
    // connection ended before the peer answered with one.
    virtual void OnClose(std::uint16_t code, std::string reason) = 0;
    virtual void OnError(const WebSocketErrorInfo& error) = 0;
    // Asked after each message: false holds further reads back until the owner calls
    // WebSocketConnection::ResumeReading (TCP then slows the peer down; nothing is lost).
    virtual bool WantsMore() { return true; }
};

struct WebSocketSettings {
    // Bounds each handshake: resolve + connect + TLS + upgrade together, and the closing one.
    std::chrono::milliseconds handshakeTimeout{10000};
    // How long an owner that is shutting down waits for a closing handshake to end before it
    // drops the connection (see WebSocketConnection::WaitEnded).
    std::chrono::milliseconds closeWait{1000};
    // A ping frame is sent this often while the connection is open; zero sends none.
    std::chrono::milliseconds pingInterval{1000};
    // Extra trusted certificates (PEM) for wss, on top of the system store; for tests and
    // private servers. Read once per process: the first wss connection with a given file loads it.
    std::string caFile;
    // Larger incoming messages end the connection with an error.
    std::size_t maxMessageSize = 16 * 1024 * 1024;
    // A send that would leave more bytes of messages waiting for the peer than this ends the
    // connection with an error (the peer has stopped reading); 0: no bound.
    std::size_t maxSendQueueBytes = 64 * 1024 * 1024;
};

} // namespace tilehost::engine
