/*
 * Runs the event and message classes from Lua scripts through their bindings, checking how
 * functions, tables and numbers cross between script and host. Scripts collect what their
 * callbacks receive in global tables, which the test reads back once the script has run. The
 * fixture binds the engine and messaging classes; the last test instead builds its own environment
 * so that it can dispose of it while listeners are still registered.
 */
#include "host/messaging/EventCenter.h"
#include "host/messaging/NotificationManager.h"
#include "host/messaging/bind_messaging.h"

#include "LogCapture.h"
#include "engine/frame/Engine.h"
#include "lua/BindEngine.h"
#include "lua/LuaFixture.h"

#include <gmock/gmock.h>

using namespace tilehost;
using namespace tilehost::host;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class ScriptMessagingTest : public lua::LuaFixture {
  protected:
    void SetUp() override
    {
        Bind(lua::BindEngine);
        Bind(BindMessaging);
        // Gives the test a new event center, without listeners from earlier tests in the same
        // process.
        SingletonManager::DestroyAllSingleton();
    }
    // Drops this test's subscriptions from the shared manager. Names starting with an underscore
    // survive a Reset.
    void TearDown() override { PLOV::NotificationManager::Instance()->Reset(); }

    // Reads a global Lua table of strings as a vector, in index order.
    std::vector<std::string> Strings(const std::string& global)
    {
        return Global<std::vector<std::string>>(global);
    }

    engine::Engine engine; // the world that script-made game objects join
};

} // namespace

