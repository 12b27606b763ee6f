// Frame costs of the packaged demo's screens, headless at 1280x720, as the main thread's processor
// time over 3,000 frames: each screen drawn every frame through SDL's software renderer (as
// `tilehost run --screenshot` draws), and the same frames with drawing off.
//   BM_TableFrame: the table in the middle of a round, at rest during the player's turn.
//   BM_LobbyScrolling: the lobby's list of 1,000 rooms scrolled continuously, down to its last
//     room and back, at a fling's speed.
// Counters: mean and p99 of the drawn frames and of those not drawn; draw_share, the share of a
// drawn frame that is drawing (1 - not drawn / drawn, by the means); p99_of_budget, the drawn
// frame's p99 against the 16.7 ms of a frame at 60 Hz (the table's target: 4 ms, 0.24);
// allocs_per_frame and drawn_allocs_per_frame, calls of the global operator new per frame (counted
// by the replacement in bench/scroll/CountingAllocator.cpp) with drawing off and on.
#include "FrameTimes.h"
#include "demo/DemoScreen.h"
#include "scroll/CountingAllocator.h"

#include "engine/core/Error.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/widgets/ScrollRect.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using namespace tilehost;
using bench::DemoScreen;
using bench::Distribution;

constexpr int kFrames = 3000;
constexpr double kBudgetMs = 1000.0 / 60;

struct Frames {
    Distribution ms;
    double allocations = 0; // calls of operator new per frame
};

struct Costs {
    Frames drawn, notDrawn;
};

// Brings the screen about; returns what is done before each measured frame.
using Show = std::function<std::function<void()>(DemoScreen&)>;

// The screen made by `show`, warmed up, then kFrames frames. With TILEHOST_BENCH_SHOTS=DIR the
// frame after the last drawn one is written to DIR/<name>.png, to see what was measured.
Frames Measure(bool draw, const Show& show, const std::string& name)
{
    DemoScreen screen(draw);
    const auto each = show(screen);
    for (int i = 0; i < 120; ++i) {
        each();
        screen.Frame();
    }
    const long before = bench::AllocationCount();
    auto ms = bench::TimeFrames(kFrames, [&] {
        each();
        screen.Frame();
    });
    const double allocations = static_cast<double>(bench::AllocationCount() - before) / kFrames;
    const char* shots = std::getenv("TILEHOST_BENCH_SHOTS");
    if (draw && shots) {
        screen.ShootNextFrame(std::filesystem::path(shots) / (name + ".png"));
        screen.Frame();
    }
    if (screen.Errors() > 0) throw Error("the demo logged an error: " + screen.FirstError());
    return {bench::Describe(std::move(ms)), allocations};
}

void Report(benchmark::State& state, const Costs& costs)
{
    const Distribution &drawn = costs.drawn.ms, &notDrawn = costs.notDrawn.ms;
    state.counters["mean_ms"] = drawn.mean;
    state.counters["p99_ms"] = drawn.p99;
    state.counters["max_ms"] = drawn.max;
    state.counters["nodraw_mean_ms"] = notDrawn.mean;
    state.counters["nodraw_p99_ms"] = notDrawn.p99;
    state.counters["draw_share"] = 1 - notDrawn.mean / drawn.mean;
    state.counters["p99_of_budget"] = drawn.p99 / kBudgetMs;
    state.counters["allocs_per_frame"] = costs.notDrawn.allocations;
    state.counters["drawn_allocs_per_frame"] = costs.drawn.allocations;
}

void Run(benchmark::State& state, const std::string& name, const Show& show)
{
    Costs costs;
    try {
        for (auto _ : state) {
            costs.notDrawn = Measure(false, show, name);
            costs.drawn = Measure(true, show, name);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    Report(state, costs);
}

void BM_TableFrame(benchmark::State& state)
{
    Run(state, "table", [](DemoScreen& screen) {
        bench::ShowMidRoundTable(screen);
        return [] {};
    });
}
BENCHMARK(BM_TableFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// Keeps the list moving at a fling's speed, turning at either end.
std::function<void()> Scrolling(DemoScreen& screen)
{
    engine::GameObject* rooms = screen.GetEngine().GetWorld().Find("Overlay/Lobby/Rooms");
    engine::ScrollRect* scroll = rooms ? rooms->GetComponent<engine::ScrollRect>() : nullptr;
    if (!scroll) throw Error("the lobby has no scroll view at Overlay/Lobby/Rooms");
    constexpr float kSpeed = 1500; // pixels a second
    return [scroll, down = true]() mutable {
        const float at = scroll->GetVerticalNormalizedPosition(); // 1 at the top
        if (at <= 0) down = false;
        if (at >= 1) down = true;
        scroll->SetVelocity({0, down ? kSpeed : -kSpeed});
    };
}

void BM_LobbyScrolling(benchmark::State& state)
{
    Run(state, "lobby", [](DemoScreen& screen) {
        bench::ShowLobby(screen, 1000);
        return Scrolling(screen);
    });
}
BENCHMARK(BM_LobbyScrolling)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
