/*
 * Opens one client connection in stages on its own I/O thread (host lookup, TCP, TLS for wss, then
 * the upgrade) and afterwards carries messages, pings and the closing handshake. Each stage's
 * handler goes through Proceed() before starting the next, so an end or a timeout stops the chain
 * at whichever stage is pending. Sends run the session on the calling thread under the session
 * lock, while Open() and ResumeReading() post to the executor. The three ending paths share one
 * order: End(), Finish(), the event, then MarkEnded(), which releases WaitEnded().
 */
#include "engine/websocket/WebSocketConnection.h"

#include "engine/core/Error.h"
#include "engine/websocket/BeastSession.h"
#include "engine/websocket/LockedExecutor.h"
#include "engine/websocket/WebSocketUrl.h"

#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <atomic>
#include <condition_variable>
#include <map>

namespace tilehost::engine {

using namespace websocket_detail;
namespace ssl = asio::ssl;

namespace {

// What the connection object asks of its session, whatever the stream type; called on the I/O thread.
class ClientSessionBase {
  public:
    virtual ~ClientSessionBase() = default;
    virtual void Start() = 0;
    virtual void Send(Outgoing item) = 0;
    virtual void Close(std::uint16_t code, std::string reason) = 0;
    // Called from ResumeReading() on the caller's thread without the session's lock, so an
    // implementation must cope with the I/O thread running beside it.
    virtual bool ReadingStalled() const = 0;
    virtual void ResumeReading() = 0;
};

} // namespace

struct WebSocketConnection::Impl {
    Impl(std::string urlText, WebSocketSettings settingsIn)
        : url(std::move(urlText)), parsed(WebSocketUrl::Parse(url)), settings(std::move(settingsIn))
    {
    }

    // Runs `work` in the session at once on the calling thread, under the session's lock, so a
    // message goes on the wire without waiting for the I/O thread to wake up.
    template <class F> void Run(F&& work)
    {
        // The lock has to be recursive: a handler that sends from inside an event already holds it
        // on the I/O thread and would deadlock on a plain mutex.
        std::lock_guard lock(*sessionLock);
        // An exception stops here and is logged, so SendText() and SendBinary() do not throw for a
        // failure inside the session.
        try {
            work();
        } catch (const std::exception& e) {
            LogException(std::string("WebSocket send failed: ") + e.what());
        }
    }

    // Called once the ending event has been raised.
    void MarkEnded()
    {
        {
            // Set under the mutex, so that a WaitEnded() which has just tested the flag cannot go
            // to sleep and miss the notification.
            std::lock_guard lock(endMutex);
            ended = true;
        }
        endCv.notify_all();
    }

