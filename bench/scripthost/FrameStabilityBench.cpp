// Frame costs at scale (processor time of the main thread): N script components whose Update allocates a
// small table and a string, frame by frame, against the same Update over plain Lua objects in a bare Lua
// state (the loop a game would run without the host). Counters: the distribution of our frames (median, p99,
// max, each against our median), our median against the plain loop's, and the collector's steps after
// each frame (mean and longest, wall time) with the heap they leave.
#include "FrameTimes.h"
#include "scripthost/PackagedDemo.h"

#include "host/bridge/CSLuaBridge.h"
#include "host/script/GameObjectLuaCompExt.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace tilehost;
using bench::Describe;
using bench::Distribution;
using bench::TimeFrames;

const char* kChurnBody = R"(
    self.n = (self.n or 0) + 1
    self.last = {n = self.n, tag = "t" .. self.n}
)";

// The baseline: the same objects and Update in a bare state with Lua's default collector.
std::vector<double> PlainLoopFrames(int count, int warmup, int frames)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    const std::string setup = "local C = {} C.__index = C function C:Update() " + std::string(kChurnBody) +
                              " end objects = {} for i = 1, " + std::to_string(count) +
                              " do objects[i] = setmetatable({}, C) end "
                              "function frame() for i = 1, #objects do objects[i]:Update() end end";
    if (luaL_dostring(L, setup.c_str()) != LUA_OK) throw std::runtime_error(lua_tostring(L, -1));
    auto frame = [L] {
        lua_getglobal(L, "frame");
        if (lua_pcall(L, 0, 0, 0) != LUA_OK) throw std::runtime_error(lua_tostring(L, -1));
    };
    TimeFrames(warmup, frame);
    auto ms = TimeFrames(frames, frame);
    lua_close(L);
    return ms;
}

// `collectorSetup` runs in the host's environment before the frames: a script's own choice of the
// collector's mode, say (empty: the host paces it).
void MeasureFrames(benchmark::State& state, const std::string& collectorSetup)
{
    const int count = static_cast<int>(state.range(0));
    const int frames = count >= 100000 ? 300 : 1000;
    const int warmup = frames / 5;
    bench::PackagedDemo demo;
    demo.AddModule("game/Churn.lua", "local C = class('game.Churn') function C:Update() " +
                                         std::string(kChurnBody) + " end return C");
    Distribution ours, plain;
    for (auto _ : state) {
        auto engine = demo.MakeEngine();
        engine->Settings().fps = 0; // unpaced: no spare frame time for the collector to use
        for (int i = 0; i < count; ++i) {
            auto& go = engine->GetWorld().CreateGameObject("c" + std::to_string(i));
            host::GameObjectLuaCompExt::AddComponentLua(go, "game.Churn");
        }
        if (!collectorSetup.empty()) host::CSLuaBridge::LuaEnv().Run(collectorSetup, "=setup");
        const lua::CollectorPacer& collector = *host::CSLuaBridge::LuaEnv().Collector();
        std::vector<double> collecting;
        auto step = [&] {
            engine->Step(1.0 / 60);
            collecting.push_back(collector.GetStats().lastFrameSeconds * 1e3);
        };
        TimeFrames(warmup, step);
        collecting.clear();
        ours = Describe(TimeFrames(frames, step));
        const Distribution collection = Describe(collecting);
        state.counters["gc_mean_ms"] = collection.mean;
        state.counters["gc_max_ms"] = collection.max;
        state.counters["heap_mb"] = lua_gc(host::CSLuaBridge::LuaEnv().State(), LUA_GCCOUNT) / 1024.0;
        engine.reset();
        host::CSLuaBridge::Dispose();
        plain = Describe(PlainLoopFrames(count, warmup, frames));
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
    MeasureFrames(state, "");
}
BENCHMARK(FrameStability)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// For comparison: scripts that pick Lua's generational mode, which then paces itself (minor
// collections whenever the heap has grown by a fifth).
void FrameStabilityGenerational(benchmark::State& state)
{
    MeasureFrames(state, "collectgarbage('generational')");
}
BENCHMARK(FrameStabilityGenerational)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
