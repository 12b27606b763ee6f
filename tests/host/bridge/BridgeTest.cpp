// The script bridge: booting from the module "engine.LuaCSBridge" and its three hooks, the
// environment's housekeeping and the reset that restarts it under "DOV".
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
using ::testing::Not;

namespace {
// The constructor writes scripts but boots nothing. The environment starts at the first Env() or
// Init(), so a test can still replace the bootstrap before that.
class Bridge : public test::HostFixture {
  protected:
    Bridge()
    {
        WriteBootstrap();
        WriteScript("game.Base", "return class('game.Base')");
        // Awake stores the object's name so that OnDestroy can log it; the reset test reads from
        // these lines which components were destroyed.
        WriteScript("game.Recorder", R"(
local Recorder = class("game.Recorder")
function Recorder:Awake() self.tag = self.component.gameObject.name end
function Recorder:OnDestroy() Host.KSV.Log.Info("destroyed " .. self.tag, "T") end
return Recorder
)");
    }

    // Without a parent the object is created at the root. Passing dov puts it under "DOV", which
    // decides whether a reset destroys its script components.
    engine::GameObject& Object(const std::string& name, engine::GameObject* parent = nullptr)
    {
        return engine->GetWorld().CreateGameObject(name, parent ? &parent->GetTransform() : nullptr);
    }

    // The message of what Init throws; fails the test when it throws nothing.
    std::string BootError()
    {
        try {
            CSLuaBridge::Init();
        } catch (const std::exception& e) {
            return e.what();
        }
        // Reached when Init returned normally. The empty string then fails the caller's substring
        // check as well.
        ADD_FAILURE() << "boot did not fail";
        return {};
    }
};
} // namespace

// Env() alone boots: the hooks are set before Init is called, and that later Init must leave the
// same environment in place.
TEST_F(Bridge, BootRunsTheBootstrapOnceAndKeepsItsHooks)
{
    // This script raises an error if it is ever run, so the working encode call below shows that
    // require found the built-in module before asking the resource loader.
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

// The bootstrap defines a hook and then raises. Hooks are taken from the globals after the script
// has finished, so the one it had already defined stays empty on the C++ side.
TEST_F(Bridge, FailedBootReachesTheFirstUserAndIsNotRetried)
{
    WriteScript("engine.LuaCSBridge",
                "function CSCallLua_GetCompName() return 'LuaComponent' end error('boot broke')");
    try {
        CSLuaBridge::Init();
        ADD_FAILURE() << "boot did not fail";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("boot broke"));
    }
    // The environment survives the failure, which is why the next Init has nothing to do and does
    // not throw again.
    EXPECT_NE(CSLuaBridge::ExistingEnv(), nullptr);
    EXPECT_NO_THROW(CSLuaBridge::Init());
    EXPECT_FALSE(CSLuaBridge::GetComponentName()); // read after the run, which never finished
}

TEST_F(Bridge, MissingBootstrapAndUndecipherableModulesAreNotFound)
{
    // Stored as plain text where the loader expects an enciphered script, so deciphering fails.
    WriteScript("engine.LuaCSBridge", "return 1", false, /*encipher=*/false);
    host::Encrypt::keyOrigin = "game.json";
    try {
        CSLuaBridge::Init();
        ADD_FAILURE() << "boot did not fail";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("cannot decipher LuaScripts/engine/LuaCSBridge.lua from the packaged "
                                        "resources with the script key from game.json"));
        // The message names where the key came from but must not contain the key.
        EXPECT_THAT(e.what(), Not(HasSubstr(kKey)));
    }
    // keyOrigin is static and would reach later tests. Dispose is needed because a failed boot is
    // not retried while its environment exists.
    host::Encrypt::keyOrigin.clear();
    CSLuaBridge::Dispose();
    WriteBootstrap();
    // The dots of a module name become folders, so game.Nowhere is reported as
    // LuaScripts/game/Nowhere.lua.
    EXPECT_THAT(ErrorOfRun("require('game.Nowhere')"), HasSubstr("LuaScripts/game/Nowhere.lua"));
}

