// Building and destroying a chain of objects, each the only child of the one before: the cost per
// object of a chain of a million against one of ten thousand, measured in the same run.
#include "engine/scene/World.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace tilehost::engine;

namespace {

// Seconds per object to build a chain of `depth` with SetParent and destroy it from its root.
double ChainCostPerObject(int depth)
{
    World world;
    const auto start = std::chrono::steady_clock::now();
    GameObject& root = world.CreateGameObject("root");
    Transform* parent = &root.GetTransform();
    for (int i = 1; i < depth; ++i) {
        GameObject& next = world.CreateGameObject("n");
        next.GetTransform().SetParent(parent);
        parent = &next.GetTransform();
    }
    world.DestroyImmediate(&root);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(end - start).count() / depth;
}

void BM_DeepChainPerObject(benchmark::State& state)
{
    double small = 0, large = 0;
    // Both sizes start from an allocator that has held a million objects before, so that the
    // figure is the hierarchy's cost and not the first touch of fresh memory.
    ChainCostPerObject(1'000'000);
    for (auto _ : state) {
        // Many small chains for each large one, so both are measured over a million objects.
        for (int i = 0; i < 100; ++i)
            small += ChainCostPerObject(10'000) / 100;
        large += ChainCostPerObject(1'000'000);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["ns_per_object_1e4"] = small / n * 1e9;
    state.counters["ns_per_object_1e6"] = large / n * 1e9;
    state.counters["ratio"] = large / small;
}
BENCHMARK(BM_DeepChainPerObject)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
