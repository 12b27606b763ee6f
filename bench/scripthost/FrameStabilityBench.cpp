// Frame costs at scale (processor time of the main thread): N script components whose Update allocates a
// small table and a string, frame by frame, against the same Update over plain Lua objects in a bare Lua
// state (the loop a game would run without the host). After both have warmed up, their frames run in
// turn, one of each at a time, so that the machine's load falls on both alike. Counters: the
// distribution of our frames (median, p99, max, each against our median), our median and mean against
// the plain loop's, the collector's steps after each frame (mean and longest, wall time), the cycles'
// atomic steps, and the heap.
#include "FrameTimes.h"
#include "scripthost/PackagedDemo.h"

#include "host/bridge/CSLuaBridge.h"
#include "host/script/GameObjectLuaCompExt.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace tilehost;
using bench::Describe;
using bench::Distribution;
using bench::TimeFrames;

// What each object does a frame: `prelude` runs once where the class is made, `body` is its Update.
struct Workload {
    std::string prelude;
    std::string body;
};

// Keeps what it makes in the object, which the collector must then mark again at the end of a cycle.
const Workload kChurn{"", R"(
    self.n = (self.n or 0) + 1
    self.last = {n = self.n, tag = "t" .. self.n}
)"};

// Makes the same garbage but keeps none of it, and does not touch the object.
const Workload kGarbageOnly{"local made = 0", R"(
    made = made + 1
    local last = {n = made, tag = "t" .. made}
)"};

// The baseline: the same objects and Update in a bare state with Lua's default collector; with
// `ballastTables`, that many empty tables kept alive beside them (a live heap as large as another's).
class PlainLoop {
  public:
    PlainLoop(const Workload& work, int count, int ballastTables = 0) : L(luaL_newstate())
    {
        luaL_openlibs(L);
        const std::string setup = work.prelude + " local C = {} C.__index = C function C:Update() " +
                                  work.body + " end objects = {} for i = 1, " + std::to_string(count) +
                                  " do objects[i] = setmetatable({}, C) end ballast = {} for i = 1, " +
                                  std::to_string(ballastTables) +
                                  " do ballast[i] = {} end "
                                  "function frame() for i = 1, #objects do objects[i]:Update() end end";
        if (luaL_dostring(L, setup.c_str()) != LUA_OK) throw std::runtime_error(lua_tostring(L, -1));
    }
    double HeapMb() const { return lua_gc(L, LUA_GCCOUNT) / 1024.0; }
    ~PlainLoop() { lua_close(L); }
    PlainLoop(const PlainLoop&) = delete;
    PlainLoop& operator=(const PlainLoop&) = delete;

    void operator()()
    {
        lua_getglobal(L, "frame");
        if (lua_pcall(L, 0, 0, 0) != LUA_OK) throw std::runtime_error(lua_tostring(L, -1));
    }

  private:
    lua_State* L;
};

