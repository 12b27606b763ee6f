// The binding layer against the raw Lua C API, both measured in every iteration.
// Counters: ns per call for ours and for the raw baseline, and "ratio" = ours / raw.
#include "lua/BindEngine.h"
#include "lua/Environment.h"

#include "engine/frame/Engine.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace tilehost;
using Clock = std::chrono::steady_clock;

double Nanos(Clock::time_point start, long n)
{
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(n);
}

void Report(benchmark::State& state, double ours, double raw)
{
    state.counters["ours_ns"] = ours;
    state.counters["raw_ns"] = raw;
    state.counters["ratio"] = ours / raw;
}

int UncheckedAdd(lua_State* L);

// host → script: t:Update() through a typed callable, against lua_rawgeti + lua_pcall.
void HostToScript(benchmark::State& state)
{
    lua::Environment env;
    env.Run("t = {n = 0} function t:Update() self.n = self.n + 1 end", "=bench");
    lua_State* L = env.State();
    auto table = env.Global<lua::ScriptTable>("t");
    auto update = lua::Callable<void()>::Method(table, "Update");
    lua_getglobal(L, "t");
    lua_getfield(L, -1, "Update");
    int fnRef = luaL_ref(L, LUA_REGISTRYINDEX);
    int tRef = luaL_ref(L, LUA_REGISTRYINDEX);
    constexpr long n = 100000;
    double ours = 0, raw = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (long i = 0; i < n; ++i) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, fnRef);
            lua_rawgeti(L, LUA_REGISTRYINDEX, tRef);
            if (lua_pcall(L, 1, 0, 0) != LUA_OK) lua_pop(L, 1);
        }
        raw += Nanos(start, n);
        start = Clock::now();
        for (long i = 0; i < n; ++i)
            update();
        ours += Nanos(start, n);
    }
    Report(state, ours / static_cast<double>(state.iterations()),
           raw / static_cast<double>(state.iterations()));
}
BENCHMARK(HostToScript)->Unit(benchmark::kMillisecond);

struct Accumulator {
    double total = 0;
    double Add(double a, double b)
    {
        total += a + b;
        return total;
    }
};

// The hand-written C API way: a checked userdata with the method in its metatable.
int RawAdd(lua_State* L)
{
    auto* acc = static_cast<Accumulator*>(luaL_checkudata(L, 1, "RawAccumulator"));
    double a = luaL_checknumber(L, 2);
    double b = luaL_checknumber(L, 3);
    lua_pushnumber(L, acc->Add(a, b));
    return 1;
}

int UncheckedAdd(lua_State* L)
{
    auto* acc = static_cast<Accumulator*>(lua_touserdata(L, 1));
    double a = luaL_checknumber(L, 2);
    double b = luaL_checknumber(L, 3);
    lua_pushnumber(L, acc->Add(a, b));
    return 1;
}

// script → host: o:Add(x, y) on a bound class, against the same call of a plain lua_CFunction
// on a userdata whose metatable holds it.
void ScriptToHost(benchmark::State& state)
{
    lua::Environment env;
    env.Bind([](lua::Registry& r) {
        r.Class<Accumulator>("Bench.Accumulator").Constructor<>().Method("Add", &Accumulator::Add);
    });
    lua_State* L = env.State();
    new (lua_newuserdatauv(L, sizeof(Accumulator), 0)) Accumulator();
    luaL_newmetatable(L, "RawAccumulator");
    lua_newtable(L);
    lua_pushcfunction(L, RawAdd);
    lua_setfield(L, -2, "Add");
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "rawAcc");
    lua_pushcfunction(L, UncheckedAdd);
    lua_setglobal(L, "uncheckedAdd");
    env.Run(R"(
        local o = Host.Bench.Accumulator()
        function ours(n) for i = 1, n do o:Add(i, 2.5) end end
        function raw(n) local acc = rawAcc for i = 1, n do acc:Add(i, 2.5) end end
        function unchecked(n) local add, acc = uncheckedAdd, rawAcc for i = 1, n do add(acc, i, 2.5) end end
    )",
            "=bench");
    auto ours = env.Global<lua::Callable<void(long)>>("ours");
    auto raw = env.Global<lua::Callable<void(long)>>("raw");
    auto unchecked = env.Global<lua::Callable<void(long)>>("unchecked");
    constexpr long n = 100000;
    double oursNs = 0, rawNs = 0, uncheckedNs = 0;
    for (auto _ : state) {
        auto floor = Clock::now();
        unchecked(n);
        uncheckedNs += Nanos(floor, n);
        auto start = Clock::now();
        raw(n);
        rawNs += Nanos(start, n);
        start = Clock::now();
        ours(n);
        oursNs += Nanos(start, n);
    }
    Report(state, oursNs / static_cast<double>(state.iterations()),
           rawNs / static_cast<double>(state.iterations()));
    // The floor: a local C function on an unchecked pointer, no method lookup and no type check.
    state.counters["unchecked_ns"] = uncheckedNs / static_cast<double>(state.iterations());
    state.counters["ratio_unchecked"] = oursNs / uncheckedNs;
}
BENCHMARK(ScriptToHost)->Unit(benchmark::kMillisecond);

