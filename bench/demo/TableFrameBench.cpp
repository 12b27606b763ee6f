// The demo's table screen in mid-round (the packaged game's art, felt and templates, the demo's
// own scripts; the server's pushes fed through a stand-in network client), headless at 1280x720:
//   BM_TableFrame: 3,000 frames drawn, then 3,000 with drawing off. Counters: mean and 99th
//     percentile of the whole frame in ms, "p99_of_budget" (the 99th percentile over the
//     16.7 ms budget of a 60 Hz frame; the target is at most 4 ms, 0.24), "drawing_share"
//     (how much of a mean frame is drawing), and "allocs_per_frame" at rest (none expected:
//     the table has no per-frame work of its own).
#include "engine/assets/PackagedResources.h"
#include "engine/assets/Storage.h"
#include "engine/frame/Engine.h"
#include "engine/render/FrameDrawer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/canvas/Screen.h"
#include "host/bridge/CSLuaBridge.h"
#include "host/resources/Encrypt.h"
#include "host/setup/HostSetup.h"
#include "lua/Environment.h"
#include "scroll/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <random>
#include <stdexcept>
#include <vector>

namespace tilehost::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kFrames = 3000;

// The round so far: dealt, then six turns of every seat, a pung by seat 2, the player to move.
constexpr const char* kRound = R"(
    push("onRoundStart", {room = 1, dealer = 0, seat = 0, wall = 83,
                          hand = {11, 12, 13, 15, 19, 22, 25, 25, 31, 33, 41, 45, 47},
                          players = {"demo player", "Bot South", "Bot West", "Bot North"}})
    local wall = 83
    for turn = 1, 6 do
        for seat = 0, 3 do
            wall = wall - 1
            local tile = 20 + (turn * 4 + seat) % 9 + 1
            push("onDraw", {seat = seat, tile = seat == 0 and tile or 0, wall = wall, canWin = false})
            push("onDiscard", {seat = seat, tile = tile})
        end
    end
    push("onPong", {seat = 2, tile = 29, from = 1})
    push("onDiscard", {seat = 2, tile = 47})
    push("onDraw", {seat = 0, tile = 38, wall = wall - 1, canWin = false})
)";

struct TableScreen {
    fs::path root =
        fs::temp_directory_path() / ("tilehost-bench-table-" + std::to_string(std::random_device{}()));
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::FrameDrawer> drawer;

    TableScreen()
    {
        const std::string package = std::string(TILEHOST_SOURCE_DIR "/scripts/package-game ") +
                                    TILEHOST_BINARY_DIR "/src/app/tilehost " TILEHOST_SOURCE_DIR
                                                        "/games/demo " +
                                    (root / "demo").string();
        if (std::system(package.c_str()) != 0)
            throw std::runtime_error("cannot package the demo: " + package);
        const fs::path game = root / "demo";
        engine::Screen::SetSize(1280, 720);
        engine = std::make_unique<engine::Engine>();
        engine->SetStorage(
            std::make_shared<engine::Storage>(engine::Storage::DefaultsFor(game, root / "run")));
        engine->SetResources(std::make_shared<engine::PackagedResources>(game / "Resources"));
        host::InstallHost(*engine);
        host::Encrypt::key = "318527";
        engine->GetWorld().DontDestroyOnLoad(engine->GetWorld().CreateGameObject("DOV"));
        engine::UiSystem* ui = engine::UiSystem::Of(*engine);
        engine::FrameDrawerSettings settings;
        settings.drawEveryFrame = true;
        drawer = std::make_unique<engine::FrameDrawer>(
            *engine, engine::Renderer::CreateHeadless(1280, 720), [ui] { return &ui->GetDrawList(); },
            settings);
        lua::Environment& env = host::CSLuaBridge::LuaEnv();
        env.Run(R"(
            local handlers = {}
            package.loaded["game.net.Client"] = {
                Request = function() end, Notify = function() end,
                On = function(route, fn) handlers[route] = fn return route end, Off = function() end,
            }
            package.loaded["game.Sound"] = {Music = function() end, Tile = function() end, Click = function() end}
            function push(route, body) handlers[route](body) end
            local GameObject = Host.Engine.GameObject
            local function canvas(name, order)
                local go = GameObject(name)
                go:AddComponent("UI.Canvas").sortingOrder = order
                return go
            end
            local res = Host.ResManager.GetInstance()
            res:LoadUI("UI/LobbyPanel", canvas("Canvas", 0).transform)
            local overlay = canvas("Overlay", 1)
            overlay:AddComponent("UI.GraphicRaycaster")
            res:LoadUI("UI/TableScreen", overlay.transform)
        )",
                "=bench");
        Frame();
        env.Run(kRound, "=bench");
        for (int i = 0; i < 60; ++i) // the draw clip played out, meshes and uploads done
            Frame();
    }
    ~TableScreen()
    {
        drawer.reset();
        host::CSLuaBridge::Dispose();
        engine.reset();
        host::Encrypt::key.clear();
        fs::remove_all(root);
    }

    void Frame()
    {
        engine->Step(1.0 / 60);
        if (drawer) drawer->FinishFrame();
    }

    // The cost of each of `frames` frames, in ms.
    std::vector<double> Run(int frames)
    {
        std::vector<double> costs;
        costs.reserve(frames);
        for (int i = 0; i < frames; ++i) {
            const auto start = Clock::now();
            Frame();
            costs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        return costs;
    }
};

double Mean(const std::vector<double>& v)
{
    return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

double Percentile99(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(0.99 * static_cast<double>(v.size() - 1))];
}

void BM_TableFrame(benchmark::State& state)
{
    TableScreen table;
    for (auto _ : state) {
        const auto drawn = table.Run(kFrames);
        table.drawer.reset(); // drawing off: the same frames without a renderer
        const long before = AllocationCount();
        const auto bare = table.Run(kFrames);
        const long allocations = AllocationCount() - before;
        state.counters["mean_ms"] = Mean(drawn);
        state.counters["p99_ms"] = Percentile99(drawn);
        state.counters["p99_of_budget"] = Percentile99(drawn) / (1000.0 / 60);
        state.counters["nodraw_mean_ms"] = Mean(bare);
        state.counters["nodraw_p99_ms"] = Percentile99(bare);
        state.counters["drawing_share"] = 1 - Mean(bare) / Mean(drawn);
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / kFrames;
    }
}
BENCHMARK(BM_TableFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tilehost::bench