    // Must stay ahead of `parsed`, whose initializer reads this member; the constructor argument
    // has been moved from by then.
    std::string url;
    WebSocketUrl parsed;
    WebSocketSettings settings;
    std::shared_ptr<ssl::context> tls; // outlives the I/O objects below
    IoThread io;
    std::shared_ptr<std::recursive_mutex> sessionLock = std::make_shared<std::recursive_mutex>();
    // Built from `io` and `sessionLock`, so it has to be declared after both.
    LockedExecutor executor{io.Context().get_executor(), sessionLock}; // of every I/O object
    HandlerSlot<IWebSocketHandler> handler;
    std::shared_ptr<ClientSessionBase> session; // set once by the constructor
    std::atomic<bool> open{false};
    // Set by the first Open() and never cleared: it means "was opened", not "is opening now".
    std::atomic<bool> opening{false};
    // Makes IsOpen() false as soon as Close() is called, even while the close itself is still
    // waiting on the I/O thread.
    std::atomic<bool> closeAsked{false};
    // Guards `response`, which the I/O thread writes and UpgradeResponse() reads from other
    // threads.
    mutable std::mutex responseMutex;
    std::optional<WebSocketHttpStatus> response;
    std::mutex endMutex;
    std::condition_variable endCv;
    bool ended = false;
};

namespace {

// Works on top of StreamSession, which calls back into Received(), ReadMore(), SendQueueFull(),
// ClosedByHandshake() and Failed(). The stream, resolver and timers are all given the owner's
// executor, so their handlers run under the session lock and need no locking of their own for the
// fields below.
template <class Stream> class ClientSession final : public StreamSession<Stream>, public ClientSessionBase {
  public:
    template <class... StreamArgs>
    ClientSession(WebSocketConnection::Impl& owner, StreamArgs&&... streamArgs)
        : StreamSession<Stream>(owner.executor, std::forward<StreamArgs>(streamArgs)...), m_owner(owner),
          m_resolver(owner.executor), m_deadline(owner.executor), m_pingTimer(owner.executor)
    {
    }

    void Start() override
    {
        // A Close() made before Open() may already have ended the session by the time this runs.
        if (this->Ended()) return;
        // One deadline covers all the stages together. With a timeout of 10000 ms, a lookup that
        // takes 4000 ms leaves 6000 ms for connecting, TLS and the upgrade.
        m_deadline.expires_after(m_owner.settings.handshakeTimeout);
        m_deadline.async_wait([self = Self()](beast::error_code ec) {
            // A cancelled timer completes with an error, so no error means that the time really
            // ran out.
            if (!ec) self->OnDeadline();
        });
        const auto& url = m_owner.parsed;
        m_resolver.async_resolve(url.host, std::to_string(url.port),
                                 [self = Self()](beast::error_code ec, tcp::resolver::results_type results) {
                                     self->OnResolved(ec, std::move(results));
                                 });
    }

    void Send(Outgoing item) override { this->Enqueue(std::move(item)); }
    bool ReadingStalled() const override { return this->Stalled(); }
    void ResumeReading() override { this->ResumeRead(); }

    void Close(std::uint16_t code, std::string reason) override
    {
        if (this->Ended()) return;
        // The close frame takes its place in the send queue. No event is raised here; it comes
        // later from ClosedByHandshake() or FailWith().
        if (m_upgraded) {
            m_owner.open = false;
            this->Enqueue(Outgoing{Outgoing::Kind::Close, std::move(reason), {}, code});
            return;
        }
        // Not open yet: abandon the attempt; the handlers still pending see the end and stay quiet.
        this->End();
        Finish();
        // No peer took part in this close, so the handler gets the caller's own code back.
        m_owner.handler.Emit(
            [&](IWebSocketHandler& h) { h.OnClose(code, FitCloseReason(std::move(reason))); });
        m_owner.MarkEnded();
    }

  private:
    // Pending handlers capture this instead of a bare pointer, which keeps the session alive until
    // the last of them has run or been discarded.
    std::shared_ptr<ClientSession> Self()
    {
        return std::static_pointer_cast<ClientSession>(this->shared_from_this());
    }

    // False when the open has ended, timed out or failed; reports the latter two.
    bool Proceed(const beast::error_code& ec, const char* stage)
    {
        // The order of the tests matters. A step cut short by the deadline arrives with an abort
        // error, so the timeout is looked at before `ec` to report the real cause. It also catches
        // a step that succeeded just as the time ran out.
        if (this->Ended()) return false;
        if (m_timedOut) {
            Fail("WebSocket open of " + m_owner.url + " timed out after " +
                 std::to_string(m_owner.settings.handshakeTimeout.count()) + " ms");
            return false;
        }
        if (ec) {
            Failed(stage, ec);
            return false;
        }
        return true;
    }

    void OnDeadline()
    {
        // The timer can expire just before OnUpgraded() cancels it; its handler then still arrives
        // without an error and must not tear down an open connection.
        if (this->Ended() || m_upgraded) return;
        // Nothing is reported here. The stage that was pending completes, and its Proceed() call
        // turns this flag into the timeout error.
        m_timedOut = true;
        m_resolver.cancel();
        this->Abort();
    }

    void OnResolved(const beast::error_code& ec, tcp::resolver::results_type results)
    {
        if (!Proceed(ec, "resolving the host")) return;
        // Tries the resolved addresses in turn until one accepts; `e` is an error only when none
        // did.
        beast::get_lowest_layer(this->m_ws)
            .async_connect(results, [self = Self()](beast::error_code e, const tcp::endpoint&) {
                self->OnConnected(e);
            });
    }

    void OnConnected(const beast::error_code& ec)
    {
        if (!Proceed(ec, "connecting")) return;
        // Game messages are small and latency-bound: no Nagle delay behind the peer's delayed ACK.
        beast::error_code ignored;
        beast::get_lowest_layer(this->m_ws).socket().set_option(tcp::no_delay(true), ignored);
        // PlainStream has no TLS layer below it, so this branch must not be compiled for that
        // type.
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            SSL* ssl = this->m_ws.next_layer().native_handle();
            const auto& url = m_owner.parsed;
            // The host name (or address) is part of the certificate check, not just the chain.
            const bool named = !url.HostIsAddress();
            // SNI carries host names only, so a URL with a literal address skips this step.
            if (named && !SSL_set_tlsext_host_name(ssl, url.host.c_str())) {
                Fail("WebSocket connection to " + m_owner.url + " failed: cannot set the TLS server name");
                return;
            }
            // Both calls return 1 on success. They have to come before the handshake, since the
            // certificate is checked while it runs. A literal address is matched against the
            // certificate's IP entries instead of its names.
            const int checked = named ? SSL_set1_host(ssl, url.host.c_str())
                                      : X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), url.host.c_str());
            if (checked != 1) {
                Fail("WebSocket connection to " + m_owner.url +
                     " failed: cannot check the host's certificate");
                return;
            }
            this->m_ws.next_layer().async_handshake(
                ssl::stream_base::client, [self = Self()](beast::error_code e) { self->OnTlsDone(e); });
        } else {
            Upgrade();
        }
    }

    void OnTlsDone(const beast::error_code& ec)
    {
        if (!Proceed(ec, "doing the TLS handshake")) return;
        Upgrade();
    }

    void Upgrade()
    {
        // Our own deadline bounds the upgrade; the stream's timer only guards the close.
        this->m_ws.set_option(websocket::stream_base::timeout{websocket::stream_base::none(),
                                                              websocket::stream_base::none(), false});
        // Has to be set before async_handshake(), which applies it to the request it builds.
        this->m_ws.set_option(websocket::stream_base::decorator(
            [](websocket::request_type& req) { req.set(beast::http::field::user_agent, "tilehost"); }));
        const auto& url = m_owner.parsed;
        this->m_ws.async_handshake(m_response, url.hostField, url.target,
                                   [self = Self()](beast::error_code e) { self->OnUpgraded(e); });
    }

    void OnUpgraded(const beast::error_code& ec)
    {
        if (ec && !this->Ended() && !m_timedOut && m_response.result_int() != 0) {
            // Stored before the failure is raised, so a handler that calls UpgradeResponse() from
            // OnError already finds the status.
            std::lock_guard lock(m_owner.responseMutex);
            m_owner.response = WebSocketHttpStatus{static_cast<int>(m_response.result_int()),
                                                   std::string(m_response.reason())};
        }
        // A server that answers 403, for example, gives OnError an empty message and the status
        // 403. Other errors fall through to Proceed().
        if (ec == websocket::error::upgrade_declined && !this->Ended() && !m_timedOut) {
            // The status says it all; no message, so that callers show the server's answer.
            FailWith(WebSocketErrorInfo{{}, m_owner.response});
            return;
        }
        if (!Proceed(ec, "upgrading")) return;
        // From here OnDeadline() does nothing and Close() starts a closing handshake instead of
        // abandoning the attempt.
        m_upgraded = true;
        m_deadline.cancel();
        // With no idle timeout a silent connection stays up; keeping it alive is left to
        // SchedulePing().
        this->m_ws.set_option(websocket::stream_base::timeout{m_owner.settings.handshakeTimeout,
                                                              websocket::stream_base::none(), false});
        // Set before OnOpen is raised, so a handler that asks IsOpen() there gets true. OnOpen in
        // turn precedes Opened(), so no message can be reported ahead of it.
        m_owner.open = true;
        m_owner.handler.Emit([](IWebSocketHandler& h) { h.OnOpen(); });
        this->Opened(m_owner.settings.maxMessageSize, m_owner.settings.maxSendQueueBytes);
        SchedulePing();
    }

    void SchedulePing()
    {
        // An interval of zero or less turns pings off. The Ended() test matters after OnOpen,
        // whose handler may have ended the connection: a timer armed then would come after
        // Finish() had done its cancelling.
        if (m_owner.settings.pingInterval.count() <= 0 || this->Ended()) return;
        m_pingTimer.expires_after(m_owner.settings.pingInterval);
        // Each ping arms the next, so the interval counts from when the last one was queued.
        // Finish() cancels the wait, and the error it brings breaks the chain.
        m_pingTimer.async_wait([self = Self()](beast::error_code ec) {
            if (ec || self->Ended()) return;
            self->Enqueue(Outgoing{Outgoing::Kind::Ping, {}, {}, 0});
            self->SchedulePing();
        });
    }

    void Received(bool text, const char* data, std::size_t size) override
    {
        if (text) {
            // The bytes are copied, so what the handler receives does not depend on the read
            // buffer.
            m_owner.handler.Emit([&](IWebSocketHandler& h) { h.OnText(std::string(data, size)); });
        } else {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
            m_owner.handler.Emit(
                [&](IWebSocketHandler& h) { h.OnBinary(std::vector<std::uint8_t>(bytes, bytes + size)); });
        }
    }

    // A no from WantsMore() stalls reading until ResumeReading() is called.
    bool ReadMore() override
    {
        return m_owner.handler.Ask([](IWebSocketHandler& h) { return h.WantsMore(); }, true);
    }

    // Ends the connection instead of discarding a message, so the server never sees a gap in the
    // sequence.
    void SendQueueFull(std::size_t limit) override
    {
        std::string message = "WebSocket connection to " + m_owner.url + " ended: more than " +
                              std::to_string(limit) +
                              " bytes were waiting to be sent (the server is not reading; "
                              "WebSocketSettings::maxSendQueueBytes)";
        LogError(message);
        Fail(std::move(message));
    }

    void ClosedByHandshake(std::uint16_t code, std::string reason) override
    {
        if (!this->End()) return;
        Finish();
        m_owner.handler.Emit([&](IWebSocketHandler& h) { h.OnClose(code, std::move(reason)); });
        m_owner.MarkEnded();
    }

    void Failed(const char* stage, const beast::error_code& ec) override
    {
        std::string message =
            "WebSocket connection to " + m_owner.url + " failed while " + stage + ": " + ec.message();
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            // The handshake error alone is vague; the verify result adds the cause, such as an
            // expired certificate. It is X509_V_OK before any certificate has been checked, so a
            // failed lookup or connect gets no suffix.
            const long verify = SSL_get_verify_result(this->m_ws.next_layer().native_handle());
            if (verify != X509_V_OK)
                message += std::string(" (") + X509_verify_cert_error_string(verify) + ")";
        }
        Fail(std::move(message));
    }

    void Fail(std::string message) { FailWith(WebSocketErrorInfo{std::move(message), {}}); }

    void FailWith(const WebSocketErrorInfo& info)
    {
        // When two failures meet, such as a read and a write breaking together, the later one
        // stops here and raises no second event.
        if (!this->End()) return;
        Finish();
        m_owner.handler.Emit([&](IWebSocketHandler& h) { h.OnError(info); });
        m_owner.MarkEnded();
    }

    // Call only after End(): the operations cancelled here still run their handlers, which stay
    // quiet because they find the session ended. Until they have run, each of them holds a
    // reference to the session.
    void Finish()
    {
        m_owner.open = false;
        m_deadline.cancel();
        m_pingTimer.cancel();
        m_resolver.cancel();
        this->Abort();
    }

    WebSocketConnection::Impl& m_owner;
    tcp::resolver m_resolver;
    asio::steady_timer m_deadline;
    asio::steady_timer m_pingTimer;
    // A member because the asynchronous upgrade writes to it after Upgrade() has returned.
    websocket::response_type m_response;
    bool m_timedOut = false;
    bool m_upgraded = false;
};

