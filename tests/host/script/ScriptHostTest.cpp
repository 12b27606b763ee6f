// Script-bound components end to end: their callbacks, lookup by Lua class, tasks that wait then
// call. Booting, housekeeping and the reset are the bridge's (tests/host/bridge).
#include "host/HostFixture.h"

#include "engine/scene/GameObject.h"
#include "host/script/GameObjectLuaCompExt.h"
#include "host/script/LuaComponent.h"

#include <algorithm>

using namespace tilehost;
using host::GameObjectLuaCompExt;
using ::testing::HasSubstr;

namespace {
// Every script is written in the constructor, before the environment exists, because Env() makes
// it on first use. Tests then build objects in C++, drive them from Lua through Env().Run, advance
// frames with Step and read the results back from Lua globals.
class ScriptHost : public test::HostFixture {
  protected:
    ScriptHost()
    {
        WriteBootstrap();
        // A class that records its callbacks into the global `calls`.
        WriteScript("game.Recorder", R"(
local Recorder = class("game.Recorder")
local function rec(self, what) calls = calls or {}; calls[#calls + 1] = (self.tag or "?") .. ":" .. what end
function Recorder:Awake() self.tag = self.component.gameObject.name; rec(self, "Awake") end
function Recorder:OnEnable() rec(self, "OnEnable") end
function Recorder:Start() rec(self, "Start") end
function Recorder:Update() rec(self, "Update") end
function Recorder:OnDisable() rec(self, "OnDisable") end
function Recorder:OnDestroy() rec(self, "OnDestroy"); Host.KSV.Log.Info("destroyed " .. self.tag, "T") end
function Recorder:OnApplicationPause(p) rec(self, "Pause" .. tostring(p)) end
return Recorder
)");
        WriteScript("game.Base", "return class('game.Base')");
        // The extra parentheses cut the results of require to one value; a second one would land
        // in the third argument of class, which names the component type (see game.Odd below).
        WriteScript("game.Derived", "return class('game.Derived', (require('game.Base')))");
        WriteScript("game.Quiet", "return class('game.Quiet')"); // no callbacks at all
    }

    engine::GameObject& Object(const std::string& name, engine::GameObject* parent = nullptr)
    {
        return engine->GetWorld().CreateGameObject(name, parent ? &parent->GetTransform() : nullptr);
    }

    // The list is nil until a Recorder runs its first callback, hence the empty table as fallback.
    // Reading does not clear it, so each call returns everything recorded so far.
    std::vector<std::string> Calls()
    {
        return Env().Evaluate<std::vector<std::string>>("return calls or {}");
    }
};
} // namespace

TEST_F(ScriptHost, ComponentsForwardTheLifeCycleToTheirTables)
{
    // Parented under dov, so that the path "DOV/Hand" in the script below finds it.
    auto& hand = Object("Hand", dov);
    Env().Run(R"(
        local go = Host.Engine.GameObject.Find("DOV/Hand")
        t = Host.GameObjectLuaCompExt.AddComponentLua(go, "game.Recorder")
        same = Host.GameObjectLuaCompExt.GetComponentLua(go, "game.Recorder") == t
        comp = Host.GameObjectLuaCompExt.GetComponentLuaComponent(go, "game.Recorder")
    )",
              "=test");
    EXPECT_TRUE(Env().Global<bool>("same"));
    EXPECT_TRUE(Env().Evaluate<bool>("return t.component == comp and comp.scriptName == 'game.Recorder'"));
    // Two frames give one Start and two Updates, with Start ahead of the first Update.
    Step(2);
    engine->SetPaused(true);
    hand.SetActive(false);
    // The object is already inactive here, so destroying it adds OnDestroy but no second
    // OnDisable.
    engine->GetWorld().Destroy(&hand);
    Step();
    // The prefix is the tag that Awake stores; a callback running before Awake would be recorded
    // with "?" instead of "Hand".
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Hand:Awake", "Hand:OnEnable", "Hand:Start", "Hand:Update",
                                                 "Hand:Update", "Hand:Pausetrue", "Hand:OnDisable",
                                                 "Hand:OnDestroy"}));
    // The table can still reach the host's log and its own fields while it is being destroyed.
    EXPECT_TRUE(Logged("[T]destroyed Hand"));
}

TEST_F(ScriptHost, LookupByLuaClassPrefersAnEarlierExactNameAndRemovalTakesEveryMatch)
{
    auto& go = Object("Table");
    // Adding Derived before Base matters: a lookup of game.Base accepts a subclass, so the first
    // match in order of adding wins. The last lookup runs in the same frame as the removal and
    // must still find Derived.
    Env().Run(R"(
        local ext, go = Host.GameObjectLuaCompExt, Host.Engine.GameObject.Find("Table")
        derived = ext.AddComponentLua(go, "game.Derived")
        base = ext.AddComponentLua(go, "game.Base")
        quiet = ext.AddComponentLua(go, "game.Quiet")
        foundBase = ext.GetComponentLua(go, "game.Base") == derived   -- Derived comes first
        foundQuiet = ext.GetComponentLua(go, "game.Quiet") == quiet
        none = ext.GetComponentLua(go, "game.Recorder") == nil
        ext.RemoveComponentLua(go, "game.Base")
        stillThere = ext.GetComponentLua(go, "game.Base") == derived
    )",
              "=test");
    for (const char* name : {"foundBase", "foundQuiet", "none", "stillThere"})
        EXPECT_TRUE(Env().Global<bool>(name)) << name;
    Step(); // removal takes effect at the end of the frame
    // Three components less the two that match game.Base, Derived and Base itself, leave only
    // Quiet.
    EXPECT_EQ(go.GetComponents<host::LuaComponent>().size(), 1u);
    EXPECT_EQ(go.GetComponents<host::LuaComponent>()[0]->scriptName(), "game.Quiet");
}