// Pushing an engine object that Lua already holds (identity cache hit), against pushing a value
// kept in the registry.
void PushHeldEngineObject(benchmark::State& state)
{
    engine::Engine eng;
    lua::Environment env;
    env.Bind(lua::BindEngine);
    env.Run("held = Host.Engine.GameObject('held')", "=bench");
    lua_State* L = env.State();
    engine::GameObject* go = env.Global<engine::GameObject*>("held");
    lua_getglobal(L, "held");
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    constexpr long n = 100000;
    double ours = 0, raw = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (long i = 0; i < n; ++i) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            lua_pop(L, 1);
        }
        raw += Nanos(start, n);
        start = Clock::now();
        for (long i = 0; i < n; ++i) {
            lua::Convert<engine::GameObject*>::Push(L, go);
            lua_pop(L, 1);
        }
        ours += Nanos(start, n);
    }
    Report(state, ours / static_cast<double>(state.iterations()),
           raw / static_cast<double>(state.iterations()));
}
BENCHMARK(PushHeldEngineObject)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Allocation-heavy script code (tables and strings made and dropped) in a state of our own,
// whose allocator counts every block against the memory budget, against a plain luaL_newstate;
// and the same with the watchdog's count hook on, which makes the interpreter test every
// instruction.
constexpr const char* kAllocating = R"(
    local t = {}
    for i = 1, 20000 do t[i] = {i, tostring(i)} end
    local s = 0
    for i = 1, #t do s = s + #t[i][2] end
    return s
)";

double RunAllocating(lua_State* L, int runs)
{
    luaL_loadstring(L, kAllocating);
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        if (lua_pcall(L, 0, 1, 0) != LUA_OK) std::abort();
        lua_pop(L, 1);
    }
    return Nanos(start, runs);
}

void ScriptAllocation(benchmark::State& state)
{
    lua_State* raw = luaL_newstate();
    luaL_openlibs(raw);
    lua::Environment budgeted(lua::ScriptLimits{std::size_t{1} << 30, 0});
    lua::Environment watched(lua::ScriptLimits{std::size_t{1} << 30, 3600});
    double plain = 0, ours = 0, hooked = 0;
    for (auto _ : state) {
        plain += RunAllocating(raw, 20);
        ours += RunAllocating(budgeted.State(), 20);
        hooked += RunAllocating(watched.State(), 20);
    }
    lua_close(raw);
    const auto n = static_cast<double>(state.iterations());
    state.counters["raw_us"] = plain / n / 1e3;
    state.counters["budget_us"] = ours / n / 1e3;
    state.counters["watchdog_us"] = hooked / n / 1e3;
    state.counters["ratio"] = ours / plain;
    state.counters["watchdog_ratio"] = hooked / plain;
}
BENCHMARK(ScriptAllocation)->Unit(benchmark::kMillisecond);

} // namespace
