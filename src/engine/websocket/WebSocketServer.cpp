/*
 * Accepts WebSocket clients, plain or over TLS, and reports them to one handler, which tells them
 * apart by number. Accept() gives each socket a session, which does the TLS handshake if there is
 * one, reads the HTTP request, accepts the upgrade and then raises OnConnect. Public calls that
 * act on a client are posted to the I/O thread, which alone uses the session map while the server
 * runs, so the map has no lock. A client that fails before its upgrade leaves unreported; later
 * its end is raised as OnClose or OnError.
 */
#include "engine/websocket/WebSocketServer.h"

#include "engine/core/Error.h"
#include "engine/websocket/BeastSession.h"

#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/http.hpp>

#include <unordered_map>

namespace tilehost::engine {

using namespace websocket_detail;
namespace ssl = asio::ssl;
namespace http = beast::http;

// The defaults do nothing, so a handler overrides only the events it cares about.
void IWebSocketServerHandler::OnConnect(WebSocketClientId, std::string) {}
void IWebSocketServerHandler::OnText(WebSocketClientId, std::string) {}
void IWebSocketServerHandler::OnBinary(WebSocketClientId, std::vector<std::uint8_t>) {}
void IWebSocketServerHandler::OnPing(WebSocketClientId) {}
void IWebSocketServerHandler::OnClose(WebSocketClientId, std::uint16_t, std::string) {}
void IWebSocketServerHandler::OnError(WebSocketClientId, std::string) {}
// By default reading from a client is never paused.
bool IWebSocketServerHandler::WantsMore(WebSocketClientId)
{
    return true;
}

namespace {

// What the server asks of a client's session, whatever the stream type; called on the I/O thread.
class ServerSessionBase {
  public:
    virtual ~ServerSessionBase() = default;
    virtual void Start() = 0;
    virtual void Send(Outgoing item) = 0;
    virtual void Drop() = 0;
    virtual void ResumeReading() = 0;
};

} // namespace

struct WebSocketServer::Impl {
    explicit Impl(WebSocketServerSettings settingsIn) : settings(std::move(settingsIn)) {}

    void Accept();
    void Forget(WebSocketClientId id) { sessions.erase(id); }

    // Runs `f` on the client's session, or does nothing when the client has gone by then. Calls
    // made one after the other from one thread keep their order, so a SendText() followed by a
    // Close() arrives that way round. `f` runs at most once and may move from its captures.
    template <class F> void WithSession(WebSocketClientId id, F&& f)
    {
        asio::post(io.Context(), [this, id, f = std::forward<F>(f)]() mutable {
            const auto found = sessions.find(id);
            if (found == sessions.end()) return;
            const auto keep = found->second; // the call may end the client and erase it
            f(*keep);
        });
    }

    WebSocketServerSettings settings;
    std::unique_ptr<ssl::context> tls; // outlives the I/O objects below
    IoThread io;
    HandlerSlot<IWebSocketServerHandler> handler;
    tcp::acceptor acceptor{io.Context()};
    // Written before the I/O thread starts and not changed later, so Port() reads it without a
    // lock.
    std::uint16_t port = 0;
    // I/O thread only.
    WebSocketClientId nextId = 1;
    std::unordered_map<WebSocketClientId, std::shared_ptr<ServerSessionBase>> sessions;
};

namespace {

// Keeps no timers of its own: the stream's expiry bounds the steps before the upgrade and the
// WebSocket timeout those after. References come from the map and from the Self() held by each
// pending operation.
template <class Stream> class ServerSession final : public StreamSession<Stream>, public ServerSessionBase {
  public:
    // `tls` is empty for a plain stream and a single context for a TLS one.
    template <class... TlsArgs>
    ServerSession(WebSocketServer::Impl& owner, WebSocketClientId id, tcp::socket socket, TlsArgs&... tls)
        : StreamSession<Stream>(std::move(socket), tls...), m_owner(owner), m_id(id)
    {
    }

    void Start() override
    {
        auto& lowest = beast::get_lowest_layer(this->m_ws);
        // Covers the TLS handshake and the request together, as it is not set again between them:
        // with 5000 ms, a TLS handshake of 2000 ms leaves 3000 ms for the request. A client that
        // connects and stays silent is ended by it.
        lowest.expires_after(m_owner.settings.handshakeTimeout);
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            this->m_ws.next_layer().async_handshake(ssl::stream_base::server,
                                                    [self = Self()](beast::error_code ec) {
                                                        if (self->Proceed(ec)) self->ReadRequest();
                                                    });
        } else {
            ReadRequest();
        }
    }

    void Send(Outgoing item) override { this->Enqueue(std::move(item)); }
    void ResumeReading() override { this->ResumeRead(); }

    void Drop() override
    {
        // The handler has not heard of this client yet, so it is ended without an event.
        if (!m_accepted) {
            End();
            return;
        }
        Failed("dropped by the server", asio::error::connection_aborted);
    }

