// The housekeeping that forgets destroyed engine objects, at 100,000 objects held by Lua: the
// frames after one destruction pay a slice each of one pass over the identity cache. Counters:
// the longest slice (Tick's first, then TidyIdentities a frame), the number of slices, and the
// whole pass in one go, and the walk of the cache's Lua table the housekeeping did in one frame
// before (lua_next over every entry, testing each box).
#include "lua/BindEngine.h"
#include "lua/ClassInfo.h"
#include "lua/EnvCore.h"
#include "lua/Environment.h"

#include "engine/frame/Engine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

using namespace tilehost;
using Clock = std::chrono::steady_clock;

double Millis(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Visits every entry of the identity table as the housekeeping once did in one frame.
void WalkIdentityTable(lua::Environment& env)
{
    lua_State* L = env.State();
    lua_rawgeti(L, LUA_REGISTRYINDEX, env.Core()->identityTable);
    int gone = 0;
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        const lua::Box* box = lua::ToBox(L, -1);
        gone += box != nullptr && lua::BoxTarget(*box) == nullptr;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    benchmark::DoNotOptimize(gone);
}

void ForgetDestroyed(benchmark::State& state)
{
    engine::Engine eng;
    lua::Environment env;
    env.Bind(lua::BindEngine);
    env.SetGlobal("count", static_cast<int>(state.range(0)));
    env.Run("objs = {} for i = 1, count do objs[i] = Host.Engine.GameObject('g' .. i) end", "=bench");
    env.Tick(); // the pass every first Tick starts
    while (!env.TidyIdentities()) {
    }
    double sliceMax = 0, whole = 0, walk = 0;
    int slices = 0, round = 0;
    for (auto _ : state) {
        env.Run("Host.Engine.GameObject.DestroyImmediate(objs[#objs]) objs[#objs] = nil", "=bench");
        slices = 0;
        auto start = Clock::now();
        env.Tick();
        for (bool over = false; !over; start = Clock::now()) {
            if (slices > 0) over = env.TidyIdentities();
            sliceMax = std::max(sliceMax, Millis(start));
            ++slices;
        }
        // The same pass at once, after another destruction.
        env.Run("Host.Engine.GameObject.DestroyImmediate(objs[#objs]) objs[#objs] = nil", "=bench");
        env.Tick();
        start = Clock::now();
        env.TidyIdentities(std::numeric_limits<std::size_t>::max());
        whole += Millis(start);
        start = Clock::now();
        WalkIdentityTable(env);
        walk += Millis(start);
        ++round;
    }
    state.counters["slice_max_ms"] = sliceMax;
    state.counters["slices"] = slices;
    state.counters["whole_pass_ms"] = whole / round;
    state.counters["slice_over_whole"] = sliceMax / (whole / round);
    state.counters["table_walk_ms"] = walk / round;
}
BENCHMARK(ForgetDestroyed)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
