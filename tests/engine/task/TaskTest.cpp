/*
 * Checks tasks and timers that belong to a Behaviour, with the engine stepped by hand. A task is
 * either a coroutine that awaits something or a step function whose returned Wait says when to
 * call it again. StartTask runs the first step at once; later steps run inside the frames and
 * leave their traces in the journal. The returned handle reports the task as done whether it
 * finished, failed or was stopped. Timers follow the life of their component, not the active state
 * of its object.
 */
#include "engine/frame/Engine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace tilehost::engine::testing {
namespace {

using ::testing::ElementsAre;

class Owner : public Behaviour {};

// IsDone() is all an object needs to be awaited; the task goes on in a frame that finds it true.
struct Flag {
    bool done = false;
    bool IsDone() const { return done; }
};

class TaskFixture : public ::testing::Test {
  protected:
    // Frames of 0.1 s; the journal marks each frame with its number.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            engine.Step(0.1);
        }
    }
    std::string Frame() const { return std::to_string(engine.GetTime().FrameCount()); }

    Engine engine;
    // Members are built in the order they are declared: the object needs the engine's world, and
    // the owner needs the object.
    GameObject& object = engine.GetWorld().CreateGameObject("owner");
    Owner& owner = *object.AddComponent<Owner>();
    Journal journal;
};

// The coroutine holds on to these references while it is suspended, so the journal and the engine
// have to outlive it.
Task Ticker(Journal& j, const Engine& e)
{
    j.push_back("begin@" + std::to_string(e.GetTime().FrameCount()));
    co_await NextFrame{};
    j.push_back("next@" + std::to_string(e.GetTime().FrameCount()));
    co_await WaitForSeconds{0.3};
    j.push_back("seconds@" + std::to_string(e.GetTime().FrameCount()));
    co_await EndOfFrame{};
    j.push_back("end@" + std::to_string(e.GetTime().FrameCount()));
}

TEST_F(TaskFixture, WaitsForFramesSecondsAndEndOfFrame)
{
    auto task = owner.StartTask(Ticker(journal, engine));
    EXPECT_THAT(journal, ElementsAre("begin@0")); // the first step runs at once
    Frames(5);
    // Next frame: 1 (t=0.1); 0.3 s later: frame 4 (t=0.4); end of that same frame.
    EXPECT_THAT(journal, ElementsAre("begin@0", "next@1", "seconds@4", "end@4"));
    EXPECT_TRUE(task.IsDone());
}

TEST_F(TaskFixture, EndOfFrameComesAfterUpdatesOfTheSameFrame)
{
    Recorder::journal = &journal;
    object.AddComponent<Recorder>()->onUpdate = [this](Recorder&) {
        if (engine.GetTime().FrameCount() == 1)
            owner.StartTask([this] {
                journal.push_back("task");
                return Wait::ForEndOfFrame();
            });
    };
    Frames(1);
    // The pointer is static, so it is cleared before the journal goes away with the fixture.
    Recorder::journal = nullptr;
    EXPECT_THAT(journal,
                ElementsAre("owner:Awake", "owner:OnEnable", "owner:Start", "owner:Update", "task", "task"));
}

TEST_F(TaskFixture, TimeScaleStretchesWaits)
{
    engine.GetWorld().GetTime().SetTimeScale(0.5);
    auto task = owner.StartTask([](const Engine&) -> Task { co_await WaitForSeconds{0.2}; }(engine));
    // Three frames make 0.3 × 0.5 = 0.15 s of game time, short of the 0.2 awaited.
    Frames(3);
    EXPECT_FALSE(task.IsDone());
    Frames(1); // 4 frames × 0.1 × 0.5 = 0.2 s of game time
    EXPECT_TRUE(task.IsDone());
}

TEST_F(TaskFixture, ZeroSecondsStillWaitsAFrame)
{
    auto task = owner.StartTask([]() -> Task { co_await WaitForSeconds{0}; }());
    EXPECT_FALSE(task.IsDone());
    Frames(1);
    EXPECT_TRUE(task.IsDone());
}

Task Child(Journal& j)
{
    j.push_back("child");
    co_await NextFrame{};
    co_await NextFrame{};
    j.push_back("child done");
}

