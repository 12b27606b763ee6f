// The channel driven from Lua, and what becomes of script callbacks once their environment goes.
#include "host/net/websocket/bind_websocket.h"

#include "engine/core/Log.h"
#include "engine/websocket/TestPeers.h"
#include "host/net/websocket/FrameLoop.h"
#include "host/net/websocket/NetWebSocketComp.h"
#include "lua/LuaFixture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tilehost;

namespace {

class ChannelLuaTest : public lua::LuaFixture {
  protected:
    // Scripts need both the bound Host functions and the address, as the peer's port is known only
    // at run time.
    void SetUp() override
    {
        Bind(host::BindNetWebSocket);
        env.SetGlobal("url", "ws://127.0.0.1:" + std::to_string(peer.Port()) + "/");
    }

    // Members go in reverse order, so the loop with its connection is destroyed before the peer,
    // and both before the base fixture.
    engine::test::PythonPeer peer{"ws"};
    host::test::FrameLoop loop{host::RegisterNetWebSocketComponents};
};

TEST_F(ChannelLuaTest, ScriptsOpenSendAndReceiveTextAndBytes)
{
    // Sending happens inside OnOpen, once the connection exists. The binary message starts with a
    // zero byte: a length of 2 and a second byte of 1 show that it was not cut off there.
    Run(R"(
        got = {}
        ws = Host.NetWebSocket()
        ws:OnOpen(function(s) got[#got + 1] = "open" .. s; ws:Send("hi"); ws:SendBytes("\0\1") end)
        ws:OnMessage(function(s) got[#got + 1] = "text " .. s end)
        ws:OnData(function(b) got[#got + 1] = "data " .. #b .. " " .. b:byte(2) end)
        ws:Open(url)
    )");
    ASSERT_TRUE(loop.StepUntil([&] { return Eval<int>("#got") >= 3; }));
    EXPECT_EQ(Eval<std::string>("table.concat(got, ',')"), "open,text hi,data 2 1");
    // The property set by the script must reach the C++ component and read back from Lua.
    Run("ws.Pause = true");
    EXPECT_TRUE(host::NetWebSocketComp::Instance()->Pause());
    EXPECT_TRUE(Eval<bool>("ws.Pause"));
}

TEST_F(ChannelLuaTest, CallbacksIntoADisposedEnvironmentAreSkipped)
{
    std::vector<std::string> warnings;
    engine::EngineLog::Instance().SetMainThread(std::this_thread::get_id());
    auto id = engine::EngineLog::Instance().AddListener([&](const engine::LogEntry& e) {
        if (e.type == engine::LogType::Warning) warnings.push_back(e.message);
    });
    Run(R"(
        ws = Host.NetWebSocket()
        opened = false
        ws:OnOpen(function() opened = true end)
        ws:OnData(function() error("must not run") end)
        ws:Open(url)
    )");
    // Fetched now because the test must still send after the script's handle is gone.
    host::NetWebSocketComp* comp = host::NetWebSocketComp::Instance();
    // Open is delivered while the scripts live; they are reset before the data is even asked for,
    // so no reply can be drained while they still live.
    ASSERT_TRUE(loop.StepUntil([&] { return Eval<bool>("opened"); }));
    env.Dispose();
    // Asks the peer for one binary message, whose delivery would call the OnData function of the
    // disposed environment. The warning waited for below shows that the event was drained and the
    // function skipped.
    comp->Send(std::string("burst 1"));
    ASSERT_TRUE(loop.StepUntil([&] { return !warnings.empty(); }));
    EXPECT_NE(warnings[0].find("NetWebSocket.OnData"), std::string::npos) << warnings[0];
    engine::EngineLog::Instance().RemoveListener(id);
}

} // namespace
