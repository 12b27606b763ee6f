// The script host end to end: booting the environment, script-bound components and their
// callbacks, lookup by Lua class, housekeeping and the reset with a scene load.
#include "host/HostFixture.h"

#include "engine/scene/GameObject.h"
#include "host/bridge/CSLuaEnvComponent.h"
#include "host/script/GameObjectLuaCompExt.h"
#include "host/script/LuaComponent.h"

using namespace tilehost;
using host::CSLuaBridge;
using host::CSLuaEnvComponent;
using host::GameObjectLuaCompExt;
using ::testing::HasSubstr;

namespace {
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
        WriteScript("game.Derived", "return class('game.Derived', (require('game.Base')))");
        WriteScript("game.Quiet", "return class('game.Quiet')"); // no callbacks at all
    }

    engine::GameObject& Object(const std::string& name, engine::GameObject* parent = nullptr)
    {
        return engine->GetWorld().CreateGameObject(name, parent ? &parent->GetTransform() : nullptr);
    }

    std::vector<std::string> Calls()
    {
        return Env().Evaluate<std::vector<std::string>>("return calls or {}");
    }
};
} // namespace

TEST_F(ScriptHost, BootRunsTheBootstrapOnceAndKeepsItsHooks)
{
    WriteScript("rapidjson", "error('the host loader must never see rapidjson')");
    lua::Environment& env = Env();
    EXPECT_TRUE(CSLuaBridge::NewLuaComponent());
    EXPECT_TRUE(CSLuaBridge::GetComponentName());
    EXPECT_TRUE(CSLuaBridge::IsKindOf());
    CSLuaBridge::Init();
    EXPECT_EQ(&Env(), &env);
    EXPECT_EQ(env.Evaluate<std::string>("return require('rapidjson').encode({1, 2})"), "[1,2]");
    // Modules come through the resource manager, deciphered.
    EXPECT_EQ(env.Evaluate<std::string>("return require('game.Base').__name"), "game.Base");
}

TEST_F(ScriptHost, FailedBootReachesTheFirstUserAndIsNotRetried)
{
    WriteScript("engine.LuaCSBridge", "function CSCallLua_GetCompName() return 'LuaComponent' end error('boot broke')");
    try {
        CSLuaBridge::Init();
        ADD_FAILURE() << "boot did not fail";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("boot broke"));
    }
    EXPECT_NE(CSLuaBridge::ExistingEnv(), nullptr);
    EXPECT_NO_THROW(CSLuaBridge::Init());
    EXPECT_FALSE(CSLuaBridge::GetComponentName()); // read after the run, which never finished
}

TEST_F(ScriptHost, MissingBootstrapAndUndecipherableModulesAreNotFound)
{
    WriteScript("engine.LuaCSBridge", "return 1", false, /*encipher=*/false);
    try {
        CSLuaBridge::Init();
        ADD_FAILURE() << "boot did not fail";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("not found"));
        EXPECT_THAT(e.what(), HasSubstr("not enciphered with the script key"));
    }
    CSLuaBridge::Dispose();
    WriteBootstrap();
    EXPECT_THAT(ErrorOfRun("require('game.Nowhere')"), HasSubstr("LuaScripts/game/Nowhere.lua"));
}

TEST_F(ScriptHost, ComponentsForwardTheLifeCycleToTheirTables)
{
    auto& hand = Object("Hand", dov);
    Env().Run(R"(
        local go = Host.Engine.GameObject.Find("DOV/Hand")
        t = Host.GameObjectLuaCompExt.AddComponentLua(go, "game.Recorder")
        same = Host.GameObjectLuaCompExt.GetComponentLua(go, "game.Recorder") == t
        comp = Host.GameObjectLuaCompExt.GetComponentLuaComponent(go, "game.Recorder")
    )", "=test");
    EXPECT_TRUE(Env().Global<bool>("same"));
    EXPECT_TRUE(Env().Evaluate<bool>("return t.component == comp and comp.scriptName == 'game.Recorder'"));
    Step(2);
    engine->SetPaused(true);
    hand.SetActive(false);
    engine->GetWorld().Destroy(&hand);
    Step();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Hand:Awake", "Hand:OnEnable", "Hand:Start", "Hand:Update",
                                                 "Hand:Update", "Hand:Pausetrue", "Hand:OnDisable",
                                                 "Hand:OnDestroy"}));
    EXPECT_TRUE(Logged("[T]destroyed Hand"));
}

TEST_F(ScriptHost, LookupByLuaClassPrefersAnEarlierExactNameAndRemovalTakesEveryMatch)
{
    auto& go = Object("Table");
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
    )", "=test");
    for (const char* name : {"foundBase", "foundQuiet", "none", "stillThere"})
        EXPECT_TRUE(Env().Global<bool>(name)) << name;
    Step(); // removal takes effect at the end of the frame
    EXPECT_EQ(go.GetComponents<host::LuaComponent>().size(), 1u);
    EXPECT_EQ(go.GetComponents<host::LuaComponent>()[0]->scriptName(), "game.Quiet");
}

TEST_F(ScriptHost, EmptyScriptNameTakesThePendingNameOrStaysInertWithAnError)
{
    auto& go = Object("Hand");
    auto* inert = go.AddComponent<host::LuaComponent>();
    EXPECT_FALSE(inert->IsBound());
    EXPECT_TRUE(Logged("[LuaComponent]Lua script name is empty. gameobject name:Hand"));

    GameObjectLuaCompExt::g_scripName = "game.Quiet";
    auto* bound = go.AddComponent<host::LuaComponent>();
    EXPECT_TRUE(bound->IsBound());
    EXPECT_EQ(bound->scriptName(), "game.Quiet");
    EXPECT_EQ(GameObjectLuaCompExt::g_scripName, "");
    bound->Dispose();
    bound->Dispose();
    EXPECT_FALSE(bound->IsBound());
}

