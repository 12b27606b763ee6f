#include "lua/CollectorPacer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace tilehost::lua {

namespace {
// A basic step does the work Lua assigns to this many allocated bytes (2^8): a few dozen
// microseconds, so a clock read per step keeps the pacer close to its allowance.
constexpr int kStepSizeLog2 = 8;
// Lua's own default step size, given back when a script takes the collector over.
constexpr int kLuaStepSizeLog2 = 13;
// A cycle is spread over allocation of this share of what lived after the last one (Lua's own
// pause of 200 % lets the heap grow as much before a cycle starts), and at least the minimum, so
// that a small heap is not collected over and over.
constexpr double kWindowShare = 2.0;
constexpr double kMinWindowBytes = 1024.0 * 1024.0;
constexpr double kAllowanceMargin = 1.25;
constexpr double kAverageWeight = 1.0 / 32; // of the bytes frames allocate lately
constexpr double kSpareShare = 0.5;
// The automatic collector waits for this many frames' worth of allocation, at least the minimum.
constexpr double kCreditFrames = 4;
constexpr double kMinCreditBytes = 1024.0 * 1024.0;
// A marking step this many times longer than the cycle's steps before it on average, with at
// least the minimum of steps before it, is the cycle's atomic step.
constexpr double kAtomicFactor = 20;
constexpr std::uint64_t kMinStepsBeforeAtomic = 8;
// A step is near the atomic step within this many steps (a share of the cycle's, at least the
// minimum) either side of the point of the cycle where the last cycle's atomic step came.
constexpr double kApproachShare = 1.0 / 32;
constexpr double kMinApproachSteps = 8;
// The registry's entry for the table that holds the newest anchor object.
const char kAnchorKey = 0;

enum class Option { Collect, Step, Stop, Restart, ModeOrParameters, Other };

Option Classify(lua_State* L)
{
    if (lua_isnoneornil(L, 1)) return Option::Collect;
    if (lua_type(L, 1) != LUA_TSTRING) return Option::Other;
    const char* name = lua_tostring(L, 1);
    if (std::strcmp(name, "collect") == 0) return Option::Collect;
    if (std::strcmp(name, "step") == 0) return Option::Step;
    if (std::strcmp(name, "stop") == 0) return Option::Stop;
    if (std::strcmp(name, "restart") == 0) return Option::Restart;
    for (const char* choice : {"incremental", "generational", "setpause", "setstepmul"})
        if (std::strcmp(name, choice) == 0) return Option::ModeOrParameters;
    return Option::Other;
}
} // namespace

double CollectorPacer::SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

CollectorPacer::CollectorPacer(lua_State* L, Clock clock) : m_state(L), m_clock(std::move(clock))
{
    m_allocate = lua_getallocf(L, &m_allocateData);
    lua_setallocf(L, CountingAllocate, this);
    lua_gc(L, LUA_GCINC, 0, 0, kStepSizeLog2); // 0 keeps the pause and the step multiplier
    lua_getglobal(L, "collectgarbage");
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, CollectGarbage, 2);
    lua_setglobal(L, "collectgarbage");
    lua_createtable(L, 1, 0);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kAnchorKey);
    m_cycleBase = HeapBytes();
}

void* CollectorPacer::CountingAllocate(void* self, void* block, std::size_t oldSize, std::size_t newSize)
{
    auto& pacer = *static_cast<CollectorPacer*>(self);
    // Without a block, oldSize tells the kind of object, not a size.
    const std::size_t before = block ? oldSize : 0;
    void* result = pacer.m_allocate(pacer.m_allocateData, block, oldSize, newSize);
    if (result && newSize > before) pacer.m_allocated += newSize - before;
    return result;
}

std::size_t CollectorPacer::HeapBytes() const
{
    return static_cast<std::size_t>(lua_gc(m_state, LUA_GCCOUNT)) * 1024 +
           static_cast<std::size_t>(lua_gc(m_state, LUA_GCCOUNTB));
}

