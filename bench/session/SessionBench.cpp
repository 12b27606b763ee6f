// Pushes through the session's receive path (reassembly, package state, message decoding, the
// emit to a route listener) against decoding the same frames alone, in the same run: the session
// should add little to the wire format's own cost.
#include "engine/frame/Engine.h"
#include "host/net/session/NetComponents.h"
#include "host/net/session/QuinceClient.h"
#include "host/net/socket/MessageProtocol.h"
#include "host/net/socket/PackageProtocol.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

using namespace tilehost;
using namespace tilehost::host;

namespace {

// Feeds one prebuilt buffer of 64 identical pushes to two receivers in every iteration: whole to
// the transporter's onData, from which each push must reach a JSON listener on the client, and
// then frame by frame to PackageProtocol and MessageProtocol. A handshake package has to go in
// before the timed loop. The listener and the plain decoder each keep a count, and the rates stand
// only if the two agree.
constexpr int kFramesPerMessage = 64;

// A push of a 200-byte JSON body on a plain route.
Bytes PushFrame()
{
    std::string body = R"({"seat":2,"tile":31,"action":"discard","text":")";
    // The opening part has 47 characters, so 200 - 47 - 2 = 151 fillers plus the closing quote and
    // brace give exactly 200.
    body += std::string(200 - body.size() - 2, 'x') + "\"}";
    const std::string route = "table.event";
    // One flag byte (3 << 1 = 6), one length byte (11 here), the route and the body: 1 + 1 + 11 +
    // 200 = 213 bytes.
    const std::string text = std::string(1, char(3 << 1)) + char(route.size()) + route + body;
    const Bytes message(text.begin(), text.end());
    return PackageProtocol::encode(PackageType::PKG_DATA, message);
}

Bytes Repeated(const Bytes& frame, int count)
{
    Bytes out;
    for (int i = 0; i < count; ++i)
        out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void Session(benchmark::State& state)
{
    engine::Engine engine;
    RegisterNetComponents(engine.GetWorld().Registry());
    engine.GetWorld().CreateGameObject("DOV");
    auto client = std::make_shared<QuinceClient>();
    auto transporter = std::make_shared<Transporter>();
    auto protocol = std::make_shared<Protocol>(client, transporter);
    std::int64_t received = 0;
    client->On("table.event",
               JsonListener(JsonListener::CallableType::Make([&](const JsonObject&) { ++received; })));
    // No connection is opened here, so the receive state is set by hand and the bytes go in
    // through onData.
    transporter->transportState = TransportState::readHead;
    protocol->start(nullptr, HandShakeService::Callback());
    const std::string hello = R"({"code":200,"sys":{"heartbeat":0}})";
    transporter->onData(
        PackageProtocol::encode(PackageType::PKG_HANDSHAKE,
                                ByteView(reinterpret_cast<const std::uint8_t*>(hello.data()), hello.size())));

    const Bytes frame = PushFrame();
    const Bytes message = Repeated(frame, kFramesPerMessage);
    // Baseline: the same frames split and decoded by the wire format alone.
    rapidjson::Document none;
    MessageProtocol wire(none, none, none);
    double sessionSeconds = 0, baseSeconds = 0;
    std::int64_t decoded = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        transporter->onData(message);
        auto t1 = std::chrono::steady_clock::now();
        // The frames are identical, so steps of frame.size() land on each frame's start.
        for (std::size_t at = 0; at < message.size(); at += frame.size()) {
            const Package package = PackageProtocol::decode(ByteView(message).subspan(at, frame.size()));
            // A frame that does not decode adds 0 and so shows up in the comparison of counts
            // below.
            decoded += wire.decode(package.body).has_value();
        }
        auto t2 = std::chrono::steady_clock::now();
        sessionSeconds += Seconds(t1 - t0);
        baseSeconds += Seconds(t2 - t1);
    }
    if (received != decoded) state.SkipWithError("the session lost pushes");
    state.counters["session_msgs_per_s"] = static_cast<double>(received) / sessionSeconds;
    state.counters["wire_only_msgs_per_s"] = static_cast<double>(decoded) / baseSeconds;
    // Both sides handled the same pushes, so 0.8 means that the session took 1.25 times as long.
    state.counters["ratio_vs_wire_only"] = baseSeconds / sessionSeconds;
}
BENCHMARK(Session)->Unit(benchmark::kMicrosecond);

} // namespace