// The reading order is NewLuaComponent, GetCompName, IsKindOf. The second is the number 5 here, so
// the third stays empty although the script defines it properly.
TEST_F(Bridge, HooksAreReadInOrderAndAnAbsentOneStaysEmptyForItsUsersToReport)
{
    // A hook of the wrong kind stops the reading where it is: the ones before it are kept.
    WriteScript("engine.LuaCSBridge",
                "function CSCallLua_NewLuaComponent() return {} end "
                "CSCallLua_GetCompName = 5 function CSCallLua_IsKindOf() return true end");
    EXPECT_THAT(BootError(), HasSubstr("global 'CSCallLua_GetCompName'"));
    EXPECT_TRUE(CSLuaBridge::NewLuaComponent());
    EXPECT_FALSE(CSLuaBridge::GetComponentName());
    EXPECT_FALSE(CSLuaBridge::IsKindOf());

    // A bootstrap that defines none: every user says which hook it lacks.
    CSLuaBridge::Dispose();
    WriteScript("engine.LuaCSBridge", "return true");
    CSLuaBridge::Init();
    EXPECT_FALSE(CSLuaBridge::NewLuaComponent());
    auto& go = Object("Unbound", dov);
    // AddComponent takes no script name, so the name is handed over through this static
    // beforehand.
    GameObjectLuaCompExt::g_scripName = "game.Base";
    // The three users react differently to a missing hook: adding the component directly logs and
    // leaves it unbound, while AddComponentLua and IsKindOf throw.
    auto* component = go.AddComponent<host::LuaComponent>();
    EXPECT_FALSE(component->IsBound());
    EXPECT_TRUE(Logged("the bootstrap defines no CSCallLua_NewLuaComponent; the component stays unbound"));
    try {
        GameObjectLuaCompExt::AddComponentLua(go, "game.Base");
        ADD_FAILURE() << "added a component without the class hook";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("the bootstrap defines no CSCallLua_GetCompName"));
    }
    try {
        component->IsKindOf(lua::ScriptTable(), "game.Base");
        ADD_FAILURE() << "answered a kind test without the hook";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("the bootstrap defines no CSCallLua_IsKindOf"));
    }
}

// Frames come exactly one second apart with an interval of one second, which tests the strict
// comparison: a gap of exactly 1 does not trigger.
TEST_F(Bridge, HousekeepingRunsOnlyWhenMoreThanTheIntervalHasPassed)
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
    // Four frames have run, so the first was three seconds before the current time.
    const double t0 = engine->GetTime().TimeSinceStart() - 3.0; // the first frame's time
    std::vector<float> expected;
    float last = 0;
    // Replays the rule in float, the type of the stamp. With frames at 1, 2, 3 and 4 s and a last
    // run at 0, the stamps are 0, 2, 2, 4.
    for (int i = 0; i < 4; ++i) {
        const float now = static_cast<float>(t0 + i);
        if (now - last > 1.0f) last = now;
        expected.push_back(last);
    }
    EXPECT_EQ(stamps, expected);

    // With an interval of zero any advance of the clock is enough, here half a second.
    CSLuaEnvComponent::gcInterval = 0;
    const float before = CSLuaEnvComponent::s_lastGCTime;
    Step(1, 0.5);
    EXPECT_GT(CSLuaEnvComponent::s_lastGCTime, before);
    // These are statics that outlive the fixture, so they are put back for the tests that follow.
    CSLuaEnvComponent::gcInterval = 1.0f;
    CSLuaEnvComponent::s_lastGCTime = 0;
}

TEST_F(Bridge, TheCollectorStepsAfterEveryFrameWithinTheBudgetScriptsSet)
{
    // Makes 2000 tables and strings a frame and keeps just the last pair, so nearly all of it is
    // garbage at once.
    WriteScript("game.Churn", R"(
local Churn = class("game.Churn")
function Churn:Update() for i = 1, 2000 do self.last = {i, tostring(i)} end end
return Churn
)");
    GameObjectLuaCompExt::AddComponentLua(Object("Churner", dov), "game.Churn");
    Env().Run("Host.CSLuaEnvComponent.gcBudgetMs = 2.5", "=test");
    EXPECT_FLOAT_EQ(CSLuaEnvComponent::gcBudgetMs, 2.5f);
    const lua::CollectorPacer& pacer = *Env().Collector();
    Step(3);
    const auto steps = pacer.GetStats().steps;
    EXPECT_GT(steps, 0u);
    // Long enough for the small steps to complete at least one whole cycle. The heap limit below
    // is 64 MiB.
    Step(200);
    EXPECT_GT(pacer.GetStats().cycles, 0u);
    EXPECT_LT(pacer.HeapBytes(), std::size_t{64} << 20); // 200 frames made far more garbage

    // A script's own stop must also hold back the steps made after frames: the count stays frozen
    // until restart.
    Env().Run("collectgarbage('stop')", "=test");
    const auto stopped = pacer.GetStats().steps;
    Step(3);
    EXPECT_EQ(pacer.GetStats().steps, stopped);
    Env().Run("collectgarbage('restart') Host.CSLuaEnvComponent.gcBudgetMs = 1", "=test");
    Step(3);
    EXPECT_GT(pacer.GetStats().steps, stopped);
    CSLuaEnvComponent::gcBudgetMs = 1;
}

