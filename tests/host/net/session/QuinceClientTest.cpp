// Sessions against session_peer.py, an independent game server, on loopback. Heartbeat timing runs
// on the engine's frame-stepped clock: game time moves only when a test steps it.
#include "host/net/session/QuinceClient.h"

#include "SessionPeer.h"
#include "engine/core/Log.h"
#include "host/net/session/NetComponents.h"
#include "host/net/session/NetError.h"
#include "host/net/socket/JsonText.h"
#include "host/net/websocket/FrameLoop.h"
#include "host/net/websocket/NetWebSocketComp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace tilehost;
using host::JsonListener;
using host::JsonObject;
using host::NetError;
using host::ProtocolState;
using host::QuinceClient;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Counts the entries of /proc/self/fd, which exists on Linux. The directory being read has a
// descriptor of its own and is counted too; that adds the same to every call, so differences
// between two calls stay right.
int OpenDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

rapidjson::Document Json(const std::string& text)
{
    return host::JsonText::ParseObject(text, "test JSON");
}

// Exposes the next request id, to reach its wrap.
class TestClient : public QuinceClient {
  public:
    // Sets the id the next request will take, not the last one used.
    void SetNextRequestId(std::uint32_t id) { m_reqID = id; }
};

// Fixture that joins a client, an independent server process and a frame loop. What the client
// delivers is noted in seen, in order; what the server received is read line by line from peer. A
// test causes an event, steps frames until one of the two shows it, then compares the whole of
// seen, so a surplus callback fails it as well.
class SessionTest : public ::testing::Test {
  protected:
    SessionTest()
    {
        engine::EngineLog::Instance().SetMainThread(std::this_thread::get_id());
        // Errors raised while received messages are being delivered end in the log and not in the
        // test, so this listener is how a test notices them.
        m_logId = engine::EngineLog::Instance().AddListener([this](const engine::LogEntry& e) {
            if (e.type == engine::LogType::Exception) exceptions.push_back(e.message);
        });
    }
    // The log is a singleton that outlives the fixture, and the listener writes into one of its
    // members, so it has to be removed before the members are destroyed.
    ~SessionTest() override { engine::EngineLog::Instance().RemoveListener(m_logId); }

    JsonListener Record(const std::string& tag)
    {
        // The tag is captured by copy because the listener outlives this call. An entry reads like
        // echo:{"echo":{}}, which lets tests wait for its prefix.
        return JsonListener::CallableType::Make([this, tag](const JsonObject& data) {
            seen.push_back(tag + ":" + host::JsonText::Write(*data));
        });
    }
    // Listens for "connected", "disconnect" and the test pushes (listeners go with every reset).
    void Listen()
    {
        client->On("connected", Record("connected"));
        // This event carries an error number and not JSON, so it takes an IntListener and is noted
        // as, for example, disconnect:3.
        client->On("disconnect",
                   host::IntListener(host::IntListener::CallableType::Make([this](const std::int32_t& err) {
                       seen.push_back("disconnect:" + std::to_string(err));
                   })));
        client->On("room.push", Record("room.push"));
        client->On("chat.msg", Record("chat.msg"));
    }
    // Connects with the session set-up in `query` and waits for the handshake to finish.
    void Connect(const std::string& query = {}, bool listen = true)
    {
        if (listen) Listen();
        client->InitClient(peer.Address(query), -1);
        // Saw looks through the whole of seen, so a test that connects again has to clear it
        // first; an old "connected:" entry would end this wait at once.
        ASSERT_TRUE(loop.StepUntil([&] { return Saw("connected:"); }));
        // A replaced connection's "closed" line may come before these.
        ASSERT_EQ(peer.ReadUntil("handshake"), "handshake ok");
        // Reading the handshake and ack lines here means the next ReadLine of a test returns
        // something the test itself caused.
        ASSERT_EQ(peer.ReadUntil("ack"), "ack 0");
    }
    bool Saw(const std::string& prefix) const
    {
        for (const auto& s : seen)
            if (s.rfind(prefix, 0) == 0) return true;
        return false;
    }
    bool WaitSaw(const std::string& prefix)
    {
        return loop.StepUntil([&] { return Saw(prefix); });
    }
    // Waits (without delivering) until the channel holds `count` events.
    bool WaitQueued(std::size_t count)
    {
        // The transporter has to exist, so this is for use while a session is open.
        auto* comp = client->GetTransporter()->Component();
        // This waits in real time without stepping a frame. The events stay in the channel, and
        // the test decides at which game time they are delivered.
        return host::test::FrameLoop::WaitUntil([&] { return comp->QueuedCount() >= count; });
    }
    // Steps game time by `seconds` in one frame.
    void Advance(double seconds) { loop.engine.Step(seconds); }

