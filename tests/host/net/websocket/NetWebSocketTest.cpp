// The channel against real servers on loopback: Python's websockets (an independent peer) and
// our Beast server for wss.
#include "host/net/websocket/NetWebSocket.h"

#include "engine/core/Log.h"
#include "engine/websocket/TestPeers.h"
#include "engine/websocket/WebSocketServer.h"
#include "host/net/websocket/FrameLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace tilehost;
using host::NetBytes;
using host::NetWebSocket;
using host::NetWebSocketComp;
using host::test::FrameLoop;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// What the callbacks of one handle received, in order.
struct Received {
    std::vector<std::string> events;

    // The callbacks capture this, so the object must stay in place for as long as the handle can
    // still deliver. Each event gets its kind as a prefix, so one list shows the order across all
    // callbacks.
    void Attach(NetWebSocket& ws)
    {
        ws.OnOpen([this](const std::string& s) { events.push_back("open:" + s); });
        ws.OnClose([this](const std::string& s) { events.push_back("close:" + s); });
        ws.OnError([this](const std::string& s) { events.push_back("error:" + s); });
        ws.OnMessage([this](const std::string& s) { events.push_back("text:" + s); });
        ws.OnData([this](const NetBytes& d) { events.push_back("data:" + std::string(d.begin(), d.end())); });
    }
    // rfind from position 0 can match only at the start, so a payload that happens to contain the
    // prefix does not count.
    bool Has(const std::string& prefix) const
    {
        for (const auto& e : events)
            if (e.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

struct LogLines {
    LogLines()
    {
        engine::EngineLog::Instance().SetMainThread(std::this_thread::get_id());
        id = engine::EngineLog::Instance().AddListener(
            [this](const engine::LogEntry& e) { entries.push_back(e); });
    }
    // The listener captures this and must be gone before the entries are.
    ~LogLines() { engine::EngineLog::Instance().RemoveListener(id); }
    bool Has(engine::LogType type, const std::string& part) const
    {
        for (const auto& e : entries)
            if (e.type == type && e.message.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<engine::LogEntry> entries;
    engine::EngineLog::ListenerId id;
};

// The log is declared first, so it listens before the engine is built and until after it is
// destroyed.
class ChannelTest : public ::testing::Test {
  protected:
    std::string EchoUrl() { return "ws://127.0.0.1:" + std::to_string(peer.Port()) + "/"; }
    // Opens `ws` to the echo peer and waits for the open event.
    void OpenEcho(NetWebSocket& ws, Received& got)
    {
        got.Attach(ws);
        ws.Open(EchoUrl());
        ASSERT_TRUE(loop.StepUntil([&] { return got.Has("open:"); }));
    }
    // Steps no frames, so arriving events pile up in the queue and a test can then choose the
    // frame that drains them.
    bool WaitQueued(const NetWebSocketComp* comp, std::size_t count)
    {
        return FrameLoop::WaitUntil([&] { return comp->QueuedCount() >= count; });
    }

    LogLines log;
    FrameLoop loop{host::RegisterNetWebSocketComponents};
    engine::test::PythonPeer peer{"ws"};
};

TEST_F(ChannelTest, OpensSendsTextAndBinaryAndReportsTheServersClose)
{
    NetWebSocket ws;
    Received got;
    OpenEcho(ws, got);
    ws.Send(std::string("hello"));
    ws.Send(NetBytes{0x00, 'b', 0xff});
    ASSERT_TRUE(loop.StepUntil([&] { return got.events.size() >= 3; }));
    // A command to the peer, which closes with this code and reason. Only the reason reaches the
    // callback.
    ws.Send(std::string("close 4001 bye"));
    ASSERT_TRUE(loop.StepUntil([&] { return got.Has("close:"); }));
    // The length 8 is given because the payload holds a zero byte, which would otherwise end the
    // literal: five characters of "data:" and three bytes.
    EXPECT_THAT(got.events, ElementsAre("open:", "text:hello", std::string("data:\0b\xff", 8), "close:bye"));
}

TEST_F(ChannelTest, ThreeMessagesBetweenTwoFramesArriveInTheNextFrameInOrder)
{
    NetWebSocket ws;
    Received got;
    OpenEcho(ws, got);
    ws.Send(std::string("burst 3"));
    // All three must be queued before the single step, or the test would not show that one frame
    // delivers them together.
    ASSERT_TRUE(WaitQueued(ws.Component(), 3));
    loop.engine.Step(0);
    EXPECT_THAT(got.events, ElementsAre("open:", "data:m0", "data:m1", "data:m2"));
}

TEST_F(ChannelTest, ABurstDrainedWhileItArrivesKeepsItsOrder)
{
    NetWebSocket ws;
    Received got;
    OpenEcho(ws, got);
    ws.Send(std::string("burst 500"));
    // 501 is the open event plus 500 messages. The exact count is checked next, so that a
    // duplicate is noticed as well.
    ASSERT_TRUE(loop.StepUntil([&] { return got.events.size() >= 501; }));
    ASSERT_EQ(got.events.size(), 501u);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(got.events[i + 1], "data:m" + std::to_string(i));
}

TEST_F(ChannelTest, PauseHoldsEventsInOrderAndACallbackCanPauseMidDrain)
{
    NetWebSocket ws;
    Received got;
    OpenEcho(ws, got);
    ws.SetPause(true);
    ws.Send(std::string("burst 2"));
    ASSERT_TRUE(WaitQueued(ws.Component(), 2));
    // Two frames pass while three would-be deliveries are ruled out by the list, which still holds
    // only the open event.
    loop.engine.Step(0);
    loop.engine.Step(0);
    EXPECT_THAT(got.events, ElementsAre("open:"));
    ws.SetPause(false);
    loop.engine.Step(0);
    EXPECT_THAT(got.events, ElementsAre("open:", "data:m0", "data:m1"));

    // The first of three pauses the channel: the other two wait.
    ws.OnData([&](const NetBytes& d) {
        got.events.push_back("data:" + std::string(d.begin(), d.end()));
        ws.SetPause(true);
    });
    ws.Send(std::string("burst 3"));
    ASSERT_TRUE(WaitQueued(ws.Component(), 3));
    loop.engine.Step(0);
    EXPECT_EQ(got.events.back(), "data:m0");
    // m0 was taken from the queue before the pause took effect, so two of the three remain.
    EXPECT_EQ(ws.Component()->QueuedCount(), 2u);
}

TEST_F(ChannelTest, TextWithoutACallbackIsDiscardedAndOpeningAnOpenChannelDoesNothing)
{
    NetWebSocket ws;
    Received got;
    OpenEcho(ws, got);
    // Clears the callback, so the echoed text has nobody to go to.
    ws.OnMessage(nullptr);
    ws.Open(EchoUrl()); // already open: no second connection, no event
    ws.Send(std::string("dropped"));
    // Serves as a marker: it is sent after the text, so once its data arrives the text has already
    // passed through the queue.
    ws.Send(std::string("burst 1"));
    ASSERT_TRUE(loop.StepUntil([&] { return got.Has("data:m0"); }));
    EXPECT_THAT(got.events, ElementsAre("open:", "data:m0"));
    // The text was dropped and not kept for a later callback.
    EXPECT_EQ(ws.Component()->QueuedCount(), 0u);
}

TEST_F(ChannelTest, CloseBeginsTheCloseAndItsEventIsStillDelivered)
{
    NetWebSocket ws;
    Received got;
    OpenEcho(ws, got);
    ws.Close();
    // The channel lets go of the connection at once, although its close event is still to come.
    EXPECT_FALSE(ws.Component()->HasConnection());
    ws.Send(std::string("nowhere")); // no connection: ignored
    ASSERT_TRUE(loop.StepUntil([&] { return got.Has("close:"); }));
    EXPECT_THAT(got.events, ElementsAre("open:", "close:"));
    // The peer reports what it saw, which confirms a normal closing handshake with code 1000.
    EXPECT_THAT(peer.ReadLine(), StartsWith("closed 1000"));
}

TEST_F(ChannelTest, ACallbackThatThrowsConsumesItsEventAndLeavesTheRestForTheNextFrame)
{
    NetWebSocket ws;
    Received got;
    OpenEcho(ws, got);
    ws.OnData([&](const NetBytes& d) {
        got.events.push_back("data:" + std::string(d.begin(), d.end()));
        // The open event is the first entry, so a size of 2 means m0. It is recorded before the
        // throw, which lets the list show that it is not delivered again.
        if (got.events.size() == 2) throw Error("callback failed");
    });
    ws.Send(std::string("burst 3"));
    ASSERT_TRUE(WaitQueued(ws.Component(), 3));
    loop.engine.Step(0);
    EXPECT_THAT(got.events, ElementsAre("open:", "data:m0"));
    // Of three events the failed one is used up and two are left. The exception goes to the log
    // and does not leave Step.
    EXPECT_EQ(ws.Component()->QueuedCount(), 2u);
    EXPECT_TRUE(log.Has(engine::LogType::Exception, "callback failed"));
    loop.engine.Step(0);
    EXPECT_THAT(got.events, ElementsAre("open:", "data:m0", "data:m1", "data:m2"));
}

TEST_F(ChannelTest, ASecondHandleReplacesTheChannelAndTheFirstHearsNothingMore)
{
    auto first = std::make_unique<NetWebSocket>();
    Received firstGot;
    OpenEcho(*first, firstGot);
    // Taken now because the handle returns null once it is replaced; the pointer must not be used
    // after the second handle exists.
    NetWebSocketComp* old = first->Component();
    first->Send(std::string("burst 2"));
    ASSERT_TRUE(WaitQueued(old, 2));

    // Creating the handle is enough to replace the channel, even before Open is called on it.
    NetWebSocket second;
    EXPECT_EQ(first->Component(), nullptr);
    EXPECT_FALSE(first->Pause());
    EXPECT_EQ(NetWebSocketComp::Instance(), second.Component());
    // A handle without a component ignores the call.
    first->Send(std::string("ignored"));
    // The replaced connection finishes its closing handshake under the new component.
    EXPECT_THAT(peer.ReadLine(), StartsWith("closed 1000"));
    // These frames give the two messages that were queued on the old channel a chance to show up,
    // which they must not.
    for (int i = 0; i < 5; ++i)
        loop.engine.Step(0);
    EXPECT_THAT(firstGot.events, ElementsAre("open:"));

    Received secondGot;
    OpenEcho(second, secondGot);
    EXPECT_THAT(secondGot.events, ElementsAre("open:"));
}

TEST_F(ChannelTest, AConnectionStillOpeningIsClosedAndNeverDeliversIntoTheNextOne)
{
    engine::test::SilentListener silent; // accepts, never answers the upgrade
    NetWebSocket ws;
    Received got;
    got.Attach(ws);
    ws.Open("ws://127.0.0.1:" + std::to_string(silent.Port()) + "/");
    loop.engine.Step(0);
    // The first attempt is not open yet, so this call replaces it, whereas Open on an open channel
    // does nothing.
    ws.Open(EchoUrl());
    ASSERT_TRUE(loop.StepUntil([&] { return got.Has("open:"); }));
    for (int i = 0; i < 5; ++i)
        loop.engine.Step(0);
    // One open event and nothing else: the abandoned attempt reports neither a close nor an error.
    EXPECT_THAT(got.events, ElementsAre("open:"));
}

TEST_F(ChannelTest, ErrorTexts)
{
    // The space at the end belongs to the text, since the status is appended straight after it.
    // With a message of its own, as with "boom", the status is left out.
    EXPECT_EQ(NetWebSocketComp::ErrorText({}), "Unknown Error ");
    EXPECT_EQ(NetWebSocketComp::ErrorText({"", engine::WebSocketHttpStatus{403, "Forbidden"}}),
              "Unknown Error Status Code from Server: 403 and Message: Forbidden");
    EXPECT_EQ(NetWebSocketComp::ErrorText({"boom", engine::WebSocketHttpStatus{500, "Oops"}}), "boom");

    // A server that answers the upgrade with 404.
    engine::test::PythonPeer http("http");
    NetWebSocket ws;
    Received got;
    got.Attach(ws);
    ws.Open("ws://127.0.0.1:" + std::to_string(http.Port()) + "/");
    ASSERT_TRUE(loop.StepUntil([&] { return got.Has("error:"); }));
    EXPECT_THAT(got.events,
                ElementsAre("error:Unknown Error Status Code from Server: 404 and Message: Nothing Here"));
    // The I/O thread wrote its line before it queued the event; the frame that drained the event
    // may have flushed the log just before, so deliver what is pending now.
    engine::EngineLog::Instance().Flush();
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Status Code from Server: 404"));
    EXPECT_TRUE(log.Has(engine::LogType::Log, "HandleSocketError"));

    // A refused port: the failure's own message.
    std::uint16_t refused = 0;
    {
        // The listener lives only inside this block. Its port was free a moment ago and now has
        // nobody listening, so connecting to it is refused.
        engine::test::SilentListener gone;
        refused = gone.Port();
    }
    got.events.clear();
    ws.Open("ws://127.0.0.1:" + std::to_string(refused) + "/");
    ASSERT_TRUE(loop.StepUntil([&] { return got.Has("error:"); }));
    ASSERT_EQ(got.events.size(), 1u);
    // The wording depends on the system, so the test asks only for some text other than the
    // fallback.
    EXPECT_THAT(got.events[0], ::testing::Not(HasSubstr("Unknown Error")));
    EXPECT_GT(got.events[0].size(), std::string("error:").size());
}

TEST_F(ChannelTest, ABadAddressThrowsAndLeavesTheChannelAsItWas)
{
    NetWebSocket ws;
    Received got;
    OpenEcho(ws, got);
    // Closed first, so that the missing connection afterwards shows that the failed Open left
    // nothing behind.
    ws.Close();
    EXPECT_THROW(ws.Open("http://127.0.0.1/"), Error);
    EXPECT_FALSE(ws.Component()->HasConnection());
}

// At exit the engine goes with the channel still open, or with its close just begun: the server
// must see a closing handshake, not a dropped connection, over ws and over wss.
TEST(ChannelShutdown, DestroyingTheEngineClosesTheConnectionNormally)
{
    // Each pair is (secure, close first), which gives all four combinations.
    for (const auto& [secure, closeFirst] :
         {std::pair{false, false}, {false, true}, {true, false}, {true, true}}) {
        SCOPED_TRACE(std::string(secure ? "wss" : "ws") + (closeFirst ? ", closed first" : ""));
        const auto& certs = engine::test::TestCertificates::Get();
        auto recorder = std::make_shared<engine::test::ServerRecorder>();
        engine::WebSocketServerSettings settings;
        if (secure) {
            settings.certificateFile = certs.localhostCert;
            settings.privateKeyFile = certs.localhostKey;
            // These settings are static and outlast the engine, so the file must be set before
            // Open and cleared again, or later tests would inherit it.
            NetWebSocketComp::Settings().caFile = certs.caFile;
        }
        engine::WebSocketServer server(recorder, settings);

        // Held by pointer so the engine can be destroyed in the middle of the test while the
        // server keeps running and recording.
        auto loop = std::make_unique<FrameLoop>(host::RegisterNetWebSocketComponents);
        NetWebSocket ws;
        Received got;
        got.Attach(ws);
        ws.Open(std::string(secure ? "wss://localhost:" : "ws://127.0.0.1:") + std::to_string(server.Port()) +
                "/");
        // An error ends the wait as well, so a failed connection is reported by its text on the
        // next line and not after thousands of frames.
        ASSERT_TRUE(loop->StepUntil([&] { return got.Has("open:") || got.Has("error:"); }));
        ASSERT_THAT(got.events, ElementsAre("open:"));
        if (closeFirst) ws.Close();
        // Destroys the engine while the handle still exists, with the connection open or its close
        // just begun.
        loop.reset();
        NetWebSocketComp::Settings().caFile.clear();

        // Waits for an error too, so that a dropped connection fails below with its own text and
        // not as a timeout.
        ASSERT_TRUE(recorder->WaitFor([](auto& entries) {
            return !entries.empty() && (entries.back().event.kind == engine::test::Event::Kind::Close ||
                                        entries.back().event.kind == engine::test::Event::Kind::Error);
        }));
        const auto end = recorder->Entries().back().event;
        EXPECT_EQ(end.kind, engine::test::Event::Kind::Close) << end.text;
        EXPECT_EQ(end.code, engine::WebSocketCloseCode::Normal);
    }
}

TEST(ChannelTls, OpensWssAgainstATestCertificateAuthority)
{
    const auto& certs = engine::test::TestCertificates::Get();
    auto recorder = std::make_shared<engine::test::ServerRecorder>();
    engine::WebSocketServerSettings settings;
    settings.certificateFile = certs.localhostCert;
    settings.privateKeyFile = certs.localhostKey;
    engine::WebSocketServer server(recorder, settings);
    // Set after the server is built because the recorder needs its address to send the echo.
    recorder->echoThrough = &server;

    FrameLoop loop{host::RegisterNetWebSocketComponents};
    NetWebSocketComp::Settings().caFile = certs.caFile;
    NetWebSocket ws;
    Received got;
    got.Attach(ws);
    ws.Open("wss://localhost:" + std::to_string(server.Port()) + "/");
    ASSERT_TRUE(loop.StepUntil([&] { return got.Has("open:") || got.Has("error:"); }));
    // Sent only once the wait is over; the echo then shows that data passes both ways over TLS and
    // not just that the handshake succeeded.
    ws.Send(std::string("secure"));
    ASSERT_TRUE(loop.StepUntil([&] { return got.events.size() >= 2; }));
    NetWebSocketComp::Settings().caFile.clear();
    EXPECT_THAT(got.events, ElementsAre("open:", "text:secure"));
}

} // namespace

TEST_F(ChannelTest, AFloodingServerIsReadOnlyAsFastAsFramesDrainItAndNothingIsLost)
{
    // Limits returns a shared static object, so the old values are kept here and put back before
    // the first assertion that could leave the test after the flood.
    auto& limits = NetWebSocketComp::Limits();
    const NetWebSocketComp::DrainLimits saved = limits;
    // The first value bounds the bytes in the queue and the second the events of one frame; both
    // are checked at the end.
    limits = {64 * 1024, 50, 10.0};
    NetWebSocket ws;
    Received got;
    OpenEcho(ws, got);
    constexpr int kMessages = 20000, kSize = 200;
    // 20000 messages of 200 bytes are about 4 MB, some 61 times the queue bound, so the server
    // must be held back for the test to pass.
    ws.Send(std::string("flood ") + std::to_string(kMessages) + " " + std::to_string(kSize));
    std::size_t mostQueued = 0, mostPerFrame = 0;
    // At 50 events a frame at least 400 steps are needed. The step limit only keeps a stalled
    // connection from looping forever.
    for (int step = 0; step < 100000 && got.events.size() < kMessages + 1u; ++step) {
        // Measured before the step, when the queue holds what has arrived since the last drain.
        mostQueued = std::max(mostQueued, ws.Component()->QueuedBytes());
        const std::size_t before = got.events.size();
        loop.engine.Step(0);
        mostPerFrame = std::max(mostPerFrame, got.events.size() - before);
        // Sleeps only after a frame that delivered nothing, to let the I/O thread catch up without
        // slowing the drain.
        if (got.events.size() == before) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    limits = saved;
    ASSERT_EQ(got.events.size(), kMessages + 1u);
    EXPECT_LE(mostPerFrame, 50u);              // every frame ends after its budget
    // One message beyond the bound is allowed, as the one that crosses it is still queued whole:
    // 65536 + 200 bytes.
    EXPECT_LE(mostQueued, 64u * 1024 + kSize); // reading stopped at the bound
    // The space after the number ends it, so "m1 " does not match "m10 ".
    for (int i = 0; i < kMessages; ++i)        // in order, none lost
        ASSERT_TRUE(got.events[i + 1].starts_with("data:m" + std::to_string(i) + " ")) << i;
}
