// The cost of a frame per component against a plain loop of virtual calls over the same objects.
#include "engine/frame/Engine.h"
#include "engine/scene/Behaviour.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

using namespace tilehost::engine;

// Outside an anonymous namespace and out of line, so that the baseline's calls stay real virtual
// calls: the compiler can neither prove the dynamic type nor fold the body into the loop.
class Idle : public Behaviour {
  public:
    [[gnu::noinline]] void Update() override { benchmark::ClobberMemory(); }
};

namespace {

constexpr int kComponents = 10000;

// Kept out of line so that the baseline is the same kind of call the frame loop makes.
[[gnu::noinline]] void PlainLoop(const std::vector<Idle*>& components)
{
    for (Idle* c : components)
        c->Update();
}

void BM_FrameAgainstPlainLoop(benchmark::State& state)
{
    Engine engine;
    std::vector<Idle*> components;
    for (int i = 0; i < kComponents; ++i)
        components.push_back(engine.GetWorld().CreateGameObject("idle").AddComponent<Idle>());
    engine.Step(1.0 / 60); // Start runs here, once

    using Clock = std::chrono::steady_clock;
    Clock::duration frameTime{}, loopTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        engine.Step(1.0 / 60);
        auto t1 = Clock::now();
        PlainLoop(components);
        auto t2 = Clock::now();
        frameTime += t1 - t0;
        loopTime += t2 - t1;
    }
    const double frameNs = std::chrono::duration<double, std::nano>(frameTime).count() / state.iterations();
    const double loopNs = std::chrono::duration<double, std::nano>(loopTime).count() / state.iterations();
    state.counters["frame_ns_per_component"] = frameNs / kComponents;
    state.counters["plain_ns_per_component"] = loopNs / kComponents;
    state.counters["ratio"] = frameNs / loopNs;
}
BENCHMARK(BM_FrameAgainstPlainLoop)->Unit(benchmark::kMicrosecond);

} // namespace
