// The collector's pacing to frames: on a virtual clock where every step costs the same, the steps
// of a frame stop at its allowance, spare time buys more, memory stays bounded under steady
// garbage; a long step standing for the atomic step ends its frame, which has spent little before
// it; garbage made during marking goes a sweep step at a time; and scripts that stop the collector
// or pick its mode are obeyed.
#include "lua/CollectorPacer.h"
#include "lua/LuaFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace tilehost::lua {
namespace {

// A bare state with a paced collector whose clock moves `stepCost` seconds at each reading: the
// pacer reads it once as a frame's stepping begins and once after each step. With `longStep`, the
// step at that place of every cycle (1 is the first) takes `longStepCost` instead: a stand-in for
// the atomic step. Each reading also notes how much the step before it freed.
class PacedState : public ::testing::Test {
  protected:
    explicit PacedState(double stepCost = 0.001)
        : L(luaL_newstate()), pacer(std::make_unique<CollectorPacer>(L, [this, stepCost] {
              const double now = clock;
              clock += NextStepIsLong() ? longStepCost : stepCost;
              NoteFreed();
              return now;
          }))
    {
        luaL_openlibs(L);
        Run("live = {} for i = 1, 20000 do live[i] = {i} end "
            "function garbage(n) for i = 1, n do local t = {i, tostring(i)} end end");
        pacer->CollectAll(); // a known start: the next cycle spreads over the heap that lives
    }
    ~PacedState() override { lua_close(L); } // before the pacer, whose allocator it uses

    void Run(const std::string& code)
    {
        if (luaL_dostring(L, code.c_str()) != LUA_OK) FAIL() << lua_tostring(L, -1);
    }
    // One frame's work: `tables` short-lived tables (about 100 bytes each, with their strings).
    void Frame(int tables, double budget, double spare = 0)
    {
        Run("garbage(" + std::to_string(tables) + ")");
        frameBegins = true;
        pacer->RunFrame(budget, spare);
    }

    bool NextStepIsLong()
    {
        const auto& stats = pacer->GetStats();
        if (stats.cycles != seenCycles) {
            seenCycles = stats.cycles;
            cycleBegan = stats.steps;
        }
        return longStep != 0 && stats.steps - cycleBegan + 1 == longStep;
    }
    void NoteFreed()
    {
        const std::size_t heap = pacer->HeapBytes();
        if (!frameBegins && heap < heapBefore)
            mostFreedInAStep = std::max(mostFreedInAStep, heapBefore - heap);
        heapBefore = heap;
        frameBegins = false;
    }

    double clock = 0;
    std::uint64_t longStep = 0;
    double longStepCost = 0;
    std::uint64_t seenCycles = 0, cycleBegan = 0;
    bool frameBegins = false;
    std::size_t heapBefore = 0, mostFreedInAStep = 0;
    lua_State* L;
    std::unique_ptr<CollectorPacer> pacer;
};

TEST_F(PacedState, StepsStopWhenTheBudgetIsSpentAndSpareTimeBuysMore)
{
    Frame(2000, 0.003);
    const auto& stats = pacer->GetStats();
    EXPECT_EQ(stats.lastFrameSteps, 3); // a step of 1 ms each into 3 ms
    EXPECT_DOUBLE_EQ(stats.lastFrameSeconds, 0.003);
    EXPECT_GT(stats.owedSteps, 0); // what is left waits for the next frame

    Frame(2000, 0.003, 0.020); // the frame left 20 ms before the next one: half of it is used
    EXPECT_EQ(stats.lastFrameSteps, 10);
    Frame(2000, 0.003, 0.200); // beyond what is owed, up to the end of the cycle
    EXPECT_GT(stats.lastFrameSteps, 10);
    EXPECT_LE(stats.owedSteps, 0); // steps done ahead count against later frames

    pacer->RunFrame(0.003); // nothing allocated and nothing owed: nothing to do
    EXPECT_EQ(stats.lastFrameSteps, 0);
}

TEST_F(PacedState, MemoryStaysBoundedUnderSteadyGarbageEvenWhenTheBudgetIsTooSmall)
{
    // Each frame makes about a third of the live heap in garbage, and the budget pays for one step
    // a frame: far too little. The allowance rises until the collector keeps up.
    const std::size_t live = pacer->HeapBytes();
    const auto& stats = pacer->GetStats();
    std::size_t peak = 0;
    int mostSteps = 0;
    CollectorPacer::Stats half;
    for (int frame = 0; frame < 600; ++frame) {
        Frame(5000, 0.001);
        if (frame == 299) half = stats;
        if (frame < 300) continue;
        peak = std::max(peak, pacer->HeapBytes());
        mostSteps = std::max(mostSteps, stats.lastFrameSteps);
    }
    ASSERT_GT(stats.cycles, half.cycles + 10);
    EXPECT_LT(peak, 4 * live);
    // and the work was spread: no frame paid for as much as half a cycle
    const auto stepsPerCycle = (stats.steps - half.steps) / (stats.cycles - half.cycles);
    EXPECT_LT(static_cast<std::uint64_t>(mostSteps), stepsPerCycle / 2);
}

TEST_F(PacedState, TheAtomicStepEndsItsFrameAndTheFramesBeforeItDoNotWorkAhead)
{
    // The twelfth step of each cycle, a marking step, takes 40 ms. Frames spend more than the
    // budget on steps, so a frame that met it while working ahead would have spent that first.
    longStep = 12;
    longStepCost = 0.040;
    const double budget = 0.002;
    const std::size_t live = pacer->HeapBytes();
    const auto& stats = pacer->GetStats();
    std::size_t peak = 0;
    int atomicFrames = 0;
    double mostSpentElsewhere = 0;
    for (int frame = 0; frame < 300; ++frame) {
        Frame(4000, budget);
        peak = std::max(peak, pacer->HeapBytes());
        if (stats.lastFrameSeconds < longStepCost) {
            mostSpentElsewhere = std::max(mostSpentElsewhere, stats.lastFrameSeconds);
            continue;
        }
        if (stats.cycles < 2) continue; // the first cycles learn where it comes
        ++atomicFrames;
        // no more than the budget before it, nothing after it
        EXPECT_LE(stats.lastFrameSeconds, longStepCost + budget + 1e-9) << "frame " << frame;
    }
    EXPECT_EQ(stats.lastAtomicStep, 12u);
    EXPECT_NEAR(stats.lastAtomicSeconds, longStepCost, 1e-9);
    EXPECT_GT(atomicFrames, 5);
    EXPECT_GT(mostSpentElsewhere, 2 * budget); // other frames did work ahead
    EXPECT_LT(peak, 4 * live);                 // and the frames after it caught up
}

TEST_F(PacedState, GarbageMadeDuringMarkingIsFreedByTheSweepsStepsNotAllAtOnce)
{
    // Nothing the frames make lives; the newest objects of all are garbage when the atomic step
    // starts the sweep.
    std::size_t frameGarbage = 0;
    for (int frame = 0; frame < 200; ++frame) {
        const std::size_t before = pacer->HeapBytes();
        Frame(4000, 0.001);
        frameGarbage = std::max(frameGarbage, pacer->HeapBytes() - std::min(pacer->HeapBytes(), before));
    }
    ASSERT_GT(pacer->GetStats().cycles, 3u);
    EXPECT_LT(mostFreedInAStep, frameGarbage);
}

class PacedEnvironment : public LuaFixture {
  protected:
    // Until a first frame has ended, Lua's own collector runs as it likes.
    PacedEnvironment() { env.Collector()->RunFrame(0); }