// The script's `collectgarbage`: the original (upvalue 1) does the work; the pacer (upvalue 2)
// learns what the script chose.
int CollectorPacer::CollectGarbage(lua_State* L)
{
    auto* pacer = static_cast<CollectorPacer*>(lua_touserdata(L, lua_upvalueindex(2)));
    const Option option = Classify(L);
    if (pacer->m_control == Control::Paced && option == Option::Step)
        pacer->Step(); // clears the credit that holds the automatic collector off, so the
                       // script's step does the work it asks for
    if (pacer->m_control != Control::Script && option == Option::ModeOrParameters) {
        pacer->m_control = Control::Script;
        lua_gc(L, LUA_GCINC, 0, 0, kLuaStepSizeLog2);
    }
    const int nargs = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, nargs, LUA_MULTRET);
    if (option == Option::Stop && pacer->m_control == Control::Paced) pacer->m_control = Control::Stopped;
    if (option == Option::Restart && pacer->m_control == Control::Stopped) {
        pacer->m_control = Control::Paced;
        pacer->HoldOffAutomatic(0, true);
    }
    if (option == Option::Collect) {
        pacer->AfterFullCollection();
    }
    return lua_gettop(L);
}

void CollectorPacer::CollectAll()
{
    lua_gc(m_state, LUA_GCCOLLECT);
    AfterFullCollection();
}

void CollectorPacer::AfterFullCollection()
{
    m_stepsThisCycle = 0;
    m_cycleSeconds = 0;
    m_longestMarking = 0;
    m_longestMarkingStep = 0;
    m_dueThisCycle = 0;
    m_framesThisCycle = 0;
    m_stats.owedSteps = 0;
    m_allocatedBefore = m_allocated;
    m_sweeping = false;
    m_cycleBase = HeapBytes();
}

CollectorPacer::StepResult CollectorPacer::Step(double* now)
{
    const std::size_t before = HeapBytes();
    const bool marking = !m_sweeping;
    StepResult result;
    result.ended = lua_gc(m_state, LUA_GCSTEP, 0) != 0;
    ++m_stats.steps;
    ++m_stepsThisCycle;
    // Only the sweep frees memory; from its start, what is allocated survives the cycle.
    if (!m_sweeping && HeapBytes() < before) {
        m_sweeping = true;
        m_allocatedAtSweep = m_allocated;
    }
    if (now != nullptr) {
        const double began = *now;
        *now = m_clock();
        const double took = *now - began;
        if (marking) {
            const std::uint64_t stepsBefore = m_stepsThisCycle - 1;
            result.atomic = stepsBefore >= kMinStepsBeforeAtomic &&
                            took > kAtomicFactor * m_cycleSeconds / static_cast<double>(stepsBefore);
            if (result.atomic && took > m_longestMarking) {
                m_longestMarking = took;
                m_longestMarkingStep = m_stepsThisCycle;
            }
        }
        m_cycleSeconds += took;
    }
    if (result.ended) EndCycle();
    return result;
}

void CollectorPacer::EndCycle()
{
    m_lastCycleSteps = m_stepsThisCycle;
    // A frame's share of the cycle's stepping time, at the rate the cycle's frames owed steps;
    // the atomic step, which cannot be shared, is left to its own frame.
    const double duePerFrame =
        m_framesThisCycle > 0 ? m_dueThisCycle / static_cast<double>(m_framesThisCycle) : 0;
    m_frameShare = duePerFrame * (m_cycleSeconds - m_longestMarking) / static_cast<double>(m_stepsThisCycle);
    m_dueThisCycle = 0;
    m_framesThisCycle = 0;
    m_stats.lastAtomicStep = m_longestMarkingStep;
    m_stats.lastAtomicSeconds = m_longestMarking;
    m_stepsThisCycle = 0;
    m_cycleSeconds = 0;
    m_longestMarking = 0;
    m_longestMarkingStep = 0;
    // What lives: the heap less what was made during the sweep, garbage or not. Counting that
    // in would feed back: a longer cycle leaves more behind, which would lengthen the next.
    const std::size_t heap = HeapBytes();
    const std::uint64_t sinceSweep = m_sweeping ? m_allocated - m_allocatedAtSweep : 0;
    m_cycleBase = heap > sinceSweep ? heap - sinceSweep : 0;
    m_sweeping = false;
    ++m_stats.cycles;
}

double CollectorPacer::CycleSteps() const
{
    // Before the first cycle: a guess on the generous side, corrected by the first cycle.
    if (m_lastCycleSteps == 0) return std::max(16.0, static_cast<double>(HeapBytes()) / 16384);
    return static_cast<double>(m_lastCycleSteps);
}

bool CollectorPacer::NearAtomicStep() const
{
    const auto expected = static_cast<double>(m_stats.lastAtomicStep);
    if (m_sweeping || m_longestMarkingStep != 0 || expected == 0) return false;
    const double margin = std::max(kMinApproachSteps, kApproachShare * CycleSteps());
    const auto next = static_cast<double>(m_stepsThisCycle + 1);
    return next >= expected - margin && next <= expected + margin;
}