  private:
    std::shared_ptr<ServerSession> Self()
    {
        return std::static_pointer_cast<ServerSession>(this->shared_from_this());
    }

    // Before the upgrade, a failure just ends the client, unreported.
    bool Proceed(const beast::error_code& ec)
    {
        if (this->Ended()) return false;
        if (ec) End();
        return !ec;
    }

    void ReadRequest()
    {
        // Request headers longer than 8192 bytes fail the read, and Proceed() then ends the
        // client.
        m_parser.header_limit(8192);
        m_parser.body_limit(0);
        // Reads below the WebSocket layer, since what arrives first is still plain HTTP.
        http::async_read(this->m_ws.next_layer(), m_buffer, m_parser,
                         [self = Self()](beast::error_code ec, std::size_t) {
                             if (self->Proceed(ec)) self->AcceptUpgrade();
                         });
    }

    void AcceptUpgrade()
    {
        // The WebSocket stream keeps its own timeouts from here on, and the lower layer's expiry
        // must not run alongside them.
        beast::get_lowest_layer(this->m_ws).expires_never();
        this->m_ws.set_option(websocket::stream_base::timeout{m_owner.settings.handshakeTimeout,
                                                              websocket::stream_base::none(), false});
        // Only reports the ping; the stream answers with the pong itself. It captures `this` and
        // not Self(), because the callback is stored in the session's own stream and a shared
        // pointer there would keep the session alive for ever.
        this->m_ws.control_callback([this](websocket::frame_type kind, beast::string_view) {
            if (kind == websocket::frame_type::ping)
                m_owner.handler.Emit([&](IWebSocketServerHandler& h) { h.OnPing(m_id); });
        });
        m_target = std::string(m_parser.get().target());
        // Passes the request already parsed, so the stream does not wait for another one. The
        // parser is a member because the request must last until this completes.
        this->m_ws.async_accept(m_parser.get(), [self = Self()](beast::error_code ec) {
            if (!self->Proceed(ec)) return;
            // From now on Drop() and failures are reported, as the handler is about to learn of
            // the client.
            self->m_accepted = true;
            self->m_owner.handler.Emit(
                [&](IWebSocketServerHandler& h) { h.OnConnect(self->m_id, std::move(self->m_target)); });
            // Comes after OnConnect, so that no message can be reported for a client the handler
            // does not know yet.
            self->Opened(self->m_owner.settings.maxMessageSize, self->m_owner.settings.maxSendQueueBytes);
        });
    }

    void Received(bool text, const char* data, std::size_t size) override
    {
        if (text) {
            m_owner.handler.Emit(
                [&](IWebSocketServerHandler& h) { h.OnText(m_id, std::string(data, size)); });
        } else {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
            m_owner.handler.Emit([&](IWebSocketServerHandler& h) {
                h.OnBinary(m_id, std::vector<std::uint8_t>(bytes, bytes + size));
            });
        }
    }

    bool ReadMore() override
    {
        return m_owner.handler.Ask([&](IWebSocketServerHandler& h) { return h.WantsMore(m_id); }, true);
    }

    void SendQueueFull(std::size_t limit) override
    {
        // End() takes the session out of the map. Whoever called in still holds a reference, which
        // is why m_id can be used below.
        if (!End()) return;
        std::string message = "WebSocket client " + std::to_string(m_id) + " dropped: more than " +
                              std::to_string(limit) + " bytes were waiting to be sent to it";
        m_owner.handler.Emit([&](IWebSocketServerHandler& h) { h.OnError(m_id, std::move(message)); });
    }

    void ClosedByHandshake(std::uint16_t code, std::string reason) override
    {
        if (!End()) return;
        m_owner.handler.Emit([&](IWebSocketServerHandler& h) { h.OnClose(m_id, code, std::move(reason)); });
    }

    void Failed(const char* stage, const beast::error_code& ec) override
    {
        // Of several failures on one client, only the one that gets a true from End() is reported.
        if (!End()) return;
        std::string message =
            "WebSocket client " + std::to_string(m_id) + " failed while " + stage + ": " + ec.message();
        m_owner.handler.Emit([&](IWebSocketServerHandler& h) { h.OnError(m_id, std::move(message)); });
    }

    // Hides the base's End() to abort the stream and leave the map as well, so code in this class
    // must call this one. The callers raise an event only when it returns true.
    bool End()
    {
        if (!StreamSession<Stream>::End()) return false;
        this->Abort();
        m_owner.Forget(m_id); // may release the last reference but one: Self() holders keep us alive
        return true;
    }

    WebSocketServer::Impl& m_owner;
    WebSocketClientId m_id;
    // The buffer and the parser are members because the asynchronous read uses them after
    // ReadRequest() has returned.
    beast::flat_buffer m_buffer;
    http::request_parser<http::empty_body> m_parser;
    std::string m_target;
    bool m_accepted = false;
};

} // namespace