TEST_F(ScriptMessagingTest, SubscribeNotifyAndUnsubscribeWithTheSameFunction)
{
    // Passing the same Lua function again gives an equal callback, so the second Subscribe adds
    // nothing and UnSubscribe finds the first. A single table argument comes back as the very same
    // table, which is what the comparison with shared tests; several arguments arrive as a new
    // table and none as an empty one.
    Run(R"(
        local nm = Host.PLOV.NotificationManager.Instance
        got = {}
        local shared = {}
        local function onX(m)
            local v = m.MsgValue
            if type(v) == "table" then
                got[#got + 1] = v == shared and "shared" or (m.MsgName .. "={" .. table.concat(v, ",") .. "}")
            else
                got[#got + 1] = m.MsgName .. "=" .. tostring(v)
            end
        end
        nm:Subscribe("lx", onX)
        nm:Subscribe("lx", onX) -- the same function: kept once
        nm:Notify("lx", 5)
        nm:Notify("lx", 1, "two")
        nm:Notify("lx", shared)
        nm:Notify("lx")
        nm:Update()
        nm:UnSubscribe("lx", onX)
        nm:Notify("lx", 6)
        nm:Update()
        listing = nm:PrintMsg()
    )");
    EXPECT_THAT(Strings("got"), ElementsAre("lx=5", "lx={1,two}", "shared", "lx={}"));
    // With its only callback removed the name is no longer listed, and the 6 posted afterwards
    // went to nobody.
    EXPECT_EQ(Global<std::string>("listing"), "");
}

TEST_F(ScriptMessagingTest, HostPostsReachScriptCallbacksOnTheNextPump)
{
    Run(R"(
        got = {}
        Host.PLOV.NotificationManager.Instance:Subscribe("_fromHost", function(m) got[#got + 1] = m.MsgValue end)
    )");
    auto nm = PLOV::NotificationManager::Instance();
    nm->Notify("_fromHost", std::string("hello"));
    // Notify only queues, so the script has seen nothing before the pump.
    EXPECT_TRUE(Strings("got").empty());
    nm->Update();
    EXPECT_THAT(Strings("got"), ElementsAre("hello"));
}

TEST_F(ScriptMessagingTest, OnOnceEmitAndRemoveListener)
{
    // Listeners added with On receive an EventParams, while the suffixed methods fix another kind
    // for their name. The first emit runs f and the once listener g, the second f alone, and after
    // the removal the third runs nothing: "f:7", "g:one", "f:7". The pcall at the end must fail,
    // because "s" already holds string listeners.
    Run(R"(
        local em = Host.IEventEmitter()
        calls = {}
        local function f(p) calls[#calls + 1] = "f:" .. tostring(p:Get("k")) end
        local function g(p) calls[#calls + 1] = "g:" .. tostring(p:Get(1)) end
        em:On("e", f)
        em:Once("e", g)
        local p = Host.EventParams()
        p:Set("k", 7)
        p:Set(1.0, "one") -- an integral number keys as the integer
        em:Emit("e", p)
        em:Emit("e", p)
        em:RemoveListener("e", f)
        em:Emit("e", p)
        em:Emit("nobody", p)

        em:OnInt("i", function(n) calls[#calls + 1] = "i:" .. n end)
        em:OnString("s", function(s) calls[#calls + 1] = "s:" .. s end)
        em:OnVoid("v", function() calls[#calls + 1] = "v" end)
        local go = Host.Engine.GameObject("target")
        em:OnGameObject("o", function(o) calls[#calls + 1] = "o:" .. o.name end)
        em:Emit("i", 3)
        em:Emit("s", "x")
        em:Emit("v")
        em:Emit("o", go)
        em:OnJson("j", function(t) calls[#calls + 1] = "j:" .. t.route end)
        em:Emit("j", {route = "onDeal"})
        mixed = pcall(em.OnInt, em, "s", function() end)
    )");
    EXPECT_THAT(Strings("calls"),
                ElementsAre("f:7", "g:one", "f:7", "i:3", "s:x", "v", "o:target", "j:onDeal"));
    EXPECT_FALSE(Global<bool>("mixed"));
    // Plain On gave "e" the EventParams kind, so a string listener under that name is a script
    // error.
    EXPECT_THAT(ErrorOf(R"(
        local em = Host.IEventEmitter()
        em:On("e", function() end)
        em:OnString("e", function() end)
    )"),
                HasSubstr("listener of type"));
    // The text cannot become an integer, so the emit fails before print runs. The message counts
    // arguments from 1.
    EXPECT_THAT(ErrorOf("local em = Host.IEventEmitter(); em:OnInt('n', print); em:Emit('n', 'text')"),
                HasSubstr("emit argument 1"));
}

TEST_F(ScriptMessagingTest, ListenerErrorReachesTheScriptWrappedWithItsTrace)
{
    std::string message = ErrorOf(R"(
        local em = Host.IEventEmitter()
        em:OnVoid("e", function() error("boom") end)
        em:Emit("e")
    )");
    // The error text carries three things on: the emitter's prefix, the script's own message and
    // the Lua trace.
    EXPECT_THAT(message, HasSubstr("Error emit event "));
    EXPECT_THAT(message, HasSubstr("boom"));
    EXPECT_THAT(message, HasSubstr("stack traceback"));
}

TEST_F(ScriptMessagingTest, EventCenterIsSharedWithTheHostAndDroppedByDestroyAllSingleton)
{
    Run(R"(
        got = {}
        Host.EventCenter.GetInstance():OnJson("push", function(t) got[#got + 1] = t.route end)
    )");
    auto json = std::make_shared<rapidjson::Document>();
    json->Parse(R"({"route":"onChat"})");
    // The host's JSON document reaches the script as a Lua table, so the listener can read t.route
    // directly.
    EventCenter::GetInstance()->Emit("push", {std::any(json)});
    EXPECT_THAT(Strings("got"), ElementsAre("onChat"));
    // The new center knows no "push" name, so the emit with nil is dropped and the old listener,
    // which would index that nil, is not called.
    Run(R"(
        local before = Host.EventCenter.GetInstance()
        Host.SingletonManager.DestroyAllSingleton()
        fresh = Host.EventCenter.GetInstance() ~= before
        Host.EventCenter.GetInstance():Emit("push", nil)
    )");
    EXPECT_TRUE(Global<bool>("fresh"));
    EXPECT_THAT(Strings("got"), ElementsAre("onChat"));
}

TEST(ScriptMessagingDisposed, ListenersOfADisposedEnvironmentAreDroppedWithOneLine)
{
    SingletonManager::DestroyAllSingleton();
    {
        lua::Environment env;
        env.Bind(BindMessaging);
        env.Run(R"(
            Host.EventCenter.GetInstance():OnVoid("e", function() end)
            Host.PLOV.NotificationManager.Instance:Subscribe("gone", function() end)
        )",
                "=test");
        // Both listeners are still registered when their environment goes, and the process-wide
        // objects holding them live on.
        env.Dispose();
    }
    // Created after the disposal, so it holds only what the emits and pumps below write.
    test::LogCapture log;
    auto center = EventCenter::GetInstance();
    center->Emit("e");
    // The first emit removed the dead listener and logged it, so this one is silent. The same
    // holds for the second message below, which leaves one line from the center and one from the
    // manager.
    center->Emit("e");
    auto nm = PLOV::NotificationManager::Instance();
    nm->Notify("gone");
    nm->Update();
    nm->Notify("gone");
    nm->Update();
    EXPECT_THAT(log.Messages(), ElementsAre(HasSubstr("removed: its script environment is gone"),
                                            HasSubstr("removed: its script environment is gone")));
    nm->Reset();
}