    // Declared first and so destroyed last: the client and the peer are gone before the loop they
    // run on.
    host::test::FrameLoop loop{host::RegisterNetComponents};
    host::test::SessionPeer peer;
    std::shared_ptr<TestClient> client = std::make_shared<TestClient>();
    std::vector<std::string> seen;
    std::vector<std::string> exceptions;

  private:
    engine::EngineLog::ListenerId m_logId;
};

TEST_F(SessionTest, HandshakeGivesTheUserAndRequestsNotifiesAndResponsesUseDictionaryAndProtos)
{
    Connect();
    EXPECT_THAT(seen, ElementsAre("connected:{\"name\":\"tester\"}"));
    EXPECT_EQ(client->GetProtocol()->state, ProtocolState::working);

    // room.list: compressed route, proto-encoded request and response.
    client->Request("room.list", Json(R"({"page":3})"), Record("rooms"));
    EXPECT_EQ(peer.ReadLine(), R"(request 1 room.list {"page":3})");
    ASSERT_TRUE(WaitSaw("rooms:"));
    EXPECT_EQ(seen.back(), R"(rooms:{"count":2,"names":["east","west"],"ids":[7,300],"delta":-5})");

    client->Notify("chat.say", Json(R"({"text":"hi"})"));
    EXPECT_EQ(peer.ReadLine(), R"(notify 0 chat.say {"text":"hi"})");
    // The notification before this went out with id 0 and used up no request id, so this request
    // gets 2. Without a message argument the body is an empty object.
    client->Request("echo", Record("echo"));
    EXPECT_EQ(peer.ReadLine(), "request 2 echo {}");
    ASSERT_TRUE(WaitSaw("echo:"));
    EXPECT_EQ(seen.back(), R"(echo:{"echo":{}})");
}

TEST_F(SessionTest, PushesReachTheirRouteListenersAndSplitOrCombinedFramesArriveWhole)
{
    Connect();
    client->Request("test.push", Record("ignored"));
    ASSERT_TRUE(loop.StepUntil([&] { return Saw("chat.msg:"); }));
    client->Request("test.split", Record("split"));
    // Six entries are the one from connecting, two pushes from test.push and three messages from
    // test.split. "ignored" is not among them, as test.push brings pushes and no response.
    ASSERT_TRUE(loop.StepUntil([&] { return seen.size() >= 6; }));
    EXPECT_THAT(seen,
                ElementsAre("connected:{\"name\":\"tester\"}", R"(room.push:{"a":1})", R"(chat.msg:{"n":2})",
                            R"(split:{"part":"whole"})", R"(chat.msg:{"n":1})", R"(chat.msg:{"n":2})"));
}

TEST_F(SessionTest, HeartbeatsFollowTheIntervalAndRoundTripsAverageTheLastFive)
{
    Connect("heartbeat=1");
    auto protocol = client->GetProtocol();
    EXPECT_EQ(protocol->SignalIntensity(), 0);
    // Round trips of 10 to 60 ms on the stepped clock: the reply waits in the channel until a
    // frame that many milliseconds after the tick that sent the heartbeat.
    double now = 0;
    for (int rtt = 10; rtt <= 60; rtt += 10) {
        // The next whole second after now. After the first round now is 1.010001, so tick is 2 and
        // the frame advances by 0.99.
        const double tick = std::floor(now) + 1;
        Advance(tick - now + 1e-6); // just past the next tick, on the whole second
        now = tick + 1e-6;
        ASSERT_EQ(peer.ReadLine(), "heartbeat") << "tick at " << now;
        // The reply has to be in the channel before time moves on; the frame stepped next then
        // delivers it, and the measured round trip is exactly rtt.
        ASSERT_TRUE(WaitQueued(1));
        Advance(rtt / 1000.0);
        now += rtt / 1000.0;
    }
    // The last five round trips give (20 + 30 + 40 + 50 + 60) / 5 = 40. With the first one of 10
    // ms included the average would be 35.
    EXPECT_EQ(protocol->SignalIntensity(), 40);
    EXPECT_THAT(seen, ElementsAre("connected:{\"name\":\"tester\"}"));
}