Task Parent(Journal& j)
{
    // The child's first step runs within the parent's, so "child" is in the journal as soon as the
    // parent starts.
    co_await Child(j);
    j.push_back("parent resumed");
}

TEST_F(TaskFixture, AwaitsANestedTaskToItsEnd)
{
    auto task = owner.StartTask(Parent(journal));
    EXPECT_THAT(journal, ElementsAre("child"));
    Frames(2);
    EXPECT_THAT(journal, ElementsAre("child", "child done"));
    // The child ends in frame 2, and the parent goes on one frame later.
    Frames(1);
    EXPECT_THAT(journal, ElementsAre("child", "child done", "parent resumed"));
    EXPECT_TRUE(task.IsDone());
}

TEST_F(TaskFixture, AwaitsAnyObjectWithIsDone)
{
    Flag flag;
    auto shared = std::make_shared<Flag>();
    // State comes in as parameters, not captures. The closure is a temporary that ends with this
    // statement, and captures would go with it while the task still waits; parameters are kept in
    // the coroutine itself.
    auto task = owner.StartTask([](Flag& f, std::shared_ptr<Flag> s, Journal& j) -> Task {
        co_await f;
        j.push_back("flag");
        co_await s;
        j.push_back("shared");
    }(flag, shared, journal));
    Frames(3);
    EXPECT_TRUE(journal.empty());
    flag.done = true;
    Frames(1);
    shared->done = true;
    Frames(1);
    EXPECT_THAT(journal, ElementsAre("flag", "shared"));
    EXPECT_TRUE(task.IsDone());
}

TEST_F(TaskFixture, StepFunctionDrivesAScriptStyleTask)
{
    Flag flag;
    int step = 0;
    auto child = owner.StartTask(Child(journal));
    auto task = owner.StartTask([&]() -> Wait {
        journal.push_back("step" + std::to_string(step) + "@" + Frame());
        switch (step++) {
        case 0:
            return Wait::ForNextFrame();
        case 1:
            return Wait::ForSeconds(0.2);
        case 2:
            // The flag lives on the stack, so the shared pointer gets a deleter that does nothing;
            // the default one would try to free it.
            return Wait::UntilDone(std::shared_ptr<Flag>(&flag, [](Flag*) {}));
        case 3:
            return Wait::ForTask(child);
        case 4:
            return Wait::ForTask(child); // already over: the next step follows at once
        default:
            return Wait::Finished();
        }
    });
    Frames(4);
    flag.done = true;
    Frames(2);
    // Step 1 runs at 0.1 s and waits 0.2 s, so step 2 comes in frame 3. The flag is raised after
    // frame 4 and seen in frame 5, where the last steps follow at once because the child ended
    // back in frame 2.
    EXPECT_THAT(journal, ElementsAre("child", "step0@0", "step1@1", "child done", "step2@3", "step3@5",
                                     "step4@5", "step5@5"));
    EXPECT_TRUE(task.IsDone());
}

TEST_F(TaskFixture, StopByNameStopsOnlyThatName)
{
    auto a = owner.StartTask(Child(journal), "load");
    auto b = owner.StartTask(Child(journal), "load");
    auto c = owner.StartTask(Child(journal), "other");
    EXPECT_EQ(owner.StopTask("load"), 2);
    Frames(3);
    EXPECT_TRUE(a.IsDone());
    EXPECT_TRUE(b.IsDone());
    // All three first steps ran at the start, before the stop, so only the second entry is missing
    // for the two stopped tasks.
    EXPECT_THAT(journal, ElementsAre("child", "child", "child", "child done"));
}

TEST_F(TaskFixture, TasksStopWithTheirComponentOrObject)
{
    auto& other = engine.GetWorld().CreateGameObject("other");
    Owner& second = *other.AddComponent<Owner>();
    auto onDestroyed = owner.StartTask(Child(journal));
    auto onDeactivated = second.StartTask(Child(journal));
    engine.GetWorld().Destroy(&owner);
    other.SetActive(false);
    // Deactivation ends the object's tasks before SetActive returns, so this is checked without
    // running a frame.
    EXPECT_TRUE(onDeactivated.IsDone());
    Frames(3);
    EXPECT_TRUE(onDestroyed.IsDone());
    EXPECT_THAT(journal, ElementsAre("child", "child"));
    EXPECT_THROW(second.StartTask(Child(journal)), Error);
}

