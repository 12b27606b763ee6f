#pragma once
// Paces a script environment's garbage collector to the frame loop. After each frame's work the
// host calls RunFrame, which does the collection work the frame's allocations call for in small
// incremental steps against a clock, so that no frame pays for a whole cycle.
//
// Why not Lua's own pacing: it counts the end of a cycle (the atomic phase, the sweep) as little
// work, so a cycle runs in a short stretch of allocation and then the collector pauses until the
// heap has grown; frames alternate between paying nothing and paying a whole cycle. Here a cycle
// runs without pause, spread over a window of allocation as large as what lived after the last:
//
// - A frame owes steps for the bytes it allocated: the last cycle's step count per window.
// - Steps run until the owed ones are paid or the frame's allowance is spent: the budget, or if
//   more, a quarter above what a frame's steps took on average in the last cycle, so that a
//   garbage rate the budget cannot meet raises the allowance instead of letting memory grow.
//   Unpaid steps carry to the next frame; a pacer a whole cycle behind pays without a limit.
// - Every frame that allocated spends that average even when its steps are paid: marking does
//   many steps in little time and the sweep few in much, so marking frames work ahead for the
//   sweep's, at most a cycle ahead.
// - Spare time before the next frame (a frame with little work) buys steps too, up to the end
//   of the cycle; they count against later frames.
// - Between frames, Lua's automatic collector is held off by a credit of a few frames'
//   allocation: it steps in only when scripts allocate far more outside frames (a long load).
//
// The atomic phase is one step that cannot be cut: its frame pays for re-marking every table
// written during the cycle and for clearing weak tables.
//
// Scripts keep `collectgarbage`: "stop" pauses the pacer until "restart"; picking a mode or its
// parameters ("incremental", "generational", "setpause", "setstepmul") hands the collector to
// Lua's own pacing for the rest of the environment's life; "collect", "step", "count" and
// "isrunning" do what they do in Lua.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tilehost::lua {

class CollectorPacer {
  public:
    // Seconds on some steady clock; tests pass a virtual one.
    using Clock = std::function<double()>;

    enum class Control {
        Paced,   // steps run after each frame
        Stopped, // a script stopped the collector
        Script,  // a script chose the collector's mode or parameters: Lua paces it
    };

    struct Stats {
        std::uint64_t steps = 0;     // steps run by the pacer, all frames
        std::uint64_t cycles = 0;    // cycles the pacer's steps completed
        int lastFrameSteps = 0;      // steps of the latest RunFrame
        double lastFrameSeconds = 0; // time the latest RunFrame took
        double owedSteps = 0;        // steps owed now (negative: steps done ahead)
    };

    // Sets the state's incremental step size small, counts its allocations (through its
    // allocator) and replaces the global `collectgarbage` with one that tells the pacer what
    // scripts choose. The pacer must outlive the state: close the state first.
    explicit CollectorPacer(lua_State* L, Clock clock = SteadySeconds);
    CollectorPacer(const CollectorPacer&) = delete;
    CollectorPacer& operator=(const CollectorPacer&) = delete;

    // After a frame's work: steps within `budgetSeconds` (more when the garbage rate needs it),
    // and with up to half of `spareSeconds`, the time left before the next frame, ahead.
    void RunFrame(double budgetSeconds, double spareSeconds = 0);

    // A full collection, then pacing starts a fresh cycle.
    void CollectAll();

    Control GetControl() const { return m_control; }
    const Stats& GetStats() const { return m_stats; }
    // Bytes the collector counts in use.
    std::size_t HeapBytes() const;

    static double SteadySeconds();

  private:
    static int CollectGarbage(lua_State* L);
    static void* CountingAllocate(void* self, void* block, std::size_t oldSize, std::size_t newSize);
    bool Step(); // one small incremental step; true when it ended a cycle
    void EndCycle();
    void AfterFullCollection();
    double CycleSteps() const;
    double SecondsPerStep() const; // the latest cycle's average
    void HoldOffAutomatic(std::uint64_t allocated, bool stepped);

    lua_State* m_state;
    Clock m_clock;
    Control m_control = Control::Paced;
    Stats m_stats;
    lua_Alloc m_allocate = nullptr; // the state's own allocator, which does the work
    void* m_allocateData = nullptr;
    std::uint64_t m_allocated = 0;       // bytes allocated since the pacer was made
    std::uint64_t m_allocatedBefore = 0; // ... when the latest RunFrame ended
    std::size_t m_cycleBase = 0;         // what lived when the latest cycle ended
    bool m_sweeping = false;             // the cycle in progress has begun to free memory
    std::uint64_t m_allocatedAtSweep = 0;
    std::uint64_t m_stepsThisCycle = 0;
    double m_cycleSeconds = 0;          // stepping time of the cycle in progress
    std::uint64_t m_lastCycleSteps = 0; // of the latest whole cycle; 0 before the first
    double m_lastCycleSeconds = 0;
    double m_averageDue = 0;      // moving average of the steps a frame owes
    bool m_holdingOff = false;    // a credit was given to the automatic collector
    double m_recentAllocated = 0; // bytes a frame allocated lately, never below the latest frame's
};

} // namespace tilehost::lua
