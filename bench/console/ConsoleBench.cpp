// The in-game console's cost: a 1280x720 headless frame drawn with the console open over 1,000
// entries against the same frame with it closed (the difference is the overlay's cost per frame),
// and lines logged into an open console against the same lines logged with no console listening.
#include "engine/core/Log.h"
#include "engine/frame/Engine.h"
#include "engine/overlay/Overlay.h"
#include "engine/render/FrameDrawer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiSystem.h"
#include "host/diagnostics/console/Console.h"
#include "host/setup/HostSetup.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>

using namespace tilehost;
using host::KSV::Console;

namespace {

// An engine drawing every frame headless, with "DOV" and its console.
struct ConsoleFrame {
    std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>();
    std::unique_ptr<engine::FrameDrawer> drawer;
    Console* console = nullptr;

    explicit ConsoleFrame(int entries)
    {
        host::InstallHost(*engine);
        engine::EngineLog::Instance().SetMainThread(std::this_thread::get_id());
        engine->GetWorld().CreateGameObject("DOV");
        engine::FrameDrawerSettings settings;
        settings.drawEveryFrame = true;
        drawer = std::make_unique<engine::FrameDrawer>(
            *engine, engine::Renderer::CreateHeadless(1280, 720),
            [this] { return &engine::UiSystem::Of(*engine)->GetDrawList(); }, settings);
        engine::Overlay::Install(*engine).Attach(drawer.get());
        Console::s_logs.clear();
        console = Console::GetInstance();
        for (int i = 0; i < entries; ++i)
            Console::AddLog("entry " + std::to_string(i) + ": the table sends its hand to seat " +
                                std::to_string(i % 4),
                            i % 10 == 0 ? "at game.Table:Deal (line 40)" : "", i % 10 == 0 ? 0 : 3, 0);
        engine->Step(1.0 / 60);
    }
    ~ConsoleFrame()
    {
        engine::Overlay::Of(*engine)->Attach(nullptr);
        drawer.reset();
        engine.reset();
        Console::s_logs.clear();
    }
    void Frame()
    {
        engine->Step(1.0 / 60);
        drawer->FinishFrame();
    }
};

// Args: open, entries.
void BM_ConsoleFrame(benchmark::State& state)
{
    ConsoleFrame frame(static_cast<int>(state.range(1)));
    frame.console->m_isVisible = state.range(0) != 0;
    frame.Frame();
    for (auto _ : state)
        frame.Frame();
    state.SetLabel((state.range(0) ? "open over " : "closed over ") + std::to_string(state.range(1)) +
                   " entries");
}
BENCHMARK(BM_ConsoleFrame)->Args({0, 1000})->Args({1, 1000})->Args({1, 0})->Unit(benchmark::kMicrosecond);

// 10,000 lines per iteration, delivered at once (the main thread writes them); the frame that
// draws them is the benchmark above.
void BM_LogLines(benchmark::State& state)
{
    constexpr int kLines = 10'000;
    ConsoleFrame frame(0);
    const bool console = state.range(0) != 0;
    frame.console->m_isVisible = console;
    frame.console->SetEnabled(console);
    const std::string line = "24/03/05 14:07:09[Lobby]a line of the size scripts write";
    for (auto _ : state) {
        for (int i = 0; i < kLines; ++i)
            engine::LogInfo(line);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    state.SetLabel(console ? "into an open console" : "no console listening");
}
BENCHMARK(BM_LogLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
