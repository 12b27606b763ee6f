// The script host's hot paths against plain baselines measured in the same run.
// Counters: "ratio" compares ours with the baseline (see each benchmark for its direction).
#include "engine/frame/Engine.h"
#include "engine/scene/GameObject.h"
#include "host/bridge/CSLuaBridge.h"
#include "host/resources/Encrypt.h"
#include "host/resources/Xxtea.h"
#include "host/script/GameObjectLuaCompExt.h"
#include "host/setup/HostSetup.h"
#include "scripthost/PackagedDemo.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>

namespace {

using namespace tilehost;
using bench::PackagedDemo;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Deciphering 1 MiB of script: Encrypt.DeEnOneLua against a plain XXTEA loop over the same
// words (copy in, decipher, length check, copy out). "ratio" = baseline time / ours (≥ 1 is as fast).
void Decipher(benchmark::State& state)
{
    std::mt19937 rng(7);
    host::Bytes script(1 << 20);
    for (auto& b : script)
        b = static_cast<std::uint8_t>(' ' + rng() % 90);
    const std::string key = "318527";
    const host::Bytes cipher = host::Encrypt::EnOneLua(script, key);
    host::XxteaKey words{};
    std::memcpy(words.data(), "318527\0\0\0\0\0\0\0\0\0\0", 16);
    double ours = 0, plain = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        auto result = host::Encrypt::DeEnOneLua(cipher, key);
        benchmark::DoNotOptimize(result);
        ours += Seconds(start);

        start = Clock::now();
        std::vector<std::uint32_t> v(cipher.size() / 4);
        std::memcpy(v.data(), cipher.data(), cipher.size());
        host::XxteaDecipher(v, words);
        host::Bytes out(v.back());
        std::memcpy(out.data(), v.data(), out.size());
        benchmark::DoNotOptimize(out);
        plain += Seconds(start);
        if (out != script || *result != script) state.SkipWithError("deciphering went wrong");
    }
    state.counters["ours_MiB_per_s"] = state.iterations() / ours;
    state.counters["plain_MiB_per_s"] = state.iterations() / plain;
    state.counters["ratio"] = plain / ours;
}
BENCHMARK(Decipher)->Unit(benchmark::kMillisecond);

// From an engine with the host installed to the bootstrap's hooks read, for the sample game.
void Boot(benchmark::State& state)
{
    PackagedDemo demo;
    double total = 0;
    for (auto _ : state) {
        auto engine = demo.MakeEngine();
        auto start = Clock::now();
        host::CSLuaBridge::Init();
        total += Seconds(start);
        if (!host::CSLuaBridge::NewLuaComponent()) state.SkipWithError("the bootstrap set no hooks");
        host::CSLuaBridge::Dispose();
    }
    state.counters["boot_ms"] = total * 1000 / state.iterations();
}
BENCHMARK(Boot)->Unit(benchmark::kMillisecond);

// 1,000 LuaComponents whose Update adds one to a field, one frame each iteration, against the
// raw C API loop over the same tables (registry references, lua_pcall). "ratio" = ours / raw.
void UpdateDispatch(benchmark::State& state)
{
    PackagedDemo demo;
    const std::string counter =
        "local C = class('game.Counter') function C:Update() self.n = (self.n or 0) + 1 end return C";
    demo.AddModule("game/Counter.lua", counter);
    auto engine = demo.MakeEngine();
    constexpr int kCount = 1000;
    lua::Environment& env = host::CSLuaBridge::LuaEnv();
    lua_State* L = env.State();
    std::vector<int> tables, functions;
    for (int i = 0; i < kCount; ++i) {
        auto& go = engine->GetWorld().CreateGameObject("c" + std::to_string(i));
        auto table = host::GameObjectLuaCompExt::AddComponentLua(go, "game.Counter");
        table.PushOnto(L);
        lua_getfield(L, -1, "Update");
        functions.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
        tables.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
    }
    engine->Step(0.016); // starts
    double ours = 0, raw = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        engine->Step(0.016);
        ours += Seconds(start);
        start = Clock::now();
        for (int i = 0; i < kCount; ++i) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, functions[i]);
            lua_rawgeti(L, LUA_REGISTRYINDEX, tables[i]);
            if (lua_pcall(L, 1, 0, 0) != LUA_OK) lua_pop(L, 1);
        }
        raw += Seconds(start);
    }
    state.counters["ours_ns_per_component"] = ours * 1e9 / (state.iterations() * double(kCount));
    state.counters["raw_ns_per_component"] = raw * 1e9 / (state.iterations() * double(kCount));
    state.counters["ratio"] = ours / raw;
    engine.reset();
    host::CSLuaBridge::Dispose();
}
BENCHMARK(UpdateDispatch)->Unit(benchmark::kMillisecond);

} // namespace
