// Our client connection against a bare synchronous Beast client, both reading from our server on
// loopback in the same run: pushes of 200-byte messages, and request/response round trips.
#include "engine/websocket/WebSocketConnection.h"
#include "engine/websocket/WebSocketServer.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "RateReport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

using namespace tilehost::engine;
namespace beast = boost::beast;
using tcp = boost::asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Drives two clients of one in-process server in turn from the benchmark thread. Setup starts the
// server, connects a blocking Beast stream and then a WebSocketConnection, whose events go into a
// QueueingHandler that the thread drains with Take. Requests are sent as text, and PushServer
// answers with a burst or an echo. Each client must collect exactly as many replies as it asked
// for, or leftovers would be counted in its next batch.
constexpr std::size_t MessageSize = 200;

// "push N" gets N binary messages back; anything else is echoed.
class PushServer : public IWebSocketServerHandler {
public:
    // Set by Setup after construction, because the server itself is constructed from this handler.
    // It must be in place before a client sends anything.
    WebSocketServer* server = nullptr;
    void OnText(WebSocketClientId client, std::string text) override
    {
        // rfind with position 0 matches only at the start of the text. "push 1000" leaves "1000"
        // for stoi, while the round-trip request of 'r' characters is echoed.
        if (text.rfind("push ", 0) == 0) {
            const int count = std::stoi(text.substr(5));
            for (int i = 0; i < count; ++i) server->SendBinary(client, std::vector<std::uint8_t>(MessageSize, 'p'));
        } else {
            server->SendText(client, std::move(text));
        }
    }
};

// Queues what arrives under a lock, the way the host does, for the waiting thread to take.
class QueueingHandler : public IWebSocketHandler {
public:
    // The open event is queued as an empty message, so Take(1) can wait for it like for any other.
    void OnOpen() override { Push({}); }
    void OnText(std::string text) override { Push(std::move(text)); }
    void OnBinary(std::vector<std::uint8_t> data) override { Push(std::string(data.begin(), data.end())); }
    void OnClose(std::uint16_t, std::string) override {}
    void OnError(const WebSocketErrorInfo&) override {}

    // Takes `count` messages, waiting for them.
    void Take(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        while (count > 0) {
            // Waiting releases the lock, so Push can get in. With 300 messages queued and 1,000
            // wanted, 300 are dropped and the loop waits for the other 700. There is no time
            // limit, so the caller may ask only for what is sure to arrive.
            m_cv.wait(lock, [&] { return !m_queue.empty(); });
            const auto n = std::min(count, m_queue.size());
            for (std::size_t i = 0; i < n; ++i) m_queue.pop_front();
            count -= n;
        }
    }

private:
    void Push(std::string message)
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(message));
        }
        // Notified after the lock is released, so the woken thread need not wait for this one to
        // let go of it.
        m_cv.notify_one();
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::string> m_queue;
};

struct Setup {
    Setup() : handler(std::make_shared<PushServer>()), server(handler)
    {
        handler->server = &server;
        const auto port = std::to_string(server.Port());
        bare.next_layer().connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), server.Port()));
        // Turns off Nagle's algorithm, which could hold back small writes and distort the round
        // trips.
        bare.next_layer().set_option(tcp::no_delay(true));
        bare.handshake("127.0.0.1:" + port, "/");
        ours = std::make_unique<WebSocketConnection>("ws://127.0.0.1:" + port + "/");
        // Set before Open, so that the open event waited for below cannot be missed.
        ours->SetHandler(queue);
        ours->Open();
        queue->Take(1); // the open event
    }
    // Members are built in this order and destroyed in reverse: the server needs the handler, the
    // bare stream needs io, and the connection goes before the queue it reports to.
    std::shared_ptr<PushServer> handler;
    WebSocketServer server;
    boost::asio::io_context io;
    beast::websocket::stream<tcp::socket> bare{io};
    beast::flat_buffer buffer;
    std::shared_ptr<QueueingHandler> queue = std::make_shared<QueueingHandler>();
    std::unique_ptr<WebSocketConnection> ours;
};

void BM_Pushes(benchmark::State& state)
{
    Setup setup;
    const auto count = static_cast<int>(state.range(0));
    double bareSeconds = 0, oursSeconds = 0, items = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        setup.bare.text(true);
        // The buffer only refers to the temporary string, which is enough because write blocks
        // until the data is sent.
        setup.bare.write(boost::asio::buffer("push " + std::to_string(count)));
        for (int i = 0; i < count; ++i) {
            setup.bare.read(setup.buffer);
            // read appends to the buffer, so without this it would grow by 200 bytes with each
            // message.
            setup.buffer.consume(setup.buffer.size());
        }
        bareSeconds += std::chrono::duration<double>(Clock::now() - start).count();

        start = Clock::now();
        setup.ours->SendText("push " + std::to_string(count));
        setup.queue->Take(static_cast<std::size_t>(count));
        oursSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        // Counted once, although each client received this many: the rates are per client.
        items += count;
    }
    ReportRates(state, bareSeconds, oursSeconds, items, "msgs_per_s");
}
BENCHMARK(BM_Pushes)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RoundTrips(benchmark::State& state)
{
    Setup setup;
    const std::string request(MessageSize, 'r');
    double bareSeconds = 0, oursSeconds = 0, items = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (int i = 0; i < 100; ++i) {
            setup.bare.text(true);
            setup.bare.write(boost::asio::buffer(request));
            setup.bare.read(setup.buffer);
            setup.buffer.consume(setup.buffer.size());
        }
        bareSeconds += std::chrono::duration<double>(Clock::now() - start).count();

        start = Clock::now();
        for (int i = 0; i < 100; ++i) {
            setup.ours->SendText(request);
            // Waiting for each echo before the next send keeps one request under way, so this
            // measures latency and not throughput.
            setup.queue->Take(1);
        }
        oursSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        items += 100;
    }
    ReportRates(state, bareSeconds, oursSeconds, items, "trips_per_s");
}
BENCHMARK(BM_RoundTrips)->Unit(benchmark::kMillisecond);

} // namespace