TEST_F(SessionTest, ASilentServerTimesOutAfterTwiceTheIntervalButTheFirstTickIsNotATimeOut)
{
    Connect("heartbeat=1&silent=1");
    Advance(1); // nothing received since the handshake: a heartbeat, not a time-out
    EXPECT_EQ(peer.ReadLine(), "heartbeat");
    Advance(1); // 2000 ms without receipt is not more than twice the interval
    EXPECT_EQ(peer.ReadLine(), "heartbeat");
    EXPECT_FALSE(Saw("disconnect:"));
    // Now 3000 ms have passed without receipt, more than the 2000 allowed, and the session ends in
    // this frame.
    Advance(1);
    EXPECT_THAT(seen, ElementsAre("connected:{\"name\":\"tester\"}", "disconnect:3"));
    EXPECT_EQ(client->GetProtocol(), nullptr);
    EXPECT_EQ(peer.ReadLine(), "closed 1000");
    Advance(5); // the heartbeat is stopped: no second report
    // The condition never holds, so the loop runs to its limit of 20 and gives a late second
    // report the chance to show up.
    loop.StepUntil([] { return false; }, 20);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(SessionTest, APauseLongerThanTwiceTheIntervalEndsInATimeOut)
{
    Connect("heartbeat=1");
    // The pause holds back delivery but not the heartbeat timer. Heartbeats still go out, yet a
    // reply that stays queued does not count as received, so the time-out comes at the third
    // second as with a silent server.
    client->SetPause(true);
    EXPECT_TRUE(client->Pause());
    Advance(1);
    EXPECT_EQ(peer.ReadLine(), "heartbeat");
    ASSERT_TRUE(WaitQueued(1)); // the reply waits behind the pause
    Advance(1);
    EXPECT_EQ(peer.ReadLine(), "heartbeat");
    Advance(1);
    EXPECT_EQ(seen.back(), "disconnect:3");
    EXPECT_FALSE(client->Pause()); // no transport any more
}

TEST_F(SessionTest, WithoutAHeartbeatIntervalNothingIsSentAndNothingTimesOut)
{
    Connect("heartbeat=0");
    for (int i = 0; i < 30; ++i)
        Advance(1);
    client->ImmediateSendHeartBeat(); // still possible on demand
    // The marker closes the stretch under test: messages of one connection arrive in order, so
    // before holds what was sent ahead of it. One heartbeat there means the 30 idle seconds sent
    // none.
    client->Notify("marker", Json("{}"));
    std::string before;
    EXPECT_EQ(peer.ReadUntil("notify", &before), "notify 0 marker {}");
    EXPECT_EQ(before, "heartbeat\n");
    EXPECT_FALSE(Saw("disconnect:"));
}

TEST_F(SessionTest, KickUnexpectedPackageAndServerCloseEachEndTheSessionOnceWithTheirCode)
{
    struct Case {
        const char* route;
        std::int32_t code;
    } cases[] = {{"test.kick", NetError::Kick},
                 {"test.unexpected", NetError::MsgTypeError},
                 {"test.close", NetError::SocketClose}};
    // The same client goes through the three endings in turn, so this also checks that a reset
    // leaves it able to connect again.
    for (const auto& c : cases) {
        seen.clear();
        Connect();
        client->Request(c.route, Record("never"));
        ASSERT_TRUE(WaitSaw("disconnect:")) << c.route;
        EXPECT_EQ(peer.ReadUntil("closed"), "closed 1000") << c.route;
        // Further frames let a second report arrive, such as the socket's close after a kick; the
        // exact list below would then fail.
        loop.StepUntil([] { return false; }, 20);
        EXPECT_THAT(seen,
                    ElementsAre("connected:{\"name\":\"tester\"}", "disconnect:" + std::to_string(c.code)))
            << c.route;
        // Every listener went with the reset.
        client->SimulationNetPushMessage("chat.msg", std::make_shared<rapidjson::Document>(Json("{}")));
        // Two entries as before: the simulated push found no listener for chat.msg.
        EXPECT_EQ(seen.size(), 2u) << c.route;
    }
    EXPECT_THAT(exceptions, IsEmpty());
}

TEST_F(SessionTest, ARejectedHandshakeRaisesIntoTheDrainWithoutDisconnectOrHeartbeat)
{
    // Connect() is no use here, since it waits for a "connected" that a rejected handshake does
    // not bring.
    Listen();
    client->InitClient(peer.Address("reject=1&heartbeat=1"), -1);
    ASSERT_TRUE(loop.StepUntil([&] { return !exceptions.empty(); }));
    EXPECT_EQ(peer.ReadLine(), "handshake ok");
    EXPECT_THAT(exceptions[0], HasSubstr("Handshake error! Please check your handshake config."));
    EXPECT_EQ(client->GetProtocol()->state, ProtocolState::handshaking);
    // Five seconds are five heartbeat intervals. seen staying empty shows that neither a time-out
    // nor the rejection was reported as a disconnect.
    Advance(5);
    EXPECT_THAT(seen, IsEmpty());
}

TEST_F(SessionTest, AHandshakeNeverAnsweredOrAnsweredWithGarbageEndsTheSession)
{
    // Unanswered: the session ends after the time limit of game time, with TimeOut.
    Listen();
    client->InitClient(peer.Address("handshake=mute"), -1);
    // The protocol is tested for null first because it may not exist yet while the connection is
    // being opened.
    ASSERT_TRUE(loop.StepUntil(
        [&] { return client->GetProtocol() && client->GetProtocol()->state == ProtocolState::handshaking; }));
    EXPECT_EQ(peer.ReadLine(), "handshake ok");
    // Half a second short of the limit nothing may happen; the further second below ends half a
    // second past it, so the two steps bracket the limit.
    Advance(host::HandShakeService::s_timeoutSeconds - 0.5);
    EXPECT_THAT(seen, IsEmpty());
    Advance(1);
    EXPECT_THAT(seen, ElementsAre("disconnect:3"));
    EXPECT_EQ(client->GetProtocol(), nullptr);
    EXPECT_EQ(peer.ReadUntil("closed"), "closed 1000");

    // Answered with something that is no handshake response: MsgTypeError at once, and the
    // error names what was wrong.
    seen.clear();
    // The reset took the listeners along, so they are registered again. seen was cleared too, or
    // the wait below would be satisfied by the old disconnect:3.
    Listen();
    client->InitClient(peer.Address("handshake=garbage"), -1);
    ASSERT_TRUE(WaitSaw("disconnect:"));
    EXPECT_THAT(seen, ElementsAre("disconnect:5"));
    ASSERT_FALSE(exceptions.empty());
    EXPECT_THAT(exceptions.back(), HasSubstr("Handshake response"));
    EXPECT_EQ(peer.ReadUntil("closed"), "closed 1000");
}

TEST_F(SessionTest, AServerThatStopsReadingEndsTheSessionPastTheSendQueueBound)
{
    // The settings are reached by reference through a static function, so a change would outlast
    // this test; the old bound is kept and put back below.
    auto& settings = host::NetWebSocketComp::Settings();
    const std::size_t saved = settings.maxSendQueueBytes;
    settings.maxSendQueueBytes = 1024 * 1024;
    std::vector<std::string> errors;
    // The fixture's own listener keeps Exception entries and this one is an Error, hence a second
    // listener. It writes into a local vector and is removed before that goes out of scope.
    const auto id = engine::EngineLog::Instance().AddListener([&](const engine::LogEntry& e) {
        if (e.type == engine::LogType::Error) errors.push_back(e.message);
    });
    Connect();
    client->Request("test.deaf", Record("never"));
    // Nothing large is sent until the peer has said that it stopped reading; otherwise it could
    // still empty the queue.
    ASSERT_EQ(peer.ReadUntil("deaf"), "deaf");
    const rapidjson::Document bulk = Json("{\"pad\":\"" + std::string(64 * 1024, 'x') + "\"}");
    // However much the kernel buffers, a thousand 64 KiB messages are far past them and the bound.
    for (int i = 0; i < 1000 && !Saw("disconnect:"); ++i) {
        client->Notify("bulk", bulk);
        // A step of 0 delivers pending events without moving game time, so no time-out can end the
        // session in place of the queue bound.
        loop.engine.Step(0);
    }
    ASSERT_TRUE(WaitSaw("disconnect:"));
    settings.maxSendQueueBytes = saved;
    engine::EngineLog::Instance().RemoveListener(id);
    // The 2 sets this ending apart from a server's close, which gives 1, and from a time-out,
    // which gives 3.
    EXPECT_THAT(seen, ElementsAre("connected:{\"name\":\"tester\"}", "disconnect:2"));
    ASSERT_FALSE(errors.empty());
    EXPECT_THAT(errors.front(), HasSubstr("more than 1048576 bytes were waiting to be sent"));
    client->Notify("bulk", bulk); // no session any more: nothing happens, as before
    EXPECT_EQ(client->GetProtocol(), nullptr);
}

TEST_F(SessionTest, RequestIdsKeepCountingAcrossReconnectionAndSkipZeroWhenTheyWrap)
{
    Connect();
    client->Request("echo", Record("a"));
    EXPECT_EQ(peer.ReadLine(), "request 1 echo {}");
    client->Disconnect(NetError::SocketError);
    EXPECT_EQ(peer.ReadUntil("closed"), "closed 1000");
    seen.clear();
    Connect();
    // This is 4294967295, the largest 32-bit id. Adding one wraps to 0, which is skipped, so the
    // following request gets 1 and the next in line is 2.
    client->SetNextRequestId(std::numeric_limits<std::uint32_t>::max());
    client->Request("echo", Record("max"));
    client->Request("echo", Record("one"));
    EXPECT_EQ(peer.ReadLine(), "request 4294967295 echo {}");
    EXPECT_EQ(peer.ReadLine(), "request 1 echo {}");
    EXPECT_EQ(client->NextRequestId(), 2u);
    ASSERT_TRUE(loop.StepUntil([&] { return seen.size() >= 3; }));
    EXPECT_THAT(seen,
                ElementsAre("connected:{\"name\":\"tester\"}", R"(max:{"echo":{}})", R"(one:{"echo":{}})"));
}

TEST_F(SessionTest, ARequestThatCannotBeEncodedUsesUpItsIdAndLeavesNoCallbackBehind)
{
    Connect();
    // The first call fails on its 256-character route, the second on a message that does not fit
    // the proto of room.list. Both throw before anything is sent, so the next line the peer prints
    // is request 3.
    EXPECT_THROW(client->Request(std::string(256, 'r'), Record("long")), Error);
    EXPECT_THROW(client->Request("room.list", Json(R"({"nopage":1})"), Record("proto")), Error);
    EXPECT_EQ(client->NextRequestId(), 3u);
    client->Request("echo", Record("echo"));
    EXPECT_EQ(peer.ReadLine(), "request 3 echo {}");
    ASSERT_TRUE(WaitSaw("echo:"));
    // The full comparison also shows that the callbacks tagged "long" and "proto" were not called.
    EXPECT_THAT(seen, ElementsAre("connected:{\"name\":\"tester\"}", R"(echo:{"echo":{}})"));
}

TEST_F(SessionTest, CustomModeSendsAndRegistersNothingAndIgnoresReceivedMessages)
{
    Connect();
    client->SetProtoModel(host::QuinceClientProtoMode::Custom);
    client->Request("echo", Record("no"));
    client->Notify("chat.say", Json("{}"));
    // Still 1: in this mode Request returns before it takes an id.
    EXPECT_EQ(client->NextRequestId(), 1u);
    EXPECT_EQ(client->GetProtocol()->transporter->Component()->QueuedCount(), 0u);
    client->SetProtoModel(host::QuinceClientProtoMode::Json);
    client->Notify("marker", Json("{}"));
    // The marker is the first line the peer prints after the handshake, so neither the request nor
    // the notification before it was sent.
    EXPECT_EQ(peer.ReadLine(), "notify 0 marker {}");
}

TEST_F(SessionTest, ReconnectingReplacesTheSessionAndTheOldOneReportsNothing)
{
    Connect("heartbeat=1");
    // The shared pointer keeps the replaced protocol alive, so its state can still be read after
    // the client has let go of it.
    auto old = client->GetProtocol();
    seen.clear();
    Connect("heartbeat=1", false); // the listeners stay: nothing reset them
    EXPECT_EQ(old->state, ProtocolState::closed);
    // One heartbeat per tick: the old session's timer is gone.
    Advance(1);
    client->Notify("marker", Json("{}"));
    std::string before;
    EXPECT_EQ(peer.ReadUntil("notify", &before), "notify 0 marker {}");
    // The old connection closes independently of the new one, so its line may come before or after
    // the heartbeat, or later than the marker. A second heartbeat would match none of the three.
    EXPECT_THAT(before,
                ::testing::AnyOf("heartbeat\n", "closed 1000\nheartbeat\n", "heartbeat\nclosed 1000\n"));
    loop.StepUntil([] { return false; }, 20);
    EXPECT_THAT(seen, ElementsAre("connected:{\"name\":\"tester\"}"));
}

TEST_F(SessionTest, ADisconnectListenerThatConnectsAgainKeepsItsNewSession)
{
    Connect();
    // This listener opens a new session while the old one is still being ended. Clean-up that ran
    // after the callback would take away the new session and the listeners just registered; the
    // echo at the end shows that both survive.
    client->On("disconnect",
               host::IntListener(host::IntListener::CallableType::Make([this](const std::int32_t&) {
                   Listen();
                   client->InitClient(peer.Address(), -1);
               })));
    client->Request("test.kick", Record("never"));
    ASSERT_TRUE(WaitSaw("disconnect:4"));
    // Looks at the last entry and not with Saw, because the "connected:" of the first session is
    // still in seen.
    ASSERT_TRUE(loop.StepUntil([&] { return seen.back().rfind("connected:", 0) == 0; }));
    ASSERT_NE(client->GetProtocol(), nullptr);
    client->Request("echo", Record("echo"));
    ASSERT_TRUE(WaitSaw("echo:"));
    EXPECT_EQ(client->GetProtocol()->state, ProtocolState::working);
}

TEST_F(SessionTest, AThousandConnectHandshakeDisconnectCyclesLeaveNoDescriptorsBehind)
{
    const auto cycles = [&](int count) {
        for (int i = 0; i < count; ++i) {
            seen.clear();
            Connect();
            ASSERT_EQ(client->GetProtocol()->state, ProtocolState::working);
            client->Disconnect(NetError::SocketError);
        }
    };
    // Warm-up, so that descriptors opened once and then kept are already part of the baseline.
    cycles(20);
    // Closing handshakes end on the I/O threads; the channel lets go of them in its drain.
    const auto settled = [&](int limit) {
        return loop.StepUntil([&] { return OpenDescriptors() <= limit; }, 2000);
    };
    // Runs the loop to its limit so that the warm-up connections can finish closing. Counted too
    // early, they would raise the baseline and could hide a leak.
    loop.StepUntil([] { return false; }, 200);
    const int baseline = OpenDescriptors();
    cycles(1000);
    // Two descriptors of slack allow for small variations, while a leak of one per cycle would end
    // about 1000 above the baseline.
    EXPECT_TRUE(settled(baseline + 2)) << OpenDescriptors() << " descriptors open, " << baseline << " before";
}

} // namespace
