/*
 * Plays short scripts against an Engine and compares the callbacks that follow with an expected
 * list. Recorder components append their calls to a Journal reached through the static
 * Recorder::journal, so a test sets that pointer before adding recorders and clears it afterwards.
 * Most cases are rows of one table run by a single parameterised test. The tests after the table
 * cover callbacks that throw, a behaviour that opts out of updates, and a hierarchy that its own
 * callbacks try to change while it is destroyed.
 */
#include "engine/scene/Recorder.h"

#include "engine/frame/Engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace tilehost::engine::testing {
namespace {

using ::testing::ElementsAreArray;

// One row of the table. The script calls step to advance a frame, and each call leaves a "--"
// mark, so expected shows what happened between frames and what inside them. The name becomes part
// of the test name, so it must be unique and hold only letters, digits and underscores.
struct Scenario {
    const char* name;
    std::function<void(Engine&, std::function<void()> step)> run;
    Journal expected;
};

class LifeCycle : public ::testing::TestWithParam<Scenario> {};

Recorder& AddRecorder(GameObject& object)
{
    return *object.AddComponent<Recorder>();
}

TEST_P(LifeCycle, CallsInOrder)
{
    Journal journal;
    // Must be set before the script runs: Awake is called from within AddComponent, before a
    // caller could hand the new component a journal.
    Recorder::journal = &journal;
    {
        // The inner scope ends the engine while the journal is still alive and set, because
        // teardown makes recorders write once more.
        Engine engine;
        GetParam().run(engine, [&] {
            // Marked before Step, so the calls of a frame follow its mark.
            journal.push_back("--");
            engine.Step(0.1);
        });
        journal.push_back("end");
    }
    Recorder::journal = nullptr;
    // What the world's own teardown calls comes after "end"; scenarios list only what they check.
    journal.erase(std::find(journal.begin(), journal.end(), "end"), journal.end());
    // Matches length and order as well as content, so one call too many fails too.
    EXPECT_THAT(journal, ElementsAreArray(GetParam().expected));
}

const Scenario kScenarios[] = {
    {"AddOnActiveObject",
     [](Engine& e, auto step) {
         // Awake and OnEnable come at once, ahead of the first mark; Start waits for the first
         // frame and comes before its Update.
         AddRecorder(e.GetWorld().CreateGameObject("A"));
         step();
         step();
     },
     {"A:Awake", "A:OnEnable", "--", "A:Start", "A:Update", "--", "A:Update"}},
    {"AddOnInactiveObjectWaitsForActivation",
     [](Engine& e, auto step) {
         auto& a = e.GetWorld().CreateGameObject("A");
         // Deactivated before the component is added, so the first frame leaves nothing but its
         // mark. SetActive(true) then wakes the recorder at once, not in the next frame.
         a.SetActive(false);
         AddRecorder(a);
         step();
         a.SetActive(true);
         step();
     },
     {"--", "A:Awake", "A:OnEnable", "--", "A:Start", "A:Update"}},
    {"DisableAndEnableStartOnlyOnce",
     [](Engine& e, auto step) {
         auto& r = AddRecorder(e.GetWorld().CreateGameObject("A"));
         step();
         r.SetEnabled(false);
         step();
         // OnEnable comes again, but Start does not, since it already ran in the first frame.
         r.SetEnabled(true);
         step();
     },
     {"A:Awake", "A:OnEnable", "--", "A:Start", "A:Update", "A:OnDisable", "--", "A:OnEnable", "--",
      "A:Update"}},
    {"DisabledBeforeFirstFrameStartsWhenEnabled",
     [](Engine& e, auto step) {
         auto& r = AddRecorder(e.GetWorld().CreateGameObject("A"));
         // Disabled before a frame could start it. The pending Start is kept and runs in the first
         // frame after enabling.
         r.SetEnabled(false);
         step();
         r.SetEnabled(true);
         step();
     },
     {"A:Awake", "A:OnEnable", "A:OnDisable", "--", "A:OnEnable", "--", "A:Start", "A:Update"}},
    {"DestroyIsDeferredToTheEndOfTheFrame",
     [](Engine& e, auto step) {
         auto& a = e.GetWorld().CreateGameObject("A");
         Handle<GameObject> handle = &a;
         AddRecorder(a);
         e.GetWorld().Destroy(&a);
         // Destroy only marks the object: the handle stays valid until the step ends, and the
         // recorder still gets Start and Update in that frame.
         EXPECT_FALSE(handle.IsNull());
         step();
         EXPECT_TRUE(handle.IsNull());
     },
     {"A:Awake", "A:OnEnable", "--", "A:Start", "A:Update", "A:OnDisable", "A:OnDestroy"}},
    {"DestroyImmediateRunsAtOnce",
     [](Engine& e, auto step) {
         auto& a = e.GetWorld().CreateGameObject("A");
         // A handle and not a reference, because the component is gone once DestroyImmediate
         // returns. Its last two calls therefore precede the mark.
         Handle<Recorder> r = &AddRecorder(a);
         e.GetWorld().DestroyImmediate(&a);
         EXPECT_TRUE(r.IsNull());
         step();
     },
     {"A:Awake", "A:OnEnable", "A:OnDisable", "A:OnDestroy", "--"}},
    {"DestroyDuringUpdateLetsTheFrameFinish",
     [](Engine& e, auto step) {
         auto& a = e.GetWorld().CreateGameObject("A");
         auto& b = e.GetWorld().CreateGameObject("B");
         Handle<GameObject> victim = &b;
         // A updates before B, so B is marked for destruction ahead of its own Update and must
         // still receive it.
         AddRecorder(a).onUpdate = [victim](Recorder& self) { self.GetWorld().Destroy(victim.Get()); };
         AddRecorder(b);
         step();
     },
     {"A:Awake", "A:OnEnable", "B:Awake", "B:OnEnable", "--", "A:Start", "B:Start", "A:Update", "B:Update",
      "B:OnDisable", "B:OnDestroy"}},
    {"DestroyImmediateDuringUpdateSkipsTheVictim",
     [](Engine& e, auto step) {
         auto& a = e.GetWorld().CreateGameObject("A");
         auto& b = e.GetWorld().CreateGameObject("B");
         Handle<GameObject> victim = &b;
         // Removes B while the frame is walking the updating behaviours: B:Update must be missing,
         // and A must go on. In the second frame the handle is already null, and the repeated call
         // must add nothing to the journal.
         AddRecorder(a).onUpdate = [victim](Recorder& self) {
             self.GetWorld().DestroyImmediate(victim.Get());
         };
         AddRecorder(b);
         step();
         step();
     },
     {"A:Awake", "A:OnEnable", "B:Awake", "B:OnEnable", "--", "A:Start", "B:Start", "A:Update", "B:OnDisable",
      "B:OnDestroy", "--", "A:Update"}},
    {"DeactivatingParentDisablesChildrenAndReactivationDoesNotWakeAgain",
     [](Engine& e, auto step) {
         auto& p = e.GetWorld().CreateGameObject("P");
         auto& c = e.GetWorld().CreateGameObject("C", &p.GetTransform());
         AddRecorder(p);
         AddRecorder(c);
         step();
         p.SetActive(false);
         // The child's own flag is untouched by the parent; only its state in the hierarchy
         // changes.
         EXPECT_TRUE(c.ActiveSelf());
         EXPECT_FALSE(c.ActiveInHierarchy());
         step();
         // Parent and child are enabled again in the same order as before, without a second Awake
         // or Start.
         p.SetActive(true);
         step();
     },
     {"P:Awake", "P:OnEnable", "C:Awake", "C:OnEnable", "--", "P:Start", "C:Start", "P:Update", "C:Update",
      "P:OnDisable", "C:OnDisable", "--", "P:OnEnable", "C:OnEnable", "--", "P:Update", "C:Update"}},
    {"ChildUnderInactiveParentWakesWithIt",
     [](Engine& e, auto step) {
         auto& p = e.GetWorld().CreateGameObject("P");
         p.SetActive(false);
         auto& c = e.GetWorld().CreateGameObject("C", &p.GetTransform());
         AddRecorder(c);
         step();
         // Leaving the inactive parent makes the child active in the hierarchy, so it wakes inside
         // SetParent with no further frame.
         c.GetTransform().SetParent(nullptr);
     },
     {"--", "C:Awake", "C:OnEnable"}},
    {"DestroyingParentTakesChildren",
     [](Engine& e, auto step) {
         auto& p = e.GetWorld().CreateGameObject("P");
         auto& c = e.GetWorld().CreateGameObject("C", &p.GetTransform());
         AddRecorder(p);
         AddRecorder(c);
         Handle<GameObject> child = &c;
         // Both objects are disabled before either gets OnDestroy, parent first in each pass.
         e.GetWorld().DestroyImmediate(&p);
         EXPECT_TRUE(child.IsNull());
         EXPECT_EQ(e.GetWorld().ObjectCount(), 0u);
         step();
     },
     {"P:Awake", "P:OnEnable", "C:Awake", "C:OnEnable", "P:OnDisable", "C:OnDisable", "P:OnDestroy",
      "C:OnDestroy", "--"}},
    {"DestroyingOneComponentKeepsTheObject",
     [](Engine& e, auto step) {
         auto& a = e.GetWorld().CreateGameObject("A");
         auto& r = AddRecorder(a);
         // Destroying a component is deferred in the same way as destroying an object, so it gets
         // one full frame first.
         e.GetWorld().Destroy(&r);
         step();
         EXPECT_FALSE(IsNull(&a));
         EXPECT_EQ(a.GetComponent<Recorder>(), nullptr);
         step();
     },
     {"A:Awake", "A:OnEnable", "--", "A:Start", "A:Update", "A:OnDisable", "A:OnDestroy", "--"}},
    {"PauseAndResumeReachLiveBehavioursOnly",
     [](Engine& e, auto step) {
         AddRecorder(e.GetWorld().CreateGameObject("A"));
         AddRecorder(e.GetWorld().CreateGameObject("B")).SetEnabled(false);
         e.SetPaused(true);
         // The repeated pause changes nothing, so A notes a single Pause. B is disabled and hears
         // neither call.
         e.SetPaused(true);
         e.SetPaused(false);
         step();
     },
     {"A:Awake", "A:OnEnable", "B:Awake", "B:OnEnable", "B:OnDisable", "A:Pause", "A:Resume", "--", "A:Start",
      "A:Update"}},
    {"AddedDuringUpdateStartsNextFrame",
     [](Engine& e, auto step) {
         auto& a = e.GetWorld().CreateGameObject("A");
         // The Find check keeps A from making another B in the second frame. B wakes within A's
         // Update, but its Start waits for the next frame, where it comes before A's Update.
         AddRecorder(a).onUpdate = [](Recorder& self) {
             if (self.GetWorld().Find("B") == nullptr)
                 self.GetWorld().CreateGameObject("B").AddComponent<Recorder>();
         };
         step();
         step();
     },
     {"A:Awake", "A:OnEnable", "--", "A:Start", "A:Update", "B:Awake", "B:OnEnable", "--", "B:Start",
      "A:Update", "B:Update"}},
};

INSTANTIATE_TEST_SUITE_P(Scenarios, LifeCycle, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

// Fails in Awake and again in each Update, to show that an error neither removes the behaviour nor
// stops the others.
class Thrower : public Behaviour {
  public:
    int updates = 0;

  protected:
    void Awake() override { throw std::runtime_error("awake failed"); }
    void Update() override
    {
        // Counted before the throw, so updates holds the number of attempts.
        ++updates;
        throw std::runtime_error("update failed");
    }
};

TEST(LifeCycleErrors, CallbackErrorIsLoggedAsExceptionAndFrameGoesOn)
{
    LogCapture log;
    Journal journal;
    Recorder::journal = &journal;
    Engine engine;
    auto& object = engine.GetWorld().CreateGameObject("X");
    auto* thrower = object.AddComponent<Thrower>();
    // A failed Awake still leaves the component on the object.
    ASSERT_NE(thrower, nullptr);
    object.AddComponent<Recorder>();
    engine.Step(0.1);
    engine.Step(0.1);
    Recorder::journal = nullptr;

    EXPECT_EQ(thrower->updates, 2); // called again at the next event
    EXPECT_THAT(journal, ::testing::Contains("X:Update").Times(2));
    // One entry from Awake and one from each of two updates: 1 + 2 = 3. Stopping here on a
    // mismatch protects the indexing below.
    ASSERT_EQ(log.Count(LogType::Exception), 3);
    EXPECT_EQ(log.entries[0].message, "awake failed");
    EXPECT_EQ(log.entries[1].message, "update failed");
}

// A behaviour with nothing to do per frame.
class Idle : public Recorder {
  protected:
    // Recorder's Update is still inherited, so an unwanted call would show up as I:Update.
    bool WantsUpdate() const override { return false; }
};

TEST(LifeCycle, ABehaviourWithoutUpdateStaysOutOfTheFrameWalk)
{
    Journal journal;
    Recorder::journal = &journal;
    Engine engine;
    World& world = engine.GetWorld();
    auto& object = world.CreateGameObject("I");
    auto* idle = object.AddComponent<Idle>();
    world.CreateGameObject("R").AddComponent<Recorder>();
    engine.Step(0.1);
    idle->SetEnabled(false);
    idle->SetEnabled(true); // enabled again after Start: the other way into the walk
    engine.Step(0.1);
    Recorder::journal = nullptr;

    // Only R counts as updating, although the idle behaviour is enabled and did get its Start.
    EXPECT_EQ(world.UpdatingCount(), 1u);
    EXPECT_THAT(journal,
                ::testing::ElementsAre("I:Awake", "I:OnEnable", "R:Awake", "R:OnEnable", "I:Start", "R:Start",
                                       "R:Update", "I:OnDisable", "I:OnEnable", "R:Update"));
}

// OnDestroy that tries to rescue a child or to add one to the dying object.
class Rescuer : public Behaviour {
  public:
    Handle<GameObject> child;
    Handle<GameObject> safe;

  protected:
    // Both callbacks act on a hierarchy that is already dying. Each attempt is expected to end in
    // a logged exception, which makes two in the test.
    void OnDestroy() override { child->GetTransform().SetParent(&safe->GetTransform()); }
    void OnDisable() override { GetWorld().CreateGameObject("late", &GetTransform()); }
};

TEST(LifeCycleErrors, ADyingHierarchyCannotBeChangedFromItsCallbacks)
{
    LogCapture log;
    Engine engine;
    World& world = engine.GetWorld();
    auto& parent = world.CreateGameObject("parent");
    auto& child = world.CreateGameObject("child", &parent.GetTransform());
    auto& safe = world.CreateGameObject("safe");
    auto* rescuer = parent.AddComponent<Rescuer>();
    rescuer->child = &child;
    rescuer->safe = &safe;
    Handle<GameObject> childHandle = &child;

    world.DestroyImmediate(&parent);
    EXPECT_TRUE(childHandle.IsNull());
    EXPECT_EQ(safe.GetTransform().ChildCount(), 0);
    // Only safe is left: the child was not rescued, and the attempt to create late left no object
    // behind.
    EXPECT_EQ(world.ObjectCount(), 1u);
    EXPECT_EQ(log.Count(LogType::Exception), 2);
    engine.Step(0.1);
}

} // namespace
} // namespace tilehost::engine::testing
