// What one script component costs to make and to keep, against what its parts cost on their own.
// Spawn: 1,000 objects with a script component (AddComponentLua), against 1,000 plain Lua objects
// with the same fields made by a Lua loop plus 1,000 engine objects made from C++. "ratio" =
// ours / baseline; "ratio_with_component", for reference, against a baseline whose engine objects
// each also get a plain C++ component (the engine half of a script component). Footprint: the Lua
// heap one component adds, against one plain Lua object of the class with the same fields.
// "heap_ratio" = ours / plain. SpawnFromScript: the same spawn as a screen's script makes it, a
// Lua loop calling AddComponentLua on new objects, against a Lua loop making the same objects and
// plain Lua objects with the same fields.
#include "scripthost/PackagedDemo.h"

#include "engine/scene/Behaviour.h"
#include "host/bridge/CSLuaBridge.h"
#include "host/script/GameObjectLuaCompExt.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace tilehost;
using Clock = std::chrono::steady_clock;

constexpr int kCount = 1000;

// 1,000 plain objects of the class with the component table's fields, kept in the global `into`.
std::string PlainObjects(const std::string& into)
{
    return "for i = 1, 1000 do local o = Counter.new() o.component = i o.gameObject = i o.n = 0 " + into +
           "[i] = o end";
}

const char* kCounter =
    "local C = class('game.Counter') function C:Update() self.n = (self.n or 0) + 1 end return C";

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double HeapBytes(lua_State* L)
{
    lua_gc(L, LUA_GCCOLLECT);
    return lua_gc(L, LUA_GCCOUNT) * 1024.0 + lua_gc(L, LUA_GCCOUNTB);
}

// Per-object times of both sides over the benchmark's iterations, and their ratio.
void ReportSpawn(benchmark::State& state, double ours, double baseline)
{
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_us_per_object"] = ours * 1e6 / (n * kCount);
    state.counters["baseline_us_per_object"] = baseline * 1e6 / (n * kCount);
    state.counters["ratio"] = ours / baseline;
}

void SpawnAndFootprint(benchmark::State& state)
{
    bench::PackagedDemo demo;
    demo.AddModule("game/Counter.lua", kCounter);
    double ours = 0, baseline = 0, withComponent = 0, ourHeap = 0, plainHeap = 0;
    for (auto _ : state) {
        auto engine = demo.MakeEngine();
        engine::World& world = engine->GetWorld();
        lua::Environment& env = host::CSLuaBridge::LuaEnv();
        lua_State* L = env.State();
        // The class is loaded and one component made before timing, as a screen's later objects find it.
        host::GameObjectLuaCompExt::AddComponentLua(world.CreateGameObject("first"), "game.Counter");
        env.Run("plain, plainToo = {}, {} Counter = require('game.Counter')", "=bench");
        const std::string plainObjects = PlainObjects("plain"), morePlainObjects = PlainObjects("plainToo");

        const double heapBefore = HeapBytes(L);
        auto start = Clock::now();
        for (int i = 0; i < kCount; ++i)
            host::GameObjectLuaCompExt::AddComponentLua(world.CreateGameObject("c"), "game.Counter");
        ours += Seconds(start);
        ourHeap += (HeapBytes(L) - heapBefore) / kCount;

        // The same fields as the component's table: its class, the two engine objects, a counter.
        const double plainBefore = HeapBytes(L);
        start = Clock::now();
        env.Run(plainObjects, "=bench");
        std::vector<engine::GameObject*> objects;
        objects.reserve(kCount);
        for (int i = 0; i < kCount; ++i)
            objects.push_back(&world.CreateGameObject("c"));
        baseline += Seconds(start);
        plainHeap += (HeapBytes(L) - plainBefore) / kCount;
        benchmark::DoNotOptimize(objects.data());

        start = Clock::now();
        env.Run(morePlainObjects, "=bench");
        for (int i = 0; i < kCount; ++i)
            world.CreateGameObject("c").AddComponent<engine::Behaviour>();
        withComponent += Seconds(start);

        engine.reset();
        host::CSLuaBridge::Dispose();
    }
    const double n = static_cast<double>(state.iterations());
    ReportSpawn(state, ours, baseline);
    state.counters["ratio_with_component"] = ours / withComponent;
    state.counters["heap_bytes_per_component"] = ourHeap / n;
    state.counters["heap_bytes_per_plain_object"] = plainHeap / n;
    state.counters["heap_ratio"] = ourHeap / plainHeap;
}
BENCHMARK(SpawnAndFootprint)->Unit(benchmark::kMillisecond)->Iterations(20);

void SpawnFromScript(benchmark::State& state)
{
    bench::PackagedDemo demo;
    demo.AddModule("game/Counter.lua", kCounter);
    const char* spawn = "local G, Ext = Host.Engine.GameObject, Host.GameObjectLuaCompExt "
                        "for i = 1, 1000 do Ext.AddComponentLua(G('c'), 'game.Counter') end";
    const char* plain = "local G = Host.Engine.GameObject for i = 1, 1000 do local o = Counter.new() "
                        "o.component = i o.gameObject = G('c') o.n = 0 plain[i] = o end";
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        auto engine = demo.MakeEngine();
        host::GameObjectLuaCompExt::AddComponentLua(engine->GetWorld().CreateGameObject("first"),
                                                    "game.Counter");
        lua::Environment& env = host::CSLuaBridge::LuaEnv();
        env.Run("plain = {} Counter = require('game.Counter')", "=bench");
        auto start = Clock::now();
        env.Run(spawn, "=bench");
        ours += Seconds(start);
        start = Clock::now();
        env.Run(plain, "=bench");
        baseline += Seconds(start);
        engine.reset();
        host::CSLuaBridge::Dispose();
    }
    ReportSpawn(state, ours, baseline);
}
BENCHMARK(SpawnFromScript)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
