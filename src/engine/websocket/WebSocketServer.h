#pragma once
// A small WebSocket server (ws, or wss with a certificate) on its own I/O thread: for tests and
// the development server.
#include "engine/websocket/WebSocketTypes.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tilehost::engine {

using WebSocketClientId = std::uint64_t;

// Receives the server's events on its I/O thread. Every hook is optional. A client that
// connected ends with exactly one OnClose or OnError.
class IWebSocketServerHandler {
  public:
    virtual ~IWebSocketServerHandler() = default;
    // The upgrade succeeded; target is the request's path and query.
    virtual void OnConnect(WebSocketClientId client, std::string target);
    virtual void OnText(WebSocketClientId client, std::string text);
    virtual void OnBinary(WebSocketClientId client, std::vector<std::uint8_t> data);
    virtual void OnPing(WebSocketClientId client);
    virtual void OnClose(WebSocketClientId client, std::uint16_t code, std::string reason);
    virtual void OnError(WebSocketClientId client, std::string message);
    // Asked after each message of a client: false holds that client's further reads back until
    // WebSocketServer::ResumeReading(client); other clients are read as before.
    virtual bool WantsMore(WebSocketClientId client);
};

struct WebSocketServerSettings {
    std::string address = "127.0.0.1";
    std::uint16_t port = 0; // 0: any free port, see Port()
    // Both set: the server speaks wss with this certificate chain and key (PEM files).
    std::string certificateFile;
    std::string privateKeyFile;
    // Bounds the TLS and upgrade handshakes of each client, and each closing handshake.
    std::chrono::milliseconds handshakeTimeout{10000};
    std::size_t maxMessageSize = 16 * 1024 * 1024;
    // A client with more bytes of messages waiting to be sent to it is dropped; 0: no bound.
    std::size_t maxSendQueueBytes = 64 * 1024 * 1024;
};

// Listens from construction until destruction; every method may be called from any thread. The
// destructor waits for a handler call in progress.
class WebSocketServer {
  public:
    // Throws tilehost::Error when it cannot listen or load the certificate.
    explicit WebSocketServer(std::shared_ptr<IWebSocketServerHandler> handler,
                             WebSocketServerSettings settings = {});
    // Drops every client and joins the I/O thread; no event is raised once it has returned.
    ~WebSocketServer();
    WebSocketServer(const WebSocketServer&) = delete;
    WebSocketServer& operator=(const WebSocketServer&) = delete;

    std::uint16_t Port() const;
    bool Secure() const;

    // Queue one message to a client; ignored for a client that has gone.
    void SendText(WebSocketClientId client, std::string text);
    void SendBinary(WebSocketClientId client, std::vector<std::uint8_t> data);
    // Begins the closing handshake with a client after what was queued for it.
    void Close(WebSocketClientId client, std::uint16_t code = WebSocketCloseCode::Normal,
               std::string reason = {});
    // Reads a client again after WantsMore held it back, once WantsMore would say yes.
    void ResumeReading(WebSocketClientId client);
    // Drops a client's TCP connection without a closing handshake.
    void Drop(WebSocketClientId client);

    struct Impl;

  private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace tilehost::engine
