// NetManagerCS's game-server session driven from Lua against the development server.
#include "host/HostFixture.h"
#include "host/net/NetManagerCS.h"
#include "host/net/devserver/DevServer.h"

#include <chrono>

namespace tilehost::test {
namespace {

class NetSessionTest : public HostFixture {
  protected:
    NetSessionTest()
    {
        host::DevServerOptions options;
        options.folder = TILEHOST_SOURCE_DIR "/tests/host/net/server";
        options.log = [this](const std::string& line) { serverLog.push_back(line); };
        server = std::make_unique<host::DevServer>(options);
        WriteBootstrap();
        Env().Run(R"(
msgs, errors = {}, {}
net = Host.NetManagerCS()
function listen()
    net:RegProcessMessage(function(type, id, route, data)
        msgs[#msgs + 1] = type .. " " .. id .. " " .. route .. " " .. data
    end)
    net:RegDisconnect(function(err) errors[#errors + 1] = err end)
end
)",
                  "=setup");
    }

    // Steps the game and polls the server until the Lua condition holds (or the server-side
    // one, when given); false after a generous real-time bound.
    bool StepUntil(const std::string& condition, const std::function<bool()>& serverSide = {})
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (serverSide ? !serverSide() : !Env().Evaluate<bool>("return " + condition)) {
            if (std::chrono::steady_clock::now() > end) return false;
            Step(1, 0.02);
            server->Wait(std::chrono::milliseconds(1));
            server->Poll(now += 0.02);
        }
        return true;
    }

    void Connect()
    {
        Env().Run("net:InitClient('127.0.0.1', " + std::to_string(server->Port()) + ")", "=connect");
        ASSERT_TRUE(StepUntil("", [this] { return !server->Sessions().empty(); }));
    }

    std::string Messages() { return Env().Evaluate<std::string>("return table.concat(msgs, '|')"); }

    std::unique_ptr<host::DevServer> server;
    std::vector<std::string> serverLog;
    double now = 0;
};

TEST_F(NetSessionTest, PushesAndResponsesReachTheMessageCallback)
{
    Env().Run("listen()", "=listen");
    Connect();
    server->Env().Run("Host.DevServer.Broadcast('onNews', {a = 1})", "=push");
    ASSERT_TRUE(StepUntil("#msgs == 1"));
    EXPECT_EQ(Messages(), R"(3 0 onNews {"a":1})");

    // Custom mode, as constructed: Request and Notify send nothing and use up no id.
    Env().Run("net:Request('area.echo', {x = 1}, function() answered = true end)\n"
              "net:Notify('area.echo', {x = 2})",
              "=custom");
    // Json mode sends, but the response still goes to the message callback.
    Env().Run("net:SetProtoModel(Host.QuinceClientProtoMode.Json)\n"
              "net:Request('area.echo', {x = 3}, function() answered = true end)",
              "=json");
    ASSERT_TRUE(StepUntil("#msgs == 2"));
    EXPECT_EQ(Messages(), R"(3 0 onNews {"a":1}|2 1 area.echo {"echo":{"x":3}})");
    EXPECT_FALSE(Env().Evaluate<bool>("return answered == true"));
    EXPECT_EQ(server->Env().Evaluate<int>("return #requests"), 1);
}

TEST_F(NetSessionTest, KickOnlyReachesTheDisconnectCallback)
{
    Env().Run("listen()\n"
              "net:On(Host.NetEventName.EDisconnect, function() event = true end)",
              "=listen");
    Connect();
    Env().Run("net:SetProtoModel(Host.QuinceClientProtoMode.Json)\n"
              "net:Request('area.kickme', {}, function() end)",
              "=kick");
    ASSERT_TRUE(StepUntil("#errors >= 1"));
    EXPECT_EQ(Env().Evaluate<int>("return errors[1]"), 4);
    // The server closes after the kick: that close may follow as a second call with 1.
    ASSERT_TRUE(StepUntil("", [this] { return server->Sessions().empty(); }));
    Step(5, 0.02);
    EXPECT_THAT(Env().Evaluate<std::string>("return table.concat(errors, ' ')"),
                ::testing::AnyOf("4", "4 1"));
    EXPECT_FALSE(Env().Evaluate<bool>("return event == true")); // no "disconnect" event, no reset
}

// Opens up the table of response listeners, to see what an answered request leaves there.
class ProbeManager : public host::NetManagerCS {
  public:
    void EmitResponse(std::uint32_t id)
    {
        m_responeEvent.Emit(
            std::to_string(id),
            {host::JsonObject(std::make_shared<rapidjson::Document>(rapidjson::kObjectType))});
    }
};

TEST_F(NetSessionTest, AnsweredRequestsLeaveNoListenerBehind)
{
    auto net = std::make_shared<ProbeManager>();
    std::vector<std::string> seen;
    net->RegProcessMessage(
        [&](std::int32_t type, std::uint32_t id, const std::string& route, const std::string&) {
            seen.push_back(std::to_string(type) + " " + std::to_string(id) + " " + route);
        });
    net->InitClient("127.0.0.1", server->Port());
    ASSERT_TRUE(StepUntil("", [this] { return !server->Sessions().empty(); }));
    net->SetProtoModel(host::QuinceClientProtoMode::Json);
    int called = 0;
    const rapidjson::Document msg(rapidjson::kObjectType);
    net->Request("area.echo", msg,
                 host::JsonListener(
                     host::JsonListener::CallableType::Make([&](const host::JsonObject&) { ++called; })));
    ASSERT_TRUE(StepUntil("", [&] { return !seen.empty(); }));
    EXPECT_EQ(seen, std::vector<std::string>{"2 1 area.echo"});
    // The request's own callback never hears of it, and nothing is left waiting for id 1.
    net->EmitResponse(1);
    EXPECT_EQ(called, 0);
}

TEST_F(NetSessionTest, ResettingTheScriptsEndsTheirSession)
{
    Env().Run("listen()", "=listen");
    Connect();
    server->Env().Run("Host.DevServer.Broadcast('onNews', {late = true})", "=push");
    // The manager goes with the environment that held it, and its session with it: nothing
    // can call into the disposed scripts.
    host::CSLuaBridge::Dispose();
    ASSERT_TRUE(StepUntil("", [this] { return server->Sessions().empty(); }));
    Step(5, 0.02);
    for (const auto& e : log)
        EXPECT_NE(e.type, engine::LogType::Exception) << e.message;
}

} // namespace
} // namespace tilehost::test
