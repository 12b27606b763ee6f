#pragma once
// A game server for benchmarks that is never the bottleneck: blocking Beast sessions, one thread
// each, that answer the handshake and then write prepared frames as fast as the socket takes
// them. "bench.push" {n} is answered with n pushes of a 200-byte body and the response;
// "bench.echo" with its response at once. The messages are those the development server writes,
// made by its own codec.
#include "host/net/devserver/ServerCodec.h"
#include "host/net/socket/PackageProtocol.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <rapidjson/document.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <string>
#include <thread>

namespace tilehost::bench {

class FastPeer {
  public:
    FastPeer() : m_acceptor(m_io, {boost::asio::ip::make_address("127.0.0.1"), 0})
    {
        m_port = m_acceptor.local_endpoint().port();
        m_thread = std::thread([this] { AcceptLoop(); });
    }
    // The clients close first (they are made after the peer); a last connection wakes the acceptor.
    ~FastPeer()
    {
        m_stop = true;
        boost::system::error_code ignored;
        boost::asio::io_context io;
        boost::asio::ip::tcp::socket wake(io);
        wake.connect({boost::asio::ip::make_address("127.0.0.1"), m_port}, ignored);
        m_thread.join();
        for (auto& session : m_sessions)
            session.join();
    }
    FastPeer(const FastPeer&) = delete;
    FastPeer& operator=(const FastPeer&) = delete;

    std::uint16_t Port() const { return m_port; }

  private:
    using Bytes = host::Bytes;
    using Stream = boost::beast::websocket::stream<boost::asio::ip::tcp::socket>;

    void AcceptLoop()
    {
        for (;;) {
            boost::asio::ip::tcp::socket socket(m_io);
            boost::system::error_code error;
            m_acceptor.accept(socket, error);
            if (m_stop || error) return;
            m_sessions.emplace_back([this, s = std::move(socket)]() mutable { Serve(std::move(s)); });
        }
    }

    void Serve(boost::asio::ip::tcp::socket socket)
    {
        const rapidjson::Value none;
        host::ServerCodec codec(none, none, none);
        rapidjson::Document body;
        body.Parse(R"({"text":")" + std::string(189, 'x') + R"("})");
        const Bytes push = Data(codec.EncodePush("onBench", body));
        const rapidjson::Document empty(rapidjson::kObjectType);
        try {
            Stream ws(std::move(socket));
            ws.next_layer().set_option(boost::asio::ip::tcp::no_delay(true));
            ws.accept();
            ws.binary(true);
            boost::beast::flat_buffer buffer;
            Read(ws, buffer); // the client's handshake
            Write(ws, host::PackageProtocol::encode(host::PackageType::PKG_HANDSHAKE,
                                                    Text(R"({"code":200,"sys":{},"user":{}})")));
            Read(ws, buffer); // its acknowledgement
            for (;;) {
                const Bytes frame = Read(ws, buffer);
                const host::Package package = host::PackageProtocol::decode(frame);
                if (package.type != host::PackageType::PKG_DATA) continue;
                host::ClientMessage request = codec.Decode(package.body);
                if (request.route == "bench.push")
                    for (int i = request.data["n"].GetInt(); i > 0; --i)
                        Write(ws, push);
                if (request.id != 0) Write(ws, Data(codec.EncodeResponse(request.id, request.route, empty)));
            }
        } catch (const std::exception&) {
            // The client went away: the session is over.
        }
    }

    static Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }
    static Bytes Data(const Bytes& message)
    {
        return host::PackageProtocol::encode(host::PackageType::PKG_DATA, message);
    }
    static Bytes Read(Stream& ws, boost::beast::flat_buffer& buffer)
    {
        buffer.consume(buffer.size());
        ws.read(buffer);
        const auto* data = static_cast<const std::uint8_t*>(buffer.cdata().data());
        return Bytes(data, data + buffer.size());
    }
    static void Write(Stream& ws, const Bytes& bytes) { ws.write(boost::asio::buffer(bytes)); }

    boost::asio::io_context m_io;
    boost::asio::ip::tcp::acceptor m_acceptor;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::list<std::thread> m_sessions; // only the accept thread adds, before the destructor joins
};

} // namespace tilehost::bench
