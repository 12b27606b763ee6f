/*
 * Drives a live engine from Lua scripts through the bindings and checks the outcome from C++. A
 * test usually runs a chunk that leaves its results in Lua globals, steps the engine where work
 * waits for a frame, then reads the globals or evaluates further expressions. Much of it concerns
 * lifetime: a Lua value can outlast the engine object it names, and an engine object can outlast
 * its Lua value, so destruction, garbage collection and the environment's housekeeping meet in
 * different orders. The rest covers transforms, coroutines, scenes and time.
 */
#include "LuaFixture.h"

#include "lua/BindEngine.h"

#include "engine/core/Log.h"
#include "engine/frame/Engine.h"
#include "engine/scene/Behaviour.h"

#include <gmock/gmock.h>

namespace tilehost::lua {
namespace {

using ::testing::HasSubstr;

class Runner : public engine::Behaviour {};

// The engine is a member of the derived fixture, so it is destroyed before the inherited Lua
// environment, at a time when Lua may still hold values for its objects.
class EngineBindingTest : public LuaFixture {
  protected:
    void SetUp() override
    {
        // Runner is registered twice under one name: with the world, so that
        // AddComponent("Runner") can make one, and below with Lua. The Lua class declares no
        // members of its own; what scripts call on a runner, such as StartCoroutine, comes through
        // its bases.
        engine.GetWorld().Registry().Register<Runner>("Runner");
        Bind(BindEngine);
        env.Bind([](Registry& r) { r.Class<Runner>("Runner").Base<engine::Behaviour>(); });
    }
    engine::Engine engine;
};

// A chain this deep would exhaust the native stack if an operation recursed once per level.
// Activation, the copy, the immediate destruction and the deferred one each have to cover the
// whole chain, and the script measures the copy with a loop for the same reason.
TEST_F(EngineBindingTest, AScriptNestingAHundredThousandObjectsLeavesTheHostStanding)
{
    Run(R"(
        local GameObject = Host.Engine.GameObject
        root = GameObject("root")
        local parent = root
        for i = 1, 100000 do
            local child = GameObject("n")
            child.transform:SetParent(parent.transform)
            parent = child
        end
        leaf = parent
        root:SetActive(false)
        hidden = not leaf.activeInHierarchy
        root:SetActive(true)
        copy = GameObject.Instantiate(root)
        local depth, t = 0, copy.transform
        while t.childCount > 0 do t = t:GetChild(0) depth = depth + 1 end
        copyDepth = depth
        GameObject.DestroyImmediate(copy)
        GameObject.Destroy(root)
    )");
    EXPECT_TRUE(Global<bool>("hidden"));
    // The depth counts the links below the copied root, so the root itself is not included.
    EXPECT_EQ(Global<int>("copyDepth"), 100000);
    engine.Step(0); // the deferred destruction of the chain
    EXPECT_FALSE(Eval<bool>("pcall(function() return root.name end)")); // a destroyed object says so
}

TEST_F(EngineBindingTest, GameObjectsAndTransforms)
{
    Run(R"(
        local GameObject = Host.Engine.GameObject
        local root = GameObject("root")
        local child = GameObject("child")
        child.transform:SetParent(root.transform)
        count = root.transform.childCount
        sameChild = root.transform:GetChild(0) == child.transform
        sameObject = child.transform.gameObject == child
        found = GameObject.Find("root") == root
        foundChild = root.transform:Find("child").gameObject.name
        child:SetActive(false)
        active, inHierarchy = child.activeSelf, root.activeInHierarchy
        child.transform.localPosition = Host.Engine.Vector3(1, 2, 3)
        y = child.transform.localPosition.y
        local r = child:AddComponent("Runner")
        runnerSame = child:GetComponent("Runner") == r and r.gameObject == child
        runnerClass = tostring(r):match("^[%w.]+")
        copy = GameObject.Instantiate(root)
        copyChildren = copy.transform.childCount
    )");
    EXPECT_EQ(Global<int>("count"), 1);
    EXPECT_TRUE(Global<bool>("sameChild"));
    EXPECT_TRUE(Global<bool>("sameObject"));
    EXPECT_TRUE(Global<bool>("found"));
    EXPECT_EQ(Global<std::string>("foundChild"), "child");
    EXPECT_FALSE(Global<bool>("active"));
    // This is the root's state, not the child's: switching a child off must not reach up to its
    // parent.
    EXPECT_TRUE(Global<bool>("inHierarchy"));
    EXPECT_EQ(Global<double>("y"), 2);
    EXPECT_TRUE(Global<bool>("runnerSame"));
    // The pattern takes letters, digits and dots from the start of the text, so a module prefix
    // such as "Engine." would show up here.
    EXPECT_EQ(Global<std::string>("runnerClass"), "Runner");
    // The child was inactive when the root was copied; inactive children are copied and counted
    // too.
    EXPECT_EQ(Global<int>("copyChildren"), 1);
}

// The turns are all about z, so the angles simply add. The board's 90 degrees carry the tile from
// (10, 0) to (0, 10). The tile's local -30 reads back as 330 and gives 90 - 30 = 60 in the world.
// Rotating by 45 and then 15 brings the local angle to 30. Setting the world rotation to 180 under
// a board at 90 leaves 90 locally.
TEST_F(EngineBindingTest, ScriptsTurnTransformsByEulerAnglesAndQuaternions)
{
    Run(R"(
        local E = Host.Engine
        local board = E.GameObject("board")
        local tile = E.GameObject("tile")
        tile.transform:SetParent(board.transform)
        tile.transform.localPosition = E.Vector3(10, 0, 0)
        board.transform.localEulerAngles = E.Vector3(0, 0, 90)
        local p = tile.transform.position
        px, py = p.x, p.y
        tile.transform.localEulerAngles = E.Vector3(0, 0, -30)
        localZ = tile.transform.localEulerAngles.z
        worldZ = tile.transform.eulerAngles.z
        tile.transform:Rotate(0, 0, 45)
        tile.transform:Rotate(E.Vector3(0, 0, 15))
        rotatedZ = tile.transform.localEulerAngles.z
        tile.transform.rotation = E.Quaternion.Euler(0, 0, 180)
        afterWorldZ = tile.transform.localEulerAngles.z
        local q = E.Quaternion(0, 0, 3, 4)
        qz, qw = q.z, q.w
        fromVector = E.Quaternion.Euler(E.Vector3(0, 0, 90)).eulerAngles.z
        identityW = E.Quaternion.identity.w
        local ok, err = pcall(function() tile.transform.localEulerAngles = E.Vector3(0, 0/0, 0) end)
        nanRefused, nanMessage = not ok, tostring(err)
        ok, err = pcall(E.Quaternion, 0, 0, 0, 0)
        zeroRefused = not ok
    )");
    EXPECT_NEAR(Global<double>("px"), 0, 1e-4);
    EXPECT_NEAR(Global<double>("py"), 10, 1e-4);
    EXPECT_EQ(Global<double>("localZ"), 330);
    EXPECT_NEAR(Global<double>("worldZ"), 60, 1e-3);
    EXPECT_NEAR(Global<double>("rotatedZ"), 30, 1e-3);
    EXPECT_NEAR(Global<double>("afterWorldZ"), 90, 1e-3);
    // The constructor normalises: (0, 0, 3, 4) has length 5, which gives 0.6 and 0.8. Four zeros
    // have no length to divide by and are refused below.
    EXPECT_FLOAT_EQ(Global<float>("qz"), 0.6f);
    EXPECT_FLOAT_EQ(Global<float>("qw"), 0.8f);
    EXPECT_NEAR(Global<double>("fromVector"), 90, 1e-3);
    EXPECT_EQ(Global<double>("identityW"), 1);
    EXPECT_TRUE(Global<bool>("nanRefused"));
    // In the script 0/0 is Lua's way to make a NaN. The error names the object, so a script's
    // author can find it.
    EXPECT_THAT(Global<std::string>("nanMessage"), HasSubstr("the Euler angles of 'tile' must be finite"));
    EXPECT_TRUE(Global<bool>("zeroRefused"));
}

TEST_F(EngineBindingTest, DestroyedObjectRaisesWhenUsed)
{
    // The value is kept in a global so that the later chunks use the very same one. IsNull and
    // tostring are the two uses here that answer for a destroyed object instead of raising.
    Run(R"(
        go = Host.Engine.GameObject("doomed")
        Host.Engine.GameObject.DestroyImmediate(go)
        isNull = Host.Engine.Object.IsNull(go)
        text = tostring(go)
    )");
    EXPECT_TRUE(Global<bool>("isNull"));
    EXPECT_EQ(Global<std::string>("text"), "Engine.GameObject (destroyed)");
    EXPECT_THAT(ErrorOf("return go.name"), HasSubstr("Engine.GameObject was destroyed"));
    EXPECT_THAT(ErrorOf("go:SetActive(true)"), HasSubstr("Engine.GameObject was destroyed"));
    env.Tick(); // forgets the destroyed object; the Lua value still reports it
    EXPECT_THAT(ErrorOf("return go.name"), HasSubstr("destroyed"));
}

// The housekeeping forgets destroyed objects over several frames, a slice at a time: the pass
// Tick starts ends within the frames its size calls for, drops every destroyed object and every
// value Lua let go of, and keeps the identity of everything alive.
TEST_F(EngineBindingTest, DestroyedObjectsAreForgottenASliceAtATime)
{
    const std::size_t before = env.TrackedIdentities();
    // More identities than one slice holds, so a single call cannot finish the pass.
    const int count = static_cast<int>(Environment::kIdentitySlice) + 100;
    env.SetGlobal("count", count);
    // Four identities are to go: three objects destroyed while Lua still holds their values, and
    // the third, whose value is dropped while the object lives. The collector runs twice because a
    // value with a finaliser is only finalised in the first cycle and freed in a later one.
    Run(R"(
        objs = {}
        for i = 1, count do objs[i] = Host.Engine.GameObject("g" .. i) end
        first, last = objs[1], objs[count]
        for _, i in ipairs({1, 2, count}) do Host.Engine.GameObject.DestroyImmediate(objs[i]) end
        objs[3] = nil -- let go of while alive
        collectgarbage() collectgarbage()
    )");
    // Neither destruction nor collection lowers the count by itself; the entries stay until a pass
    // reaches them.
    ASSERT_EQ(env.TrackedIdentities(), before + count);
    env.Tick();
    EXPECT_FALSE(env.TidyIdentities(0)); // more than one slice: the pass goes on next frame
    // Counts the calls that left work over, starting with the one above. The limit of 10 keeps a
    // pass that never ends from hanging the test, and then fails the check below.
    int frames = 1;
    for (; !env.TidyIdentities() && frames < 10; ++frames) {
    }
    EXPECT_LE(frames, 3); // at most a pass under way (begun as the values were made), then one more
    EXPECT_EQ(env.TrackedIdentities(), before + count - 4);
    // The survivors are taken from both ends and the middle, so each slice is sampled. The
    // comparison is rawequal because == could be answered by a metamethod; here the very same Lua
    // value must come back.
    Run(R"(
        destroyedRead = Host.Engine.Object.IsNull(first) and Host.Engine.Object.IsNull(last)
        same = true
        for _, i in ipairs({4, 5, count // 2, count - 2, count - 1}) do
            same = same and rawequal(Host.Engine.GameObject.Find("g" .. i), objs[i])
        end
        again = Host.Engine.GameObject.Find("g3") ~= nil
    )");
    EXPECT_TRUE(Global<bool>("destroyedRead"));
    EXPECT_TRUE(Global<bool>("same"));
    EXPECT_TRUE(Global<bool>("again")); // a new value for the object whose old one was collected
    EXPECT_TRUE(env.TidyIdentities());  // no pass under way until the next destruction's Tick
}

// A finaliser may reach a box that was finalised first in the same cycle (finalisers run in the
// reverse order of their objects' making): it reads as destroyed, and the object, still alive,
// comes back to Lua as a new, working value.
TEST_F(EngineBindingTest, ABoxFinalisedBeforeItsHolderReadsAsDestroyedThere)
{
    // Made from C++, so the box does not exist until the script's Find below. By then the holder
    // already has its finaliser, which makes the box the later of the two and so the first to be
    // finalised.
    engine.GetWorld().CreateGameObject("kept");
    Run(R"(
        local holder = setmetatable({}, {__gc = function(h)
            seenNull = Host.Engine.Object.IsNull(h.go)
            seenOk, seenError = pcall(function() return h.go.name end)
        end})
        holder.go = Host.Engine.GameObject.Find("kept")
        holder = nil
        collectgarbage() collectgarbage()
        again = Host.Engine.GameObject.Find("kept").name
    )");
    EXPECT_TRUE(Global<bool>("seenNull"));
    EXPECT_FALSE(Global<bool>("seenOk"));
    // The message is the one for a destroyed object although the object is alive: the finalised
    // box no longer leads to it.
    EXPECT_THAT(Global<std::string>("seenError"), HasSubstr("Engine.GameObject was destroyed"));
    EXPECT_EQ(Global<std::string>("again"), "kept");
}

TEST_F(EngineBindingTest, DeferredDestroyTakesEffectAtTheEndOfTheFrame)
{
    Run("go = Host.Engine.GameObject('later') Host.Engine.Object.Destroy(go)");
    // Until the step the object is still fully usable, even though its destruction has been asked
    // for.
    EXPECT_EQ(Eval<std::string>("go.name"), "later");
    engine.Step(0.1);
    EXPECT_TRUE(Eval<bool>("Host.Engine.Object.IsNull(go)"));
}

// Steps of 0.25 s give the expected log. "start" is written before the first frame is counted, and
// the bare yield resumes in frame 1, at 0.25 s. Waiting one second ends at 1.25 s, in frame 5,
// where the inner coroutine starts at once. Its own yield takes it to frame 6; the outer one goes
// on in that same frame and reaches its end.
TEST_F(EngineBindingTest, CoroutineTasksFollowTheVirtualClock)
{
    Run(R"(
        log = {}
        local go = Host.Engine.GameObject("runner")
        runner = go:AddComponent("Runner")
        local function inner()
            log[#log + 1] = "inner " .. Host.Engine.Time.frameCount
            coroutine.yield(nil)
            log[#log + 1] = "inner done " .. Host.Engine.Time.frameCount
        end
        task = runner:StartCoroutine(function()
            log[#log + 1] = "start"
            coroutine.yield()
            log[#log + 1] = "frame " .. Host.Engine.Time.frameCount
            coroutine.yield(Host.Engine.WaitForSeconds(1))
            log[#log + 1] = string.format("seconds %.2f", Host.Engine.Time.time)
            coroutine.yield(coroutine.create(inner))
            coroutine.yield(Host.Engine.WaitForEndOfFrame())
            log[#log + 1] = "end of frame " .. Host.Engine.Time.frameCount
        end)
    )");
    for (int i = 0; i < 20; ++i)
        engine.Step(0.25);
    EXPECT_EQ(Eval<std::vector<std::string>>("log"),
              (std::vector<std::string>{"start", "frame 1", "seconds 1.25", "inner 5", "inner done 6",
                                        "end of frame 6"}));
    EXPECT_TRUE(Eval<bool>("task.isDone"));
}

TEST_F(EngineBindingTest, CoroutineErrorEndsTheTaskWithALogEntry)
{
    std::vector<std::string> logged;
    // The listener holds a reference to the local vector, so it has to be removed before the test
    // returns; the log is a shared instance that outlives it.
    auto id = engine::EngineLog::Instance().AddListener([&](const engine::LogEntry& e) {
        if (e.type == engine::LogType::Exception) logged.push_back(e.message);
    });
    Run(R"(
        runner = Host.Engine.GameObject("r"):AddComponent("Runner")
        task = runner:StartCoroutine(function() coroutine.yield() error("task broke") end)
        waiting = runner:StartCoroutine(function() coroutine.yield(task) reached = true end)
    )");
    engine.Step(0.1);
    engine.Step(0.1);
    engine::EngineLog::Instance().RemoveListener(id);
    EXPECT_THAT(logged, ::testing::Contains(HasSubstr("task broke")));
    // A task that fails still counts as done, otherwise a coroutine waiting for it would never
    // resume.
    EXPECT_TRUE(Eval<bool>("task.isDone and reached"));
}

TEST_F(EngineBindingTest, ComponentCreationHookShape)
{
    Run("function NewComp(name, comp) return {name = name, comp = comp} end");
    auto& go = engine.GetWorld().CreateGameObject("holder");
    auto* runner = go.AddComponent<Runner>();
    // C++ calls the script's function through a typed signature: the arguments are converted on
    // the way in, and the returned table comes back as a ScriptTable.
    auto hook = env.Global<Callable<ScriptTable(std::string, engine::Component*)>>("NewComp");
    ScriptTable table = hook("LuaHand", runner);
    EXPECT_EQ(table.Get<std::string>("name"), "LuaHand");
    EXPECT_EQ(table.Get<Runner*>("comp"), runner);
    env.SetGlobal("made", table);
    // Passed as a pointer to the base class on purpose: Lua must still see a Runner, and the same
    // value that the hook stored in the table.
    env.SetGlobal("runner", static_cast<engine::Component*>(runner));
    EXPECT_TRUE(Eval<bool>("made.comp == runner and tostring(runner):find('^Runner') ~= nil"));
}

// Any table with an IsDone method can be waited for. The wait lasts through two frames while it
// answers false and ends in the third, the first step after the flag is set. What is started is
// checked more strictly: a number is not a coroutine.
TEST_F(EngineBindingTest, CoroutineWaitsForAnythingWithIsDone)
{
    Run(R"(
        download = {done = false}
        function download:IsDone() return self.done end
        runner = Host.Engine.GameObject("r"):AddComponent("Runner")
        task = runner:StartCoroutine(function() coroutine.yield(download) finished = Host.Engine.Time.frameCount end)
    )");
    engine.Step(0.1);
    engine.Step(0.1);
    EXPECT_TRUE(Eval<bool>("finished == nil"));
    Run("download.done = true");
    engine.Step(0.1);
    EXPECT_EQ(Eval<int>("finished"), 3);
    EXPECT_THAT(ErrorOf("runner:StartCoroutine(42)"), HasSubstr("coroutine expected, got number"));
}

TEST_F(EngineBindingTest, ScenesLoadByName)
{
    // Answers any name with a scene of one object named after it, so 'lobby' yields "lobby-root"
    // and shows that the name asked for reached the source.
    engine.GetWorld().SetSceneSource(
        [](const std::string& name) { return R"({"objects": [{"name": ")" + name + R"(-root"}]})"; });
    Run("Host.Engine.SceneManager.LoadScene('lobby')");
    engine.Step(0.1);
    EXPECT_EQ(Eval<std::string>("Host.Engine.SceneManager.activeSceneName"), "lobby");
    EXPECT_TRUE(Eval<bool>("Host.Engine.GameObject.Find('lobby-root') ~= nil"));
}

// The scale applies only to steps taken after it is set: 0.5 + 0.5 * 2 = 1.5 s in all, with a last
// delta of 1.0.
TEST_F(EngineBindingTest, TimeAndTimeScale)
{
    engine.Step(0.5);
    Run("Host.Engine.Time.timeScale = 2");
    engine.Step(0.5);
    EXPECT_DOUBLE_EQ(Eval<double>("Host.Engine.Time.time"), 1.5);
    EXPECT_DOUBLE_EQ(Eval<double>("Host.Engine.Time.deltaTime"), 1.0);
    EXPECT_THAT(ErrorOf("Host.Engine.Time.frameCount = 3"), HasSubstr("Engine.Time.frameCount is read-only"));
}

} // namespace
} // namespace tilehost::lua