// The housekeeping's pass over the objects scripts hold goes on a slice after every frame, so a
// destroyed object is forgotten within a few frames and no frame walks them all.
TEST_F(Bridge, DestroyedObjectsAreForgottenOverTheFramesAfterTheHousekeeping)
{
    CSLuaEnvComponent::Create();
    const std::size_t slice = lua::Environment::kIdentitySlice;
    // With a slice of 4096 this makes 2 × 4096 + 100 = 8292 objects, so a pass needs more than two
    // slices and cannot finish in the frame that starts it.
    Env().SetGlobal("count", static_cast<int>(2 * slice + 100));
    Env().Run("objs = {} for i = 1, count do objs[i] = Host.Engine.GameObject('g' .. i) end", "=test");
    CSLuaEnvComponent::gcInterval = 0; // housekeeping in the next frame
    Step(1);
    // Far longer than the seconds stepped below, so no further housekeeping starts by itself.
    CSLuaEnvComponent::gcInterval = 1000;
    const std::size_t held = Env().TrackedIdentities();
    // Destroyed while a pass is under way, behind its cursor: a pass after it finds it.
    ASSERT_FALSE(Env().TidyIdentities(0));
    Env().Run("Host.Engine.GameObject.DestroyImmediate(objs[1])", "=test");
    // Opened for one frame to ask for another pass while the first is still running; that later
    // pass is the one that meets the destroyed object.
    CSLuaEnvComponent::gcInterval = 0;
    Step(1, 1.0); // the housekeeping's slice, then the frame's
    CSLuaEnvComponent::gcInterval = 1000;
    int frames = 0; // the frame's slices alone end the passes
    // The limit of 10 keeps a pass that never ends from hanging the test.
    for (; !Env().TidyIdentities(0) && frames < 10; ++frames)
        Step(1, 1.0);
    EXPECT_GT(frames, 0);
    EXPECT_LE(frames, 3); // the pass under way, then one over all 8,292
    // Exactly one entry is gone. The last object must still compare equal to the one the script
    // holds, so the passes did not drop live identities.
    EXPECT_EQ(Env().TrackedIdentities(), held - 1);
    EXPECT_TRUE(Env().Evaluate<bool>("return Host.Engine.GameObject.Find('g' .. count) == objs[count] "
                                     "and Host.Engine.Object.IsNull(objs[1])"));
    CSLuaEnvComponent::gcInterval = 1.0f;
    CSLuaEnvComponent::s_lastGCTime = 0;
}

// Three objects carry the same script: one active and one inactive under "DOV", and one outside
// it. The log then shows that inactive components are destroyed too and that those elsewhere are
// left alone.
TEST_F(Bridge, ResetDestroysScriptComponentsUnderDOVRestartsAndLoadsTheScene)
{
    WriteScene("Next", R"({"objects": [{"name": "Loaded"}]})");
    auto& active = Object("Active", dov);
    auto& inactive = Object("Sleeping", dov);
    auto& outside = Object("Outside");
    // Keeps this object through the scene load, so that its component can still be counted
    // afterwards.
    engine->GetWorld().DontDestroyOnLoad(outside);
    for (auto* go : {&active, &inactive, &outside})
        GameObjectLuaCompExt::AddComponentLua(*go, "game.Recorder");
    // Deactivated after the component was added, so Awake has already stored the name that
    // OnDestroy logs.
    inactive.SetActive(false);
    Env().Run("marker = 'old environment'", "=test");
    // A handle into the old environment, held from C++, which must turn invalid once that
    // environment is disposed.
    const auto oldTable = Env().Evaluate<lua::ScriptTable>("return {}");

    // The request comes from a script running in the very environment that is to be replaced; its
    // effects are checked after the next frame.
    Env().Run("Host.CSLuaEnvComponent.Create():ResetLuaEnvAndLoadScene('Next', 'carried')", "=test");
    Step();
    EXPECT_TRUE(Logged("[T]destroyed Active"));
    EXPECT_TRUE(Logged("[T]destroyed Sleeping"));
    EXPECT_FALSE(Logged("[T]destroyed Outside"));
    EXPECT_TRUE(active.GetComponents<host::LuaComponent>().empty());
    // The component outside "DOV" remains attached although the environment it was made in is
    // gone.
    EXPECT_EQ(outside.GetComponents<host::LuaComponent>().size(), 1u);
    ASSERT_NE(CSLuaBridge::ExistingEnv(), nullptr);
    EXPECT_FALSE(oldTable.IsValid()); // the old environment is disposed
    // The missing marker shows new globals, and the hook shows that the bootstrap ran again in
    // them.
    EXPECT_TRUE(Env().Evaluate<bool>("return marker == nil and CSCallLua_IsKindOf ~= nil"));
    EXPECT_EQ(Env().Evaluate<std::string>("return Host.CSLuaEnvComponent.Create().param"), "carried");
    EXPECT_NE(engine->GetWorld().Find("Loaded"), nullptr);
    EXPECT_NE(engine->GetWorld().Find("DOV"), nullptr);
}

// The scene exists, so the missing "DOV" is the one obstacle. The failure is logged, not thrown,
// and the global set beforehand shows that the old environment is still running.
TEST_F(Bridge, ResetWithoutDOVFailsAndChangesNothing)
{
    WriteScene("Next", R"({"objects": []})");
    Env().Run("marker = 'kept'", "=test");
    engine->GetWorld().DestroyImmediate(dov);
    CSLuaEnvComponent::Create()->ResetLuaEnvAndLoadScene("Next", std::nullopt);
    Step();
    EXPECT_TRUE(Logged("there is no object \"DOV\""));
    EXPECT_EQ(Env().Evaluate<std::string>("return marker"), "kept"); // not restarted
}
