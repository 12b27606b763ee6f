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
//   more, a frame's share of the last cycle's stepping time, a quarter above it and more by the
//   share of a cycle owed, so that a garbage rate the budget cannot meet raises the allowance
//   smoothly instead of letting memory grow. Unpaid steps carry to the next frame; a pacer a
//   whole cycle behind pays without a limit.
// - A frame's share is the last cycle's stepping time less its atomic step, at the rate the
//   cycle's frames owed steps (what a single frame owes counts up to one cycle: a burst such as a
//   scene's load is paid as being behind, and raises the share for one cycle at most).
// - Every frame that allocated spends its share even when its steps are paid: marking does many
//   steps in little time and the sweep few in much, so marking frames work ahead for the sweep's,
//   at most a cycle ahead.
// - Spare time before the next frame (a frame with little work) buys steps too, up to the end
//   of the cycle; they count against later frames.
// - Between frames, Lua's automatic collector is held off by a credit of a few frames'
//   allocation: it steps in only when scripts allocate far more outside frames (a long load).
//
// The atomic step is one step that cannot be cut: it re-marks every table written during the
// cycle and clears weak tables. It is the cycle's one marking step far longer than the steps
// before it, and it ends its frame's steps. Near where it came in the last cycle (a share of the
// cycle's steps either side, until it comes), frames work ahead only as far as leaves room for it
// within their share, and spend only the budget when it alone takes longer: the frame that meets
// it has spent little before it, and the sweep's frames catch up on what is owed. Lua ends the atomic step by
// freeing, in one go, the run of dead objects at the head of its list of all objects, the newest; when
// scripts keep nothing of what they make, that run is everything made since marking began. So each frame's
// steps begin by making a tiny object that lives (and letting the one before go), which ends the run at once:
// the sweep's steps free it.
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
        std::uint64_t steps = 0;        // steps run by the pacer, all frames
        std::uint64_t cycles = 0;       // cycles the pacer's steps completed
        int lastFrameSteps = 0;         // steps of the latest RunFrame
        double lastFrameSeconds = 0;    // time the latest RunFrame took
        double owedSteps = 0;           // steps owed now (negative: steps done ahead)
        std::uint64_t behindFrames = 0; // frames that began a whole cycle behind, and paid it
        // The latest whole cycle's atomic step, its longest marking step when that was far longer
        // than the steps before it: where in the cycle it came (1 is the first step; 0: none stood
        // out) and what it took.
        std::uint64_t lastAtomicStep = 0;
        double lastAtomicSeconds = 0;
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
    struct StepResult {
        bool ended = false;  // the step ended a cycle
        bool atomic = false; // a marking step far longer than the cycle's steps before it
    };
    // One small incremental step. With `now`, the time it began, the step is timed and `now`
    // moved to its end; without, it is not (a script's step).
    StepResult Step(double* now = nullptr);
    bool NearAtomicStep() const;
    void AnchorNewestObject();
    void EndCycle();
    void AfterFullCollection();
    double CycleSteps() const;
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
    double m_cycleSeconds = 0;              // stepping time of the cycle in progress
    std::uint64_t m_lastCycleSteps = 0;     // of the latest whole cycle; 0 before the first
    double m_dueThisCycle = 0;              // steps the frames of the cycle in progress owed ...
    std::uint64_t m_framesThisCycle = 0;    // ... over this many frames that allocated
    double m_frameShare = 0;                // what a frame spends on steps, from the latest cycle
    double m_longestMarking = 0;            // the cycle in progress's atomic step so far ...
    std::uint64_t m_longestMarkingStep = 0; // ... and where it came
    bool m_holdingOff = false;              // a credit was given to the automatic collector
    double m_recentAllocated = 0;           // bytes a frame allocated lately, never below the latest frame's
};

} // namespace tilehost::lua