// `collectorSetup` runs in the host's environment before the frames: a script's own choice of the
// collector's mode, say (empty: the host paces it).
void MeasureFrames(benchmark::State& state, const Workload& work, const std::string& collectorSetup)
{
    const int count = static_cast<int>(state.range(0));
    const int frames = count >= 100000 ? 300 : 1000;
    const int warmup = frames / 5;
    bench::PackagedDemo demo;
    demo.AddModule("game/Work.lua", work.prelude + " local C = class('game.Work') function C:Update() " +
                                        work.body + " end return C");
    Distribution ours, plain;
    for (auto _ : state) {
        auto engine = demo.MakeEngine();
        engine->Settings().fps = 0; // unpaced: no spare frame time for the collector to use
        for (int i = 0; i < count; ++i) {
            auto& go = engine->GetWorld().CreateGameObject("c" + std::to_string(i));
            host::GameObjectLuaCompExt::AddComponentLua(go, "game.Work");
        }
        if (!collectorSetup.empty()) host::CSLuaBridge::LuaEnv().Run(collectorSetup, "=setup");
        const lua::CollectorPacer& collector = *host::CSLuaBridge::LuaEnv().Collector();
        const auto& stats = collector.GetStats();
        std::vector<double> collecting, atomic;
        std::uint64_t cycles = stats.cycles;
        std::uint64_t behind = 0;
        auto step = [&] {
            engine->Step(1.0 / 60);
            collecting.push_back(stats.lastFrameSeconds * 1e3);
            if (stats.cycles != cycles) atomic.push_back(stats.lastAtomicSeconds * 1e3);
            cycles = stats.cycles;
        };
        PlainLoop plainLoop(work, count);
        TimeFrames(warmup, step);
        TimeFrames(warmup, std::ref(plainLoop));
        collecting.clear();
        atomic.clear();
        behind = stats.behindFrames;
        const auto [oursMs, plainMs] = bench::TimeFramesInTurn(frames, step, std::ref(plainLoop));
        ours = Describe(oursMs);
        plain = Describe(plainMs);
        const Distribution collection = Describe(collecting);
        const Distribution atomicSteps = Describe(atomic);
        state.counters["gc_mean_ms"] = collection.mean;
        state.counters["gc_max_ms"] = collection.max;
        state.counters["atomic_median_ms"] = atomicSteps.median;
        state.counters["atomic_max_ms"] = atomicSteps.max;
        state.counters["cycles"] = static_cast<double>(atomic.size());
        state.counters["behind_frames"] = static_cast<double>(stats.behindFrames - behind);
        state.counters["heap_mb"] = lua_gc(host::CSLuaBridge::LuaEnv().State(), LUA_GCCOUNT) / 1024.0;
        state.counters["plain_heap_mb"] = plainLoop.HeapMb();
        engine.reset();
        host::CSLuaBridge::Dispose();
    }
    state.counters["median_ms"] = ours.median;
    state.counters["p99_ms"] = ours.p99;
    state.counters["max_ms"] = ours.max;
    state.counters["p99_over_median"] = ours.p99 / ours.median;
    state.counters["max_over_median"] = ours.max / ours.median;
    state.counters["plain_median_ms"] = plain.median;
    state.counters["plain_max_ms"] = plain.max;
    state.counters["median_over_plain"] = ours.median / plain.median;
    // What frames cost on average: the plain loop's median leaves out the frames that pay for
    // its collection cycles.
    state.counters["mean_ms"] = ours.mean;
    state.counters["plain_mean_ms"] = plain.mean;
    state.counters["mean_over_plain"] = ours.mean / plain.mean;
}

void FrameStability(benchmark::State& state)
{
    MeasureFrames(state, kChurn, "");
}
BENCHMARK(FrameStability)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Components whose Update leaves nothing behind: at the end of a cycle, everything made since its
// marking began is garbage at once.
void FrameStabilityGarbageOnly(benchmark::State& state)
{
    MeasureFrames(state, kGarbageOnly, "");
}
BENCHMARK(FrameStabilityGarbageOnly)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// For comparison: scripts that pick Lua's generational mode, which then paces itself (minor
// collections whenever the heap has grown by a fifth).
void FrameStabilityGenerational(benchmark::State& state)
{
    MeasureFrames(state, kChurn, "collectgarbage('generational')");
}
BENCHMARK(FrameStabilityGenerational)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// What a larger live heap alone costs the plain loop: the garbage-only Update over plain objects,
// beside none and beside ten live empty tables per object (about 560 bytes, what the host's heap
// holds beyond the plain loop's per component: its engine values, their cache entries, the
// bootstrap and the game's modules), frames in turn. Longer
// cycles leave more dead tables and strings between sweeps, so allocating and interning reach
// further in memory. "ratio" = with the live heap / without.
void PlainLoopLiveHeap(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const int frames = count >= 100000 ? 300 : 1000;
    Distribution bare, ballasted;
    double bareHeap = 0, ballastedHeap = 0;
    for (auto _ : state) {
        PlainLoop bareLoop(kGarbageOnly, count), ballastedLoop(kGarbageOnly, count, count * 10);
        TimeFrames(frames / 5, std::ref(bareLoop));
        TimeFrames(frames / 5, std::ref(ballastedLoop));
        const auto [bareMs, ballastedMs] = bench::TimeFramesInTurn(frames, std::ref(bareLoop), std::ref(ballastedLoop));
        bare = Describe(bareMs);
        ballasted = Describe(ballastedMs);
        bareHeap = bareLoop.HeapMb();
        ballastedHeap = ballastedLoop.HeapMb();
    }
    state.counters["bare_median_ms"] = bare.median;
    state.counters["live_heap_median_ms"] = ballasted.median;
    state.counters["bare_heap_mb"] = bareHeap;
    state.counters["live_heap_mb"] = ballastedHeap;
    state.counters["ratio"] = ballasted.median / bare.median;
    state.counters["mean_ratio"] = ballasted.mean / bare.mean;
}
BENCHMARK(PlainLoopLiveHeap)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
