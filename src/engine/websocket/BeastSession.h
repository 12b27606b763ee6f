#pragma once
// Internal to this folder (included by its .cpp files only): the part of a WebSocket session that
// client and server share, on Boost.Beast. One I/O thread runs each io_context. The stream, the
// write queue and the flags are touched by one thread at a time, kept so by the owner: a client
// connection runs every handler under the session's lock (LockedExecutor.h) and takes the same
// lock for the owner's sends, so they go out at once; the server posts its owner's calls to the
// I/O thread. The event handler is swapped apart, under HandlerSlot's own lock.
#include "engine/core/Log.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tilehost::engine::websocket_detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using PlainStream = websocket::stream<beast::tcp_stream>;
using TlsStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// The longest reason a close frame can carry (125 bytes of payload less the code).
inline constexpr std::size_t MaxCloseReason = 123;

// Cuts a close reason to what fits a close frame, never inside a UTF-8 sequence.
inline std::string FitCloseReason(std::string reason)
{
    if (reason.size() <= MaxCloseReason) return reason;
    std::size_t end = MaxCloseReason;
    while (end > 0 && (static_cast<unsigned char>(reason[end]) & 0xC0) == 0x80)
        --end;
    reason.resize(end);
    return reason;
}

// The handler of a connection or server, swapped out under a lock: once Clear() returns, no call
// into the old handler is running or will start. Recursive so a handler may clear itself.
template <class Handler> class HandlerSlot {
  public:
    void Set(std::shared_ptr<Handler> handler)
    {
        std::lock_guard lock(m_mutex);
        m_handler = std::move(handler);
    }
    void Clear() { Set(nullptr); }

    // The handler's answer to `ask`, or `fallback` without a handler or when it throws.
    template <class F> bool Ask(F&& ask, bool fallback)
    {
        std::lock_guard lock(m_mutex);
        if (!m_handler) return fallback;
        try {
            return ask(*m_handler);
        } catch (...) {
            return fallback;
        }
    }

    template <class F> void Emit(F&& call)
    {
        std::lock_guard lock(m_mutex);
        if (!m_handler) return;
        try {
            call(*m_handler);
        } catch (const std::exception& e) {
            LogException(std::string("WebSocket event handler failed: ") + e.what());
        } catch (...) {
            LogException("WebSocket event handler failed");
        }
    }

  private:
    std::recursive_mutex m_mutex;
    std::shared_ptr<Handler> m_handler;
};

// An io_context with the one thread that runs it.
class IoThread {
  public:
    asio::io_context& Context() { return m_context; }

    void Start()
    {
        if (m_thread.joinable()) return;
        m_thread = std::thread([this] {
            // Work is posted before Start, so run() only returns once everything has ended.
            try {
                m_context.run();
            } catch (const std::exception& e) {
                LogException(std::string("WebSocket I/O thread failed: ") + e.what());
            }
        });
    }
    void StopAndJoin()
    {
        m_context.stop();
        if (m_thread.joinable()) m_thread.join();
    }

  private:
    asio::io_context m_context{1};
    std::thread m_thread;
};

// One outgoing item. Messages, pings and the close frame leave in the order they were queued,
// one at a time, because a WebSocket stream allows a single outstanding write.
struct Outgoing {
    enum class Kind { Text, Binary, Ping, Close };
    Kind kind = Kind::Text;
    std::string text;
    std::vector<std::uint8_t> bytes;
    std::uint16_t code = 0;
};

