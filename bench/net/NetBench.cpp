// The whole path from a game server to a script callback of NetManagerCS (socket, queue,
// per-frame drain, transporter, protocol, callback), against a bare synchronous Beast client
// reading the same stream from the same server in the same run. Each runs against two servers:
// the development server (its one Lua thread is the bottleneck) and a peer writing prepared
// frames as fast as the socket takes them (FastPeer.h), which measures the clients alone.
#include "engine/core/Log.h"
#include "engine/frame/Engine.h"
#include "engine/scene/GameObject.h"
#include "host/net/devserver/DevServer.h"
#include "host/net/socket/PackageProtocol.h"
#include "host/net/socket/codec/Encoder.h"
#include "host/setup/HostSetup.h"
#include "lua/Environment.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "RateReport.h"
#include "net/FastPeer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <thread>

namespace {

using namespace tilehost;
namespace beast = boost::beast;
using tcp = boost::asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using host::Bytes;
using host::PackageType;

// Pushes carry 200-byte JSON bodies: {"text":"xx...x"}.
constexpr const char* kMainLua = R"(
local s = Host.DevServer
local body = {text = string.rep("x", 189)}
s.On("bench.push", function(session, msg)
    for i = 1, msg.n do s.Push(session, "onBench", body) end
end)
s.On("bench.echo", function(session, msg) return msg end)
)";

// The development server on a thread of its own, in a folder of its own.
class ServerThread {
  public:
    ServerThread()
        : m_folder(std::filesystem::temp_directory_path() /
                   ("tilehost-netbench-" + std::to_string(std::random_device{}())))
    {
        std::filesystem::create_directories(m_folder);
        std::ofstream(m_folder / "server.json") << "{}";
        std::ofstream(m_folder / "main.lua") << kMainLua;
        // A script environment belongs to the thread that made it: the server is made on its own.
        std::promise<std::uint16_t> port;
        m_thread = std::thread([this, &port] {
            host::DevServerOptions options;
            options.folder = m_folder;
            options.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
            host::DevServer server(options);
            port.set_value(server.Port());
            const auto start = Clock::now();
            while (!m_stop) {
                server.Wait(std::chrono::milliseconds(5));
                server.Poll(std::chrono::duration<double>(Clock::now() - start).count());
            }
        });
        m_port = port.get_future().get();
    }
    ~ServerThread()
    {
        m_stop = true;
        m_thread.join();
        std::filesystem::remove_all(m_folder);
    }
    std::uint16_t Port() const { return m_port; }

