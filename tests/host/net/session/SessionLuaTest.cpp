// The session driven from Lua against session_peer.py: the client's surface, and a protocol that
// scripts run themselves on a client's behalf.
#include "host/net/session/bind_session.h"

#include "SessionPeer.h"
#include "engine/core/Log.h"
#include "host/net/session/NetComponents.h"
#include "host/net/session/QuinceClient.h"
#include "host/net/websocket/FrameLoop.h"
#include "lua/LuaFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

using namespace tilehost;
using ::testing::HasSubstr;

namespace {

// Drives the session from Lua against a real server process. `loop` is declared before `peer`, so
// the server is started after the loop exists and is stopped before the loop goes.
class SessionLuaTest : public lua::LuaFixture {
  protected:
    void SetUp() override
    {
        Bind(host::BindNet);
        env.SetGlobal("address", peer.Address());
    }
    // The condition is Lua source that must evaluate to a boolean, so callers write "got ~= nil"
    // rather than "got". A false result means the condition was not met, which is why callers
    // assert on it.
    bool StepUntil(const char* condition)
    {
        return loop.StepUntil([&] { return Eval<bool>(condition); });
    }

    host::test::FrameLoop loop{host::RegisterNetComponents};
    host::test::SessionPeer peer;
};

TEST_F(SessionLuaTest, ScriptsConnectRequestNotifyPauseAndDisconnect)
{
    EXPECT_EQ(Eval<int>("Host.NetError.Kick"), 4);
    EXPECT_EQ(Eval<int>("Host.NetError.MsgTypeError"), 5);
    EXPECT_EQ(Eval<std::string>("Host.NetEventName.EDisconnect"), "disconnect");
    EXPECT_EQ(Eval<int>("Host.QuinceClientProtoMode.Custom"), 1);
    EXPECT_EQ(Eval<double>("Host.Protocol.s_handshakeTimeoutSeconds"), 10);
    // The write from Lua must reach the C++ static itself. That static outlives this test, so it
    // is set back to 10 before the connection below.
    Run("Host.Protocol.s_handshakeTimeoutSeconds = 4");
    EXPECT_EQ(host::HandShakeService::s_timeoutSeconds, 4);
    Run("Host.Protocol.s_handshakeTimeoutSeconds = 10");

    Run("client = Host.QuinceClient(); client:InitClient(address, -1)");
    auto client = Global<std::shared_ptr<host::QuinceClient>>("client");
    // The protocol can still be null while the client connects, so the pointer is tested before
    // its state. Requests wait until the state is `working`.
    ASSERT_TRUE(loop.StepUntil([&] {
        return client->GetProtocol() && client->GetProtocol()->state == host::ProtocolState::working;
    }));
    Run("client:Request('echo', {x = 1}, function(d) got = d.echo.x end)");
    ASSERT_TRUE(StepUntil("got ~= nil"));
    EXPECT_EQ(Eval<int>("got"), 1);
    Run("client:Notify('chat.say', {text = 'hi'})");
    // A notify is printed with id 0, where a request would show its own id. ReadUntil blocks
    // without stepping the loop, so the message has to leave without another frame.
    EXPECT_EQ(peer.ReadUntil("notify"), R"(notify 0 chat.say {"text":"hi"})");

    Run("client.Pause = true");
    EXPECT_TRUE(client->Pause());
    // Disconnecting drops the protocol and also clears the pause set just before, so a client that
    // is used again does not start paused.
    Run("client:Disconnect(Host.NetError.SocketError)");
    EXPECT_EQ(client->GetProtocol(), nullptr);
    EXPECT_FALSE(Eval<bool>("client.Pause"));
}

TEST_F(SessionLuaTest, ScriptsRunAProtocolOfTheirOwnOnAClientsBehalf)
{
    Run(R"(
        client = Host.QuinceClient()
        client:SetProtoModel(Host.QuinceClientProtoMode.Custom)
        t = Host.Transporter()
        p = Host.Protocol(client, t)
        t:OnOpen(function() p:start(nil, function(user) userText = user end) end)
        t:connect("ws://" .. address)
    )");
    ASSERT_TRUE(StepUntil("userText ~= nil"));
    EXPECT_EQ(Eval<std::string>("userText"), R"({"name":"tester"})");
    EXPECT_EQ(Eval<int>("p.state"), Eval<int>("Host.ProtocolState.working"));
    EXPECT_TRUE(Eval<bool>("p:getQuinceClient() == client"));

    // At this level the script picks the request id itself and passes the body as JSON text. "[1]"
    // is valid JSON but still refused, because a body must be an object.
    Run(R"(p:send("echo", 9, '{"y":2}'))");
    EXPECT_EQ(peer.ReadUntil("request"), R"(request 9 echo {"y":2})");
    EXPECT_THAT(ErrorOf(R"(p:send("echo", 10, "[1]"))"), HasSubstr("not a JSON object"));

    // Closing the protocol must also close the transporter that the script created and still
    // holds.
    Run("p:close()");
    EXPECT_EQ(Eval<int>("p.state"), Eval<int>("Host.ProtocolState.closed"));
    EXPECT_EQ(Eval<int>("t.transportState"), Eval<int>("Host.TransportState.closed"));
    EXPECT_EQ(Eval<int>("p.SignalIntensity"), 0);
}

TEST_F(SessionLuaTest, AResponseCallbackOfADisposedEnvironmentIsSkipped)
{
    std::vector<engine::LogEntry> entries;
    engine::EngineLog::Instance().SetMainThread(std::this_thread::get_id());
    auto id =
        engine::EngineLog::Instance().AddListener([&](const engine::LogEntry& e) { entries.push_back(e); });
    Run("client = Host.QuinceClient(); client:InitClient(address, -1)");
    // This C++ reference keeps the client alive once the Lua state that created it is gone.
    auto client = Global<std::shared_ptr<host::QuinceClient>>("client");
    ASSERT_TRUE(loop.StepUntil([&] {
        return client->GetProtocol() && client->GetProtocol()->state == host::ProtocolState::working;
    }));
    // The order matters: the callback is registered, then the environment is disposed before the
    // loop steps again, so the response finds a callback whose scripts no longer exist.
    Run("client:Request('echo', function() error('must not run') end)");
    env.Dispose(); // the scripts are reset; the client lives on in C++
    ASSERT_EQ(peer.ReadUntil("request"), "request 1 echo {}");
    const auto skipped = [&] {
        for (const auto& e : entries)
            if (e.type == engine::LogType::Warning &&
                e.message.find("script environment is gone") != std::string::npos)
                return true;
        return false;
    };
    // The fixture's own StepUntil evaluates Lua and cannot be used after Dispose, so the wait is
    // on a C++ predicate over the log.
    ASSERT_TRUE(loop.StepUntil(skipped));
    for (const auto& e : entries)
        EXPECT_NE(e.type, engine::LogType::Exception) << e.message;
    engine::EngineLog::Instance().RemoveListener(id);
}

} // namespace