// Loading the system store takes tens of milliseconds, so each set of trusted certificates is
// loaded once per process and shared: a context is safe to share once it is set up.
std::shared_ptr<ssl::context> ClientTlsContext(const std::string& caFile)
{
    static std::mutex mutex;
    // Never destroyed: connections may still hold contexts while statics are torn down.
    static auto* const contexts = new std::map<std::string, std::shared_ptr<ssl::context>>();
    // Held during the load too, so two connections that need the same certificates at once load
    // them once and the second waits.
    std::lock_guard lock(mutex);
    // The key is the path, not the file's contents: a CA file changed on disk is not read again by
    // this process.
    if (const auto found = contexts->find(caFile); found != contexts->end()) return found->second;
    auto context = std::make_shared<ssl::context>(ssl::context::tls_client);
    beast::error_code ec;
    context->set_default_verify_paths(ec);
    // The CA file adds to the system store rather than replacing it.
    if (!caFile.empty()) {
        context->load_verify_file(caFile, ec);
        // Thrown before the context enters the map, so a failed load is not remembered and the
        // next connection tries again.
        if (ec) throw Error("Cannot load the CA file \"" + caFile + "\": " + ec.message());
    }
    context->set_verify_mode(ssl::verify_peer);
    contexts->emplace(caFile, context);
    return context;
}

} // namespace