    // A frame of script garbage, then the pacer's steps with a generous budget.
    int Frame()
    {
        Run("for i = 1, 50000 do local t = {i, tostring(i)} end"); // more than the heap holds
        env.Collector()->RunFrame(0.05);
        return env.Collector()->GetStats().lastFrameSteps;
    }
};

TEST_F(PacedEnvironment, ScriptsThatStopTheCollectorOrPickItsModeAreObeyed)
{
    CollectorPacer& pacer = *env.Collector();
    EXPECT_GT(Frame(), 0);

    Run("collectgarbage('stop')");
    EXPECT_EQ(pacer.GetControl(), CollectorPacer::Control::Stopped);
    EXPECT_EQ(Frame(), 0);
    EXPECT_FALSE(Eval<bool>("collectgarbage('isrunning')"));
    Run("collectgarbage('restart')");
    EXPECT_EQ(pacer.GetControl(), CollectorPacer::Control::Paced);
    EXPECT_GT(Frame(), 0);

    // a choice of mode or parameters is the script's for good: Lua paces the collector
    EXPECT_EQ(Eval<std::string>("collectgarbage('generational')"), "incremental");
    EXPECT_EQ(pacer.GetControl(), CollectorPacer::Control::Script);
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(Eval<std::string>("collectgarbage('incremental')"), "generational");
    Run("collectgarbage('stop') collectgarbage('restart')");
    EXPECT_EQ(pacer.GetControl(), CollectorPacer::Control::Script);
    EXPECT_EQ(Frame(), 0);
}

TEST_F(PacedEnvironment, ScriptCollectionsWorkWhileTheAutomaticCollectorIsHeldOff)
{
    Frame(); // leaves the automatic collector a credit
    Run("garbage = {} for i = 1, 20000 do garbage[i] = {i} end garbage = nil");
    const double before = Eval<double>("collectgarbage('count')");
    // a step of 512 KB of work is done, not swallowed by the credit, and a full collection too
    Run("for i = 1, 100 do if collectgarbage('step', 512) then break end end");
    EXPECT_LT(Eval<double>("collectgarbage('count')"), before);
    Run("garbage = {} for i = 1, 20000 do garbage[i] = {i} end garbage = nil");
    const double again = Eval<double>("collectgarbage('count')");
    Run("collectgarbage()");
    EXPECT_LT(Eval<double>("collectgarbage('count')"), again);
    EXPECT_EQ(Eval<int>("select('#', collectgarbage('count'))"), 1);
    EXPECT_GT(Frame(), 0); // and pacing goes on
}

} // namespace
} // namespace tilehost::lua