// Read loop, write queue and closing handshake over an open stream. Derived classes run the
// opening handshake, then call Opened(), and receive what follows through the hooks.
template <class Stream> class StreamSession : public std::enable_shared_from_this<StreamSession<Stream>> {
  public:
    virtual ~StreamSession() = default;

    void Enqueue(Outgoing item)
    {
        if (m_ended || m_closeQueued || m_overflowed) return;
        const std::size_t size = item.text.size() + item.bytes.size();
        if (m_maxQueued > 0 && m_queuedBytes + size > m_maxQueued && size > 0) {
            // A peer that stops reading must not make us hold every message sent to it.
            m_overflowed = true;
            asio::post(m_ws.get_executor(), [self = this->shared_from_this()] {
                if (!self->m_ended) self->SendQueueFull(self->m_maxQueued);
            });
            return;
        }
        m_queuedBytes += size;
        if (item.kind == Outgoing::Kind::Ping) {
            if (m_pingQueued) return;
            m_pingQueued = true;
        }
        if (item.kind == Outgoing::Kind::Close) {
            m_closeQueued = true;
            item.text = FitCloseReason(std::move(item.text));
            m_closeCode = item.code;
            m_closeReason = item.text;
        }
        m_queue.push_back(std::move(item));
        Pump();
    }

    bool Ended() const { return m_ended; }

    // True while reading waits for the consumer (ReadMore said no); readable from any thread.
    bool Stalled() const { return m_stalled.load(std::memory_order_acquire); }
    // On the I/O thread: reads again if it was stalled and the consumer now wants more.
    void ResumeRead()
    {
        if (m_ended || !m_stalled.load(std::memory_order_relaxed) || !ReadMore()) return;
        m_stalled.store(false, std::memory_order_release);
        Read();
    }

  protected:
    template <class... Args> explicit StreamSession(Args&&... args) : m_ws(std::forward<Args>(args)...) {}

    // One whole message; the bytes are valid during the call only.
    virtual void Received(bool text, const char* data, std::size_t size) = 0;
    virtual void ClosedByHandshake(std::uint16_t code, std::string reason) = 0;
    virtual void Failed(const char* stage, const beast::error_code& ec) = 0;
    // Asked after each message: false holds the next read back until ResumeRead (the peer is
    // then slowed down by TCP itself, and nothing it sends is lost).
    virtual bool ReadMore() { return true; }
    // More than `limit` bytes of messages waited to be sent: the session should end.
    virtual void SendQueueFull(std::size_t limit) = 0;

    // The upgrade is done: start reading and send what was queued meanwhile. `maxQueued` bounds
    // the bytes of messages waiting to be sent (0: no bound).
    void Opened(std::size_t maxMessageSize, std::size_t maxQueued)
    {
        m_open = true;
        m_maxQueued = maxQueued;
        m_ws.read_message_max(maxMessageSize);
        Read();
        Pump();
    }

    // Marks the end so that no hook runs again; returns false if it had ended already.
    bool End()
    {
        if (m_ended) return false;
        m_ended = true;
        m_queue.clear();
        m_queuedBytes = 0;
        return true;
    }

    // Drops the connection at once, without a closing handshake.
    void Abort()
    {
        beast::error_code ignored;
        beast::get_lowest_layer(m_ws).socket().close(ignored);
    }

    std::uint16_t m_closeCode = 0;
    std::string m_closeReason;
    Stream m_ws;

  private:
    void Read()
    {
        m_ws.async_read(m_buffer, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
            self->OnRead(ec);
        });
    }

    void OnRead(const beast::error_code& ec)
    {
        if (m_ended) return;
        if (ec == websocket::error::closed) {
            const auto& reason = m_ws.reason();
            ClosedByHandshake(reason.code, std::string(reason.reason.data(), reason.reason.size()));
            return;
        }
        if (ec) {
            // While closing, the read is what waits for the peer's answer.
            Failed(m_closeQueued ? "closing" : "reading", ec);
            return;
        }
        const auto data = m_buffer.data(); // a flat buffer: one contiguous range
        Received(m_ws.got_text(), static_cast<const char*>(data.data()), data.size());
        m_buffer.consume(m_buffer.size());
        if (m_ended) return;
        if (!ReadMore()) {
            m_stalled.store(true, std::memory_order_release);
            return;
        }
        Read();
    }

    void Pump()
    {
        if (!m_open || m_writing || m_ended || m_queue.empty()) return;
        m_writing = true;
        auto& item = m_queue.front();
        auto self = this->shared_from_this();
        switch (item.kind) {
        case Outgoing::Kind::Text:
            m_ws.text(true);
            m_ws.async_write(asio::buffer(item.text),
                             [self](beast::error_code ec, std::size_t) { self->Written(ec, "sending"); });
            break;
        case Outgoing::Kind::Binary:
            m_ws.binary(true);
            m_ws.async_write(asio::buffer(item.bytes),
                             [self](beast::error_code ec, std::size_t) { self->Written(ec, "sending"); });
            break;
        case Outgoing::Kind::Ping:
            m_ws.async_ping({}, [self](beast::error_code ec) {
                self->m_pingQueued = false;
                self->Written(ec, "sending a ping");
            });
            break;
        case Outgoing::Kind::Close:
            m_ws.async_close(
                websocket::close_reason(static_cast<websocket::close_code>(item.code), item.text),
                [self](beast::error_code ec) { self->CloseSent(ec); });
            break;
        }
    }

    void Written(const beast::error_code& ec, const char* stage)
    {
        m_writing = false;
        if (m_ended) return;
        m_queuedBytes -= m_queue.front().text.size() + m_queue.front().bytes.size();
        m_queue.pop_front();
        if (ec) {
            Failed(stage, ec);
            return;
        }
        Pump();
    }

    void CloseSent(const beast::error_code& ec)
    {
        m_writing = false;
        if (m_ended) return;
        if (ec) {
            Failed("closing", ec);
            return;
        }
        // The read loop usually reports the peer's answer first; if not, report it here.
        const auto& reason = m_ws.reason();
        if (reason.code != websocket::close_code::none)
            ClosedByHandshake(reason.code, std::string(reason.reason.data(), reason.reason.size()));
        else
            ClosedByHandshake(m_closeCode, m_closeReason);
    }

    beast::flat_buffer m_buffer;
    std::deque<Outgoing> m_queue;
    bool m_open = false;
    bool m_writing = false;
    bool m_pingQueued = false;
    bool m_closeQueued = false;
    bool m_ended = false;
    bool m_overflowed = false;
    std::size_t m_maxQueued = 0;
    std::size_t m_queuedBytes = 0; // of the messages in m_queue
    std::atomic<bool> m_stalled{false};
};

} // namespace tilehost::engine::websocket_detail