// Impl comes first because the session takes a reference to it and uses its executor. A bad URL
// therefore throws before any session exists. Nothing goes on the network until Open().
WebSocketConnection::WebSocketConnection(std::string url, WebSocketSettings settings)
    : m_impl(std::make_unique<Impl>(std::move(url), std::move(settings)))
{
    auto& impl = *m_impl;
    if (!impl.parsed.secure) {
        impl.session = std::make_shared<ClientSession<PlainStream>>(impl);
        return;
    }
    impl.tls = ClientTlsContext(impl.settings.caFile);
    impl.session = std::make_shared<ClientSession<TlsStream>>(impl, *impl.tls);
}

// The order matters: detaching the handler stops events, joining the thread stops session code,
// and only then is the session released, while the io_context its I/O objects belong to still
// exists.
WebSocketConnection::~WebSocketConnection()
{
    m_impl->handler.Clear();
    m_impl->io.StopAndJoin();
    m_impl->session.reset();
}

void WebSocketConnection::SetHandler(std::shared_ptr<IWebSocketHandler> handler)
{
    m_impl->handler.Set(std::move(handler));
}

void WebSocketConnection::Open()
{
    // The exchange lets just one of several racing calls through; the others return without
    // posting anything.
    if (m_impl->opening.exchange(true)) return;
    asio::post(m_impl->executor, [session = m_impl->session] { session->Start(); });
    m_impl->io.Start();
}

