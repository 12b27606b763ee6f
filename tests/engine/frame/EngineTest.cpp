/*
 * Drives whole engine frames through Step and checks their effects in a journal, in the log and on
 * the engine's clock. A frame runs dispatched work, phases, behaviours, tasks and timers in a
 * fixed order, and also delivers log entries queued by other threads. The time values passed to
 * Step are fixed numbers, so most results do not depend on how fast the test runs.
 */
#include "engine/frame/Engine.h"
#include "engine/scene/Recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tilehost::engine::testing {
namespace {

using ::testing::ElementsAre;

// Records its life cycle calls. The journal pointer has to be set before the first Step, since the
// callbacks use it without a check.
class Probe : public Behaviour {
  public:
    Journal* journal = nullptr;

  protected:
    void Start() override { journal->push_back("start"); }
    void Update() override { journal->push_back("update"); }
    void OnDestroy() override { journal->push_back("destroy"); }
};

TEST(EngineTest, OneFrameRunsItsStepsInOrder)
{
    Journal journal;
    Engine engine;
    auto& object = engine.GetWorld().CreateGameObject("probe");
    auto& probe = *object.AddComponent<Probe>();
    probe.journal = &journal;
    // The phases are added in the reverse of their running order, so the journal shows that
    // FramePhase decides the order and not the time of adding.
    for (auto [phase, name] : {std::pair{FramePhase::Idle, "idle"},
                               {FramePhase::Gui, "gui"},
                               {FramePhase::Render, "render"},
                               {FramePhase::Layout, "layout"},
                               {FramePhase::Input, "input"}})
        engine.AddPhase(phase, [&journal, name = name] { journal.push_back(name); });
    // The first call is silent and only waits for the next frame. Later calls write "task", which
    // is why it appears once after update and again at the end of the frame.
    probe.StartTask([&journal, first = true]() mutable -> Wait {
        if (std::exchange(first, false)) return Wait::ForNextFrame();
        journal.push_back("task");
        return Wait::ForEndOfFrame();
    });
    probe.StartTask([&journal, first = true]() mutable -> Wait {
        if (!std::exchange(first, false)) journal.push_back("end of frame");
        return first ? Wait::Finished() : Wait::ForEndOfFrame();
    });
    probe.InvokeRepeating([&] { journal.push_back("timer"); }, 0, 1);
    // Destruction is deferred: the object still starts, updates and runs its tasks in this frame,
    // and "destroy" comes after the end-of-frame work.
    engine.GetWorld().Destroy(&object);
    // Joining at once ensures the item is queued before Step begins.
    std::thread([&] { engine.GetDispatcher().Post([&] { journal.push_back("dispatched"); }); }).join();

    // The two arguments differ so that game time, 0.5, and real time, 0.25, can be told apart
    // below.
    engine.Step(0.5, 0.25);
    EXPECT_THAT(journal, ElementsAre("dispatched", "input", "start", "update", "task", "timer", "layout",
                                     "render", "gui", "task", "end of frame", "destroy", "idle"));
    EXPECT_DOUBLE_EQ(engine.GetTime().TimeSinceStart(), 0.5);
    EXPECT_DOUBLE_EQ(engine.GetTime().RealTimeSinceStartup(), 0.25);
    EXPECT_EQ(engine.GetTime().FrameCount(), 1);
}

TEST(EngineTest, PhasesCanBeRemovedAndTheirErrorsAreLogged)
{
    LogCapture log;
    Engine engine;
    int calls = 0;
    auto id = engine.AddPhase(FramePhase::Render, [&] { ++calls; });
    engine.AddPhase(FramePhase::Layout, [] { throw Error("layout failed"); });
    engine.Step(0.1);
    engine.RemovePhase(id);
    engine.Step(0.1);
    EXPECT_EQ(calls, 1);
    // The layout phase throws in both frames and stays registered. Render still ran in the first
    // frame, so an error in one phase does not end the frame.
    EXPECT_EQ(log.Count(LogType::Exception), 2);
    EXPECT_THROW(engine.Step(-1), Error);
}

TEST(EngineTest, EntriesLoggedOnOtherThreadsReachListenersInTheNextFrame)
{
    Engine engine;
    LogCapture log;
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                LogInfo("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    for (auto& w : writers)
        w.join();
    EXPECT_TRUE(log.entries.empty());
    engine.Step(0.1);
    ASSERT_EQ(log.entries.size(), 200u);
    // Each thread's lines keep their order.
    for (int t = 0; t < 4; ++t) {
        int next = 0;
        for (const auto& e : log.entries) {
            // The space after the thread number ends the prefix, so one number cannot match the
            // start of a longer one.
            if (e.message.rfind("thread " + std::to_string(t) + " ", 0) == 0) {
                EXPECT_EQ(e.message, "thread " + std::to_string(t) + " line " + std::to_string(next++));
            }
        }
    }
}

TEST(EngineTest, TimeScaleScalesGameTimeOnly)
{
    Engine engine;
    engine.GetWorld().GetTime().SetTimeScale(0.5);
    engine.Step(0.2);
    // A step of 0.2 at scale 0.5 gives 0.1 of game time, while unscaled and real time keep 0.2.
    EXPECT_DOUBLE_EQ(engine.GetTime().DeltaTime(), 0.1);
    EXPECT_DOUBLE_EQ(engine.GetTime().UnscaledDeltaTime(), 0.2);
    EXPECT_DOUBLE_EQ(engine.GetTime().RealTimeSinceStartup(), 0.2);
    EXPECT_THROW(engine.GetWorld().GetTime().SetTimeScale(-1), Error);
}

TEST(EngineTest, IdleWorkLearnsTheTimeLeftBeforeThePacedNextFrame)
{
    Engine engine;
    std::vector<double> spare;
    engine.AddPhase(FramePhase::Idle, [&] { spare.push_back(engine.FrameSpareSeconds()); });
    engine.Settings().fps = 0; // unpaced: no time is left over
    engine.Step(0.1);
    // At 0.001 frames per second the period is 1 / 0.001 = 1000 seconds, which gives the upper
    // bound checked below.
    engine.Settings().fps = 0.001; // a period no frame of this test can use up
    engine.Step(0.1);
    ASSERT_EQ(spare.size(), 2u);
    EXPECT_EQ(spare[0], 0);
    EXPECT_GT(spare[1], 0);
    EXPECT_LE(spare[1], 1000);
}

} // namespace
} // namespace tilehost::engine::testing