void WebSocketServer::Impl::Accept()
{
    // One accept is pending at a time; the handler starts the next as its last step.
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        // Returning without another Accept() ends the loop once the acceptor has been closed or
        // its operation cancelled. Any other error costs only that one socket.
        if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
        if (!ec) {
            beast::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored); // small messages, sent at once
            // Counts up and does not reuse the number of a client that left: a late send to client
            // 1 finds nobody instead of reaching client 2.
            const auto id = nextId++;
            std::shared_ptr<ServerSessionBase> session;
            if (tls)
                session = std::make_shared<ServerSession<TlsStream>>(*this, id, std::move(socket), *tls);
            else
                session = std::make_shared<ServerSession<PlainStream>>(*this, id, std::move(socket));
            // Entered in the map before Start(), so that a session that ends always has its entry
            // there to remove.
            sessions.emplace(id, session);
            session->Start();
        }
        Accept();
    });
}

WebSocketServer::WebSocketServer(std::shared_ptr<IWebSocketServerHandler> handler,
                                 WebSocketServerSettings settings)
    : m_impl(std::make_unique<Impl>(std::move(settings)))
{
    auto& impl = *m_impl;
    // Set before accepting begins, so no client can connect unreported.
    impl.handler.Set(std::move(handler));
    const auto& s = impl.settings;
    // Either file alone already selects TLS. The missing one then fails to load and the
    // constructor throws, instead of serving plain connections unnoticed.
    if (!s.certificateFile.empty() || !s.privateKeyFile.empty()) {
        impl.tls = std::make_unique<ssl::context>(ssl::context::tls_server);
        beast::error_code ec;
        impl.tls->use_certificate_chain_file(s.certificateFile, ec);
        if (!ec) impl.tls->use_private_key_file(s.privateKeyFile, ssl::context::pem, ec);
        if (ec)
            throw Error("Cannot load the server certificate \"" + s.certificateFile + "\" and key \"" +
                        s.privateKeyFile + "\": " + ec.message());
    }
    beast::error_code ec;
    const auto address = asio::ip::make_address(s.address, ec);
    if (ec) throw Error("Bad WebSocket server address \"" + s.address + "\": " + ec.message());
    const tcp::endpoint endpoint(address, s.port);
    impl.acceptor.open(endpoint.protocol(), ec);
    // Has to be set between open and bind. On POSIX systems it lets a restarted server take its
    // port again while old connections linger. Each step runs only if the one before it worked, so
    // `ec` keeps the first error.
    if (!ec) impl.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) impl.acceptor.bind(endpoint, ec);
    if (!ec) impl.acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) throw Error("Cannot listen on " + s.address + ":" + std::to_string(s.port) + ": " + ec.message());
    // Read back from the socket because a configured port of 0 lets the system choose a free one.
    impl.port = impl.acceptor.local_endpoint().port();
    // Queued before the thread starts, so nothing in this constructor runs alongside the I/O
    // thread.
    impl.Accept();
    impl.io.Start();
}

// With the handler detached first, no client's end is reported during shutdown. The map is cleared
// only after the join, when no other thread can touch it, and while the io_context its sockets
// need still exists.
WebSocketServer::~WebSocketServer()
{
    m_impl->handler.Clear();
    m_impl->io.StopAndJoin();
    m_impl->sessions.clear();
}

std::uint16_t WebSocketServer::Port() const
{
    return m_impl->port;
}

bool WebSocketServer::Secure() const
{
    return m_impl->tls != nullptr;
}

void WebSocketServer::SendText(WebSocketClientId client, std::string text)
{
    // The text moves into the posted task, so the call returns before anything has been sent.
    m_impl->WithSession(client, [text = std::move(text)](ServerSessionBase& s) mutable {
        s.Send(Outgoing{Outgoing::Kind::Text, std::move(text), {}, 0});
    });
}

void WebSocketServer::SendBinary(WebSocketClientId client, std::vector<std::uint8_t> data)
{
    m_impl->WithSession(client, [data = std::move(data)](ServerSessionBase& s) mutable {
        s.Send(Outgoing{Outgoing::Kind::Binary, {}, std::move(data), 0});
    });
}

void WebSocketServer::Close(WebSocketClientId client, std::uint16_t code, std::string reason)
{
    // The close goes through the same Send() as messages, behind those already posted.
    m_impl->WithSession(client, [code, reason = std::move(reason)](ServerSessionBase& s) mutable {
        s.Send(Outgoing{Outgoing::Kind::Close, std::move(reason), {}, code});
    });
}

void WebSocketServer::ResumeReading(WebSocketClientId client)
{
    m_impl->WithSession(client, [](ServerSessionBase& s) { s.ResumeReading(); });
}

void WebSocketServer::Drop(WebSocketClientId client)
{
    // Unlike Close(), this does no closing handshake; an accepted client's end is reported as
    // OnError.
    m_impl->WithSession(client, [](ServerSessionBase& s) { s.Drop(); });
}

} // namespace tilehost::engine