void WebSocketConnection::ResumeReading()
{
    // Cheap when reading goes on: only a stalled session is woken, on its own thread.
    if (m_impl->session->ReadingStalled())
        asio::post(m_impl->executor, [session = m_impl->session] { session->ResumeReading(); });
}

bool WebSocketConnection::IsOpen() const
{
    return m_impl->open && !m_impl->closeAsked;
}

void WebSocketConnection::SendText(std::string text)
{
    m_impl->Run([&] { m_impl->session->Send(Outgoing{Outgoing::Kind::Text, std::move(text), {}, 0}); });
}

void WebSocketConnection::SendBinary(std::vector<std::uint8_t> data)
{
    m_impl->Run([&] { m_impl->session->Send(Outgoing{Outgoing::Kind::Binary, {}, std::move(data), 0}); });
}

void WebSocketConnection::Close(std::uint16_t code, std::string reason)
{
    Impl& impl = *m_impl;
    impl.closeAsked = true;
    auto close = [session = impl.session, code, reason = std::move(reason)]() mutable {
        session->Close(code, std::move(reason));
    };
    // Before the open, the close and its event wait for the I/O thread: nothing is raised earlier.
    if (impl.opening)
        impl.Run(std::move(close));
    else
        asio::post(impl.executor, std::move(close));
}

bool WebSocketConnection::WaitEnded(std::chrono::milliseconds timeout)
{
    Impl& impl = *m_impl;
    if (!impl.opening) return true; // nothing was ever sent
    std::unique_lock lock(impl.endMutex);
    // The predicate covers spurious wake-ups and an end that came before the call. Called from
    // inside a handler this would use up the whole timeout, because MarkEnded() cannot run until
    // that handler returns.
    return impl.endCv.wait_for(lock, timeout, [&] { return impl.ended; });
}

std::optional<WebSocketHttpStatus> WebSocketConnection::UpgradeResponse() const
{
    std::lock_guard lock(m_impl->responseMutex);
    return m_impl->response;
}

const std::string& WebSocketConnection::Url() const
{
    // The reference is valid for as long as the connection object lives.
    return m_impl->url;
}

} // namespace tilehost::engine