TEST_F(ScriptHost, UnknownComponentClassFailsAndKeepsThePendingName)
{
    WriteScript("game.Odd", "return class('game.Odd', nil, 'NoSuchComponent')");
    Object("Hand");
    EXPECT_THAT(ErrorOfRun("Host.GameObjectLuaCompExt.AddComponentLua(Host.Engine.GameObject.Find('Hand'), 'game.Odd')"),
                HasSubstr("NoSuchComponent"));
    EXPECT_EQ(GameObjectLuaCompExt::g_scripName, "game.Odd");
    GameObjectLuaCompExt::g_scripName.clear();
}

TEST_F(ScriptHost, YieldAndCallbackWaitsThenCalls)
{
    Object("Hand");
    Env().Run(R"(
        local c = Host.GameObjectLuaCompExt.AddComponentLuaComponent(Host.Engine.GameObject.Find("Hand"), "game.Quiet")
        events = {}
        c:YieldAndCallback(nil, function() events[#events + 1] = "frame" end)
        c:YieldAndCallback(Host.Engine.WaitForSeconds(0.25), function() events[#events + 1] = "seconds" end)
        c:YieldAndCallback(coroutine.create(function() coroutine.yield(); coroutine.yield() end),
                           function() events[#events + 1] = "nested" end)
        c:YieldAndCallback(nil, nil)
    )", "=test");
    auto events = [&] { return Env().Evaluate<std::vector<std::string>>("return events"); };
    EXPECT_TRUE(events().empty());
    Step(1, 0.1);
    EXPECT_EQ(events(), (std::vector<std::string>{"frame"}));
    EXPECT_TRUE(Logged("there is no callback to call"));
    Step(3, 0.1);
    EXPECT_EQ(events(), (std::vector<std::string>{"frame", "nested", "seconds"}));
}

TEST_F(ScriptHost, HousekeepingRunsOnlyWhenMoreThanTheIntervalHasPassed)
{
    auto* envComp = CSLuaEnvComponent::Create();
    EXPECT_EQ(CSLuaEnvComponent::Create(), envComp);
    CSLuaEnvComponent::s_lastGCTime = 0;
    CSLuaEnvComponent::gcInterval = 1.0f;
    std::vector<float> stamps;
    for (int i = 0; i < 4; ++i) {
        Step(1, 1.0);
        stamps.push_back(CSLuaEnvComponent::s_lastGCTime);
    }
    const double t0 = engine->GetTime().TimeSinceStart() - 3.0; // the first frame's time
    std::vector<float> expected;
    float last = 0;
    for (int i = 0; i < 4; ++i) {
        const float now = static_cast<float>(t0 + i);
        if (now - last > 1.0f) last = now;
        expected.push_back(last);
    }
    EXPECT_EQ(stamps, expected);

    CSLuaEnvComponent::gcInterval = 0;
    const float before = CSLuaEnvComponent::s_lastGCTime;
    Step(1, 0.5);
    EXPECT_GT(CSLuaEnvComponent::s_lastGCTime, before);
    CSLuaEnvComponent::gcInterval = 1.0f;
    CSLuaEnvComponent::s_lastGCTime = 0;
}

TEST_F(ScriptHost, ResetDestroysScriptComponentsUnderDOVRestartsAndLoadsTheScene)
{
    WriteScene("Next", R"({"objects": [{"name": "Loaded"}]})");
    auto& active = Object("Active", dov);
    auto& inactive = Object("Sleeping", dov);
    auto& outside = Object("Outside");
    engine->GetWorld().DontDestroyOnLoad(outside);
    for (auto* go : {&active, &inactive, &outside})
        GameObjectLuaCompExt::AddComponentLua(*go, "game.Recorder");
    inactive.SetActive(false);
    Env().Run("marker = 'old environment'", "=test");
    const auto oldTable = Env().Evaluate<lua::ScriptTable>("return {}");

    Env().Run("Host.CSLuaEnvComponent.Create():ResetLuaEnvAndLoadScene('Next', 'carried')", "=test");
    Step();
    EXPECT_TRUE(Logged("[T]destroyed Active"));
    EXPECT_TRUE(Logged("[T]destroyed Sleeping"));
    EXPECT_FALSE(Logged("[T]destroyed Outside"));
    EXPECT_TRUE(active.GetComponents<host::LuaComponent>().empty());
    EXPECT_EQ(outside.GetComponents<host::LuaComponent>().size(), 1u);
    ASSERT_NE(CSLuaBridge::ExistingEnv(), nullptr);
    EXPECT_FALSE(oldTable.IsValid()); // the old environment is disposed
    EXPECT_TRUE(Env().Evaluate<bool>("return marker == nil and CSCallLua_IsKindOf ~= nil"));
    EXPECT_EQ(Env().Evaluate<std::string>("return Host.CSLuaEnvComponent.Create().param"), "carried");
    EXPECT_NE(engine->GetWorld().Find("Loaded"), nullptr);
    EXPECT_NE(engine->GetWorld().Find("DOV"), nullptr);
}

TEST_F(ScriptHost, ResetWithoutDOVFailsAndChangesNothing)
{
    WriteScene("Next", R"({"objects": []})");
    Env().Run("marker = 'kept'", "=test");
    engine->GetWorld().DestroyImmediate(dov);
    CSLuaEnvComponent::Create()->ResetLuaEnvAndLoadScene("Next", std::nullopt);
    Step();
    EXPECT_TRUE(Logged("there is no object \"DOV\""));
    EXPECT_EQ(Env().Evaluate<std::string>("return marker"), "kept"); // not restarted
}