TEST_F(TaskFixture, TaskStoppingItselfEndsAfterItsStep)
{
    TaskHandle self;
    // The first step runs inside StartTask, before self is assigned, so its stop reaches no task.
    // The second step, in frame 1, has the real handle; the Wait it returns no longer counts.
    self = owner.StartTask([&]() -> Wait {
        journal.push_back("step");
        owner.StopTask(self);
        return Wait::ForNextFrame();
    });
    Frames(2);
    EXPECT_THAT(journal, ElementsAre("step", "step"));
    EXPECT_TRUE(self.IsDone());
}

TEST_F(TaskFixture, ErrorInATaskIsLoggedAndEndsOnlyThatTask)
{
    LogCapture log;
    auto failing = owner.StartTask(
        []() -> Task {
            co_await NextFrame{};
            throw std::runtime_error("boom");
        }(),
        "failing");
    auto healthy = owner.StartTask(Child(journal));
    Frames(3);
    EXPECT_TRUE(failing.IsDone());
    EXPECT_THAT(journal, ElementsAre("child", "child done"));
    ASSERT_EQ(log.Count(LogType::Exception), 1);
    EXPECT_EQ(log.entries[0].message, "Task 'failing': boom");
}

// Timers -----------------------------------------------------------------------------------------

TEST_F(TaskFixture, RepeatingTimerTicksAfterDelayThenEveryPeriod)
{
    std::vector<std::int64_t> ticks;
    auto id = owner.InvokeRepeating([&] { ticks.push_back(engine.GetTime().FrameCount()); }, 0.3, 0.2);
    Frames(8);
    // Ticks fall due at 0.3, 0.5 and 0.7 s, in frames 3, 5 and 7. The next would come at 0.9 s,
    // after the cancel.
    EXPECT_THAT(ticks, ElementsAre(3, 5, 7));
    owner.CancelInvoke(id);
    Frames(4);
    EXPECT_THAT(ticks, ElementsAre(3, 5, 7));
}

TEST_F(TaskFixture, TimerDropsMissedTicksAndKeepsItsGrid)
{
    std::vector<double> ticks;
    owner.InvokeRepeating([&] { ticks.push_back(engine.GetTime().TimeSinceStart()); }, 1, 1);
    // The next tick stays on the grid at 4 s instead of moving to 3.5 + 1 = 4.5, so 3.9 passes
    // without one and 4.1 brings it.
    engine.Step(3.5); // t=3.5: one tick for the three missed
    engine.Step(0.4); // t=3.9
    engine.Step(0.2); // t=4.1
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_DOUBLE_EQ(ticks[1], 4.1);
}

TEST_F(TaskFixture, TimersEndWithTheirComponentAndSurviveTickErrorsAndDeactivation)
{
    LogCapture log;
    int ticks = 0;
    owner.InvokeRepeating(
        [&] {
            ++ticks;
            throw std::runtime_error("tick failed");
        },
        0, 0.1);
    Frames(2);
    // The timer goes on while its object is inactive, where a task would be stopped: three frames
    // give three ticks, each logged as an exception.
    object.SetActive(false);
    Frames(1);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(log.Count(LogType::Exception), 3);
    // Read before the component is destroyed, to look up its timers afterwards.
    const auto id = owner.InstanceId();
    engine.GetWorld().DestroyImmediate(&owner);
    Frames(3);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(engine.GetWorld().Timers().Count(id), 0);
}

TEST_F(TaskFixture, TimerArgumentsAreChecked)
{
    // A period of zero, a negative delay and an empty callback are each refused.
    EXPECT_THROW(owner.InvokeRepeating([] {}, 0, 0), Error);
    EXPECT_THROW(owner.InvokeRepeating([] {}, -1, 1), Error);
    EXPECT_THROW(owner.InvokeRepeating({}, 0, 1), Error);
}

} // namespace
} // namespace tilehost::engine::testing