TEST_F(ScriptHost, EmptyScriptNameTakesThePendingNameOrStaysInertWithAnError)
{
    auto& go = Object("Hand");
    // Added from C++ with no pending name: the component is still created, but has no table and
    // logs an error instead of throwing.
    auto* inert = go.AddComponent<host::LuaComponent>();
    EXPECT_FALSE(inert->IsBound());
    EXPECT_TRUE(Logged("[LuaComponent]Lua script name is empty. gameobject name:Hand"));

    // This static hands the class name to the next component added, which has no other way to
    // receive it while it is being created.
    GameObjectLuaCompExt::g_scripName = "game.Quiet";
    auto* bound = go.AddComponent<host::LuaComponent>();
    EXPECT_TRUE(bound->IsBound());
    EXPECT_EQ(bound->scriptName(), "game.Quiet");
    // Taking the name clears it, or the next component added without a name would bind to
    // game.Quiet too.
    EXPECT_EQ(GameObjectLuaCompExt::g_scripName, "");
    bound->Dispose();
    // Disposing twice must be harmless, and the component object itself stays usable afterwards.
    bound->Dispose();
    EXPECT_FALSE(bound->IsBound());
}

TEST_F(ScriptHost, UnknownComponentClassFailsAndKeepsThePendingName)
{
    WriteScript("game.Odd", "return class('game.Odd', nil, 'NoSuchComponent')");
    Object("Hand");
    EXPECT_THAT(
        ErrorOfRun(
            "Host.GameObjectLuaCompExt.AddComponentLua(Host.Engine.GameObject.Find('Hand'), 'game.Odd')"),
        HasSubstr("NoSuchComponent"));
    // The add fails before any LuaComponent takes the name, so it is still pending.
    EXPECT_EQ(GameObjectLuaCompExt::g_scripName, "game.Odd");
    // The static outlives this test; left set, it would bind the next component that is added
    // without a name.
    GameObjectLuaCompExt::g_scripName.clear();
}

TEST_F(ScriptHost, OnlyComponentsWithAnUpdateJoinTheFrameWalk)
{
    // Disposed from inside its first callback: the call completes, and nothing more is called.
    WriteScript("game.Once", R"(
local Once = class("game.Once")
function Once:OnEnable() self.component:Dispose(); enabled = (enabled or 0) + 1 end
function Once:Start() started = true end
function Once:Update() updated = true end
return Once
)");
    auto& go = Object("Screen");
    Env();  // made on first use, with the host's own behaviour
    Step(); // which then joins the frame walk
    // Taken after the environment's own behaviour has joined, so that the difference below counts
    // only the components added here.
    const std::size_t before = engine->GetWorld().UpdatingCount();
    Env().Run(R"(
        local ext, go = Host.GameObjectLuaCompExt, Host.Engine.GameObject.Find("Screen")
        for i = 1, 3 do ext.AddComponentLua(go, "game.Quiet") end
        ext.AddComponentLua(go, "game.Recorder")
        ext.AddComponentLua(go, "game.Once")
    )",
              "=test");
    Step();
    // Switching off and on sends a live component out of the walk and back in; it must not end up
    // there twice or run Start again.
    go.SetActive(false);
    go.SetActive(true); // enabled again after Start
    Step();
    // Of the five components added, the three Quiet ones have no Update and Once is disposed,
    // which leaves one.
    EXPECT_EQ(engine->GetWorld().UpdatingCount(), before + 1); // the Recorder's
    const auto calls = Calls();
    // One Update for each of the two steps; a double entry in the walk would give more.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Screen:Update"), 2);
    // Once is not enabled a second time by SetActive(true), since its disposal cut it off from its
    // table.
    EXPECT_EQ(Env().Global<int>("enabled"), 1);
    EXPECT_TRUE(Env().Evaluate<bool>("return started == nil and updated == nil"));
}

TEST_F(ScriptHost, YieldAndCallbackWaitsThenCalls)
{
    Object("Hand");
    // Four waits start together: one frame, 0.25 seconds, a coroutine that yields twice, and one
    // without a callback, which only logs.
    Env().Run(R"(
        local c = Host.GameObjectLuaCompExt.AddComponentLuaComponent(Host.Engine.GameObject.Find("Hand"), "game.Quiet")
        events = {}
        c:YieldAndCallback(nil, function() events[#events + 1] = "frame" end)
        c:YieldAndCallback(Host.Engine.WaitForSeconds(0.25), function() events[#events + 1] = "seconds" end)
        c:YieldAndCallback(coroutine.create(function() coroutine.yield(); coroutine.yield() end),
                           function() events[#events + 1] = "nested" end)
        c:YieldAndCallback(nil, nil)
    )",
              "=test");
    auto events = [&] { return Env().Evaluate<std::vector<std::string>>("return events"); };
    // Even a nil wait does not call back at once; it takes a frame.
    EXPECT_TRUE(events().empty());
    Step(1, 0.1);
    EXPECT_EQ(events(), (std::vector<std::string>{"frame"}));
    EXPECT_TRUE(Logged("there is no callback to call"));
    // Four frames of 0.1 s make 0.4 s, past the 0.25 s wait. The two yields of the coroutine are
    // used up sooner, so "nested" comes before "seconds".
    Step(3, 0.1);
    EXPECT_EQ(events(), (std::vector<std::string>{"frame", "nested", "seconds"}));
}