  private:
    std::filesystem::path m_folder;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

Bytes Frame(PackageType type, std::string_view body = {})
{
    return host::PackageProtocol::encode(
        type, host::ByteView(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
}

Bytes Request(std::uint32_t id, std::string_view route, std::string_view json)
{
    Bytes msg{0};
    host::Encoder::writeUInt32(msg, id);
    msg.push_back(static_cast<std::uint8_t>(route.size()));
    msg.insert(msg.end(), route.begin(), route.end());
    msg.insert(msg.end(), json.begin(), json.end());
    return host::PackageProtocol::encode(PackageType::PKG_DATA, msg);
}

// A synchronous Beast client that speaks just enough of the protocol to read the stream.
struct BareClient {
    explicit BareClient(std::uint16_t port)
    {
        ws.next_layer().connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
        ws.next_layer().set_option(tcp::no_delay(true));
        ws.handshake("127.0.0.1:" + std::to_string(port), "/");
        ws.binary(true);
        Write(Frame(
            PackageType::PKG_HANDSHAKE,
            R"({"sys":{"type":"js-websocket","version":"0.0.1","rsa":{},"protoVersion":0},"user":{}})"));
        Read();
        Write(Frame(PackageType::PKG_HANDSHAKE_ACK));
    }
    void Write(const Bytes& bytes) { ws.write(boost::asio::buffer(bytes)); }
    void Read()
    {
        ws.read(buffer);
        buffer.consume(buffer.size());
    }
    boost::asio::io_context io;
    beast::websocket::stream<tcp::socket> ws{io};
    beast::flat_buffer buffer;
    std::uint32_t nextId = 1;
};

// An engine with the host installed and a script that counts what NetManagerCS hands it.
struct ScriptClient {
    explicit ScriptClient(std::uint16_t port)
    {
        engine::EngineLog::Instance().SetMainThread(std::this_thread::get_id());
        host::InstallHost(engine);
        engine::GameObject& dov = engine.GetWorld().CreateGameObject("DOV");
        engine.GetWorld().DontDestroyOnLoad(dov);
        for (const auto& bind : host::HostBindings())
            env.Bind(bind);
        env.Run(R"(
count = 0
connected = false
local function noop() end
net = Host.NetManagerCS()
net:SetProtoModel(Host.QuinceClientProtoMode.Json)
net:OnJson(Host.NetEventName.EConnected, function() connected = true end)
function push(n) net:Request("bench.push", {n = n}, noop) end
-- Each response asks for the next round trip until `trips` have been made.
trips = 0
net:RegProcessMessage(function(type, id, route, data)
    count = count + 1
    if route == "bench.echo" and count < trips then net:Request("bench.echo", {}, noop) end
end)
)",
                "=client");
        env.Run("net:InitClient('127.0.0.1', " + std::to_string(port) + ")", "=connect");
        while (!env.Global<bool>("connected"))
            Frame();
    }
    ~ScriptClient() { env.Dispose(); }
    void Frame() { engine.Step(0); }
    // Frames until the script has counted `target` messages.
    void StepUntil(int target)
    {
        while (env.Global<int>("count") < target)
            Frame();
    }

    engine::Engine engine;
    lua::Environment env;
};

template <class Server> void BM_Pushes(benchmark::State& state)
{
    Server server;
    BareClient bare(server.Port());
    ScriptClient ours(server.Port());
    const auto n = static_cast<int>(state.range(0));
    const std::string body = "{\"n\":" + std::to_string(n) + "}";
    double bareSeconds = 0, oursSeconds = 0, items = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        bare.Write(Request(bare.nextId++, "bench.push", body));
        for (int i = 0; i <= n; ++i) // the pushes, then the response
            bare.Read();
        bareSeconds += std::chrono::duration<double>(Clock::now() - start).count();

        start = Clock::now();
        const int target = ours.env.Global<int>("count") + n + 1;
        ours.env.Run("push(" + std::to_string(n) + ")", "=push");
        ours.StepUntil(target);
        oursSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        items += n;
    }
    ReportRates(state, bareSeconds, oursSeconds, items, "msgs_per_s");
}
BENCHMARK(BM_Pushes<ServerThread>)->Name("BM_Pushes/devserver")->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pushes<bench::FastPeer>)->Name("BM_Pushes/fastpeer")->Arg(2000)->Unit(benchmark::kMillisecond);

template <class Server> void BM_RoundTrips(benchmark::State& state)
{
    Server server;
    BareClient bare(server.Port());
    ScriptClient ours(server.Port());
    constexpr int kTrips = 200;
    double bareSeconds = 0, oursSeconds = 0, items = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (int i = 0; i < kTrips; ++i) {
            bare.Write(Request(bare.nextId++, "bench.echo", "{}"));
            bare.Read();
        }
        bareSeconds += std::chrono::duration<double>(Clock::now() - start).count();

        start = Clock::now();
        const int target = ours.env.Global<int>("count") + kTrips;
        ours.env.Run("trips = " + std::to_string(target) + "; net:Request('bench.echo', {}, function() end)",
                     "=trip");
        ours.StepUntil(target);
        oursSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        items += kTrips;
    }
    ReportRates(state, bareSeconds, oursSeconds, items, "trips_per_s");
}
BENCHMARK(BM_RoundTrips<ServerThread>)->Name("BM_RoundTrips/devserver")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundTrips<bench::FastPeer>)->Name("BM_RoundTrips/fastpeer")->Unit(benchmark::kMillisecond);

} // namespace