void CollectorPacer::AnchorNewestObject()
{
    // The newest object of all lives, so the atomic step's freeing of the dead run at the head of
    // Lua's list of objects stops at once (see the header).
    lua_rawgetp(m_state, LUA_REGISTRYINDEX, &kAnchorKey);
    lua_newuserdatauv(m_state, 0, 0);
    lua_rawseti(m_state, -2, 1);
    lua_pop(m_state, 1);
}

void CollectorPacer::RunFrame(double budgetSeconds, double spareSeconds)
{
    const std::uint64_t allocated = m_allocated - m_allocatedBefore;
    m_allocatedBefore = m_allocated;
    m_stats.lastFrameSteps = 0;
    m_stats.lastFrameSeconds = 0;
    if (m_control != Control::Paced || lua_gc(m_state, LUA_GCISRUNNING) == 0) return;
    AnchorNewestObject();
    const auto bytes = static_cast<double>(allocated);
    m_recentAllocated = std::max(bytes, m_recentAllocated + (bytes - m_recentAllocated) * kAverageWeight);
    const double window = std::max(kMinWindowBytes, kWindowShare * static_cast<double>(m_cycleBase));
    const double due = bytes * CycleSteps() / window;
    if (due > 0) {
        m_dueThisCycle += std::min(due, CycleSteps()); // a burst (a scene's load) is paid as behind
        ++m_framesThisCycle;
    }
    double& owed = m_stats.owedSteps;
    owed += due;

    // What the frame's steps take on average, spent even when they were paid ahead: marking
    // does many steps in little time and the sweep few in much, so frames in the marking phase
    // work ahead for the sweep.
    const double typical = due > 0 ? m_frameShare : 0;
    const double start = m_clock();
    const bool behind = owed > CycleSteps();
    const double evenUntil = start + typical;
    // What is owed raises the allowance smoothly, up to a whole cycle behind.
    const double owedShare = std::max(0.0, owed) / CycleSteps();
    const double deadline = start + std::max(budgetSeconds, (kAllowanceMargin + owedShare) * typical);
    const double aheadUntil = start + std::max(0.0, spareSeconds) * kSpareShare;
    const double mostAhead = -CycleSteps();
    // Near where the last cycle's atomic step came, frames work ahead only so far that the frame
    // that meets it spends no more than its share with it (only the budget when the atomic step
    // alone takes longer), and it ends its steps there.
    const double nearUntil =
        start + (due > 0 || owed > 0 ? std::max(budgetSeconds, typical - m_stats.lastAtomicSeconds) : 0);
    double now = start;
    auto keepStepping = [&] {
        if (owed > 0 && behind) return true;
        if (owed <= mostAhead) return false;
        if (now < aheadUntil) return true;
        if (NearAtomicStep()) return now < nearUntil;
        return now < (owed > 0 ? deadline : evenUntil);
    };
    int steps = 0;
    while (keepStepping()) {
        const StepResult step = Step(&now);
        ++steps;
        owed -= 1;
        if (step.ended) {
            // The cycle freed what was garbage when it began: owing more would start
            // another one for the garbage of this frame alone.
            owed = std::min(owed, 0.0);
            break;
        }
        if (step.atomic && !behind) break;
    }

    if (behind) ++m_stats.behindFrames;
    m_stats.lastFrameSteps = steps;
    m_stats.lastFrameSeconds = now - start;
    m_allocatedBefore = m_allocated; // finalisers run by the steps may allocate
    HoldOffAutomatic(allocated, steps > 0 || !m_holdingOff);
    m_holdingOff = true;
}

void CollectorPacer::HoldOffAutomatic(std::uint64_t allocated, bool stepped)
{
    // A step leaves the collector with no credit: give it a whole one. Otherwise the credit
    // given before only lost what this frame allocated.
    const double bytes = stepped ? std::max(kMinCreditBytes, kCreditFrames * m_recentAllocated)
                                 : static_cast<double>(allocated);
    const int kilobytes = static_cast<int>(std::min(bytes / 1024, 1.0e9));
    // A negative step adds credit without doing work.
    if (kilobytes > 0) lua_gc(m_state, LUA_GCSTEP, -kilobytes);
}

} // namespace tilehost::lua
