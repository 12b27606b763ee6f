// `tilehost run GAME_DIR ...`: loads a game folder and runs its frames in real time.
#include "app/Command.h"
#include "app/GameFolder.h"
#include "app/GamePackage.h"
#include "app/GameWatch.h"
#include "app/RunConsole.h"
#include "app/RunOptions.h"
#include "app/RunServer.h"
#include "app/SourceBuild.h"
#include "engine/assets/PackagedResources.h"
#include "engine/assets/Storage.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/frame/Engine.h"
#include "engine/ui/UiSystem.h"
#include "host/bridge/CSLuaBridge.h"
#include "host/bridge/CSLuaEnvComponent.h"
#include "host/net/session/Protocol.h"
#include "host/resources/ResManager.h"
#include "host/setup/HostSetup.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace tilehost::app {

namespace {

namespace fs = std::filesystem;
using engine::Engine;
using engine::EngineSettings;

// The longest game step of one frame, so that a stall does not fling the game forward.
constexpr double kMaxFrameStep = 1.0 / 3;

// The key from --script-key, else from game.json; a warning when part of it cannot count.
void SetScriptKey(const RunOptions& options)
{
    const std::string warning = options.scriptKey
                                    ? UseScriptKey(*options.scriptKey, "--script-key")
                                    : UseScriptKey(GameScriptKey(options.gameDir).value_or(""), "game.json");
    if (!warning.empty()) engine::LogWarning(warning);
}

// --runtime, else the default folder of the game's name.
fs::path RuntimeDir(const RunOptions& options)
{
    if (!options.runtimeDir.empty()) return options.runtimeDir;
    EngineSettings settings;
    ReadGameFile(options.gameDir, settings);
    return DefaultRuntimeDir(settings.gameName);
}

std::unique_ptr<Engine> StartEngine(const RunOptions& options)
{
    EngineSettings settings;
    settings.gameDir = options.gameDir.string();
    settings.fps = options.fps;
    ReadGameFile(options.gameDir, settings);
    const fs::path runtime = options.runtimeDir;
    auto paths = engine::Storage::DefaultsFor(options.gameDir, runtime);
    if (!options.persistentDir.empty()) paths.persistentDataPath = options.persistentDir;
    settings.persistentDir = paths.persistentDataPath;
    SetScriptKey(options);
    if (options.gcBudgetMs) host::CSLuaEnvComponent::gcBudgetMs = static_cast<float>(*options.gcBudgetMs);
    StartRunPlatform(options.platform, paths.persistentDataPath);
    // A development run on the source folder: modules not packaged are read plain from it.
    std::error_code ec;
    host::ResManager::s_sourceFolder =
        fs::is_directory(options.gameDir / "Scripts", ec) ? options.gameDir / "Scripts" : fs::path();

    auto engine = std::make_unique<Engine>(std::move(settings));
    engine->SetStorage(std::make_shared<engine::Storage>(paths));
    engine->SetResources(std::make_shared<engine::PackagedResources>(options.gameDir / "Resources"));
    host::InstallHost(*engine);
    if (options.input) engine::UiSystem::Install(*engine).SetScriptedInput(*options.input);
    engine::AudioSystem::Install(*engine, options.audio);
    return engine;
}

struct RunResult {
    long long frames = 0;
    double busySeconds = 0;
    std::vector<double> frameCosts; // seconds each frame took, in order
    bool stoppedAtError = false;
};

// The cost no more than 1% of the frames exceeded.
double Percentile99(std::vector<double> costs)
{
    if (costs.empty()) return 0;
    const auto at = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(costs.size()))) - 1;
    std::nth_element(costs.begin(), costs.begin() + static_cast<std::ptrdiff_t>(at), costs.end());
    return costs[at];
}

// What a screenshot step wrote, for the report.
struct StepShot {
    fs::path file;
    long long frame;
    double gameTime;
};

// Screenshot steps write into --step-shots.
void ConnectInputSteps(Engine& engine, const RunOptions& options, Display& display,
                       std::vector<StepShot>& shots)
{
    engine::UiSystem* ui = engine::UiSystem::Of(engine);
    engine::ScriptedInput* input = ui ? ui->GetScriptedInput() : nullptr;
    if (input == nullptr) return;
    input->SetScreenshotHandler([&, dir = options.stepShots](const std::string& file) {
        shots.push_back({dir / file, static_cast<long long>(engine.GetTime().FrameCount()),
                         engine.GetTime().TimeSinceStart()});
        display.Shoot(dir / file);
    });
}

// The lines after the first of the report, and whether the input's steps failed or were cut
// short.
bool ReportInput(Engine& engine, const std::vector<StepShot>& shots)
{
    engine::UiSystem* ui = engine::UiSystem::Of(engine);
    const engine::ScriptedInput* input = ui ? ui->GetScriptedInput() : nullptr;
    if (input == nullptr || input->Steps().Empty()) return true;
    const engine::InputSteps& steps = input->Steps();
    std::printf("input: %zu of %zu steps done\n", steps.Finished(), steps.Size());
    for (const StepShot& shot : shots)
        std::printf("screenshot: %s at frame %lld, %.3f s game time\n", shot.file.string().c_str(),
                    shot.frame, shot.gameTime);
    std::fflush(stdout); // the report first, then what went wrong
    if (!steps.Failure().empty()) {
        std::fprintf(stderr, "tilehost run: input step failed: %s\n", steps.Failure().c_str());
        return false;
    }
    if (!steps.Done()) {
        std::fprintf(stderr, "tilehost run: the run ended before the input's steps did, at %s\n",
                     steps.Current().c_str());
        return false;
    }
    return true;
}

// Frames paced at the chosen rate until the frame limit, a quit, Ctrl-C or (unless the run
// keeps going) the first script error.
RunResult RunFrames(Engine& engine, const RunOptions& options, Display& display, RunConsole& console,
                    GameWatch* watch)
{
    const bool stopAtError = !options.keepGoing && watch == nullptr;
    using Clock = std::chrono::steady_clock;
    const auto period =
        options.fps > 0 ? std::chrono::duration<double>(1.0 / options.fps) : std::chrono::duration<double>(0);
    // A recorded mix follows the game clock; fixed steps make the recording the same every run.
    const double fixedStep =
        options.audio.recordPath.empty() ? 0.0 : 1.0 / (options.fps > 0 ? options.fps : 60);
    auto last = Clock::now();
    auto next = last;
    RunResult result;
    while ((options.frames == 0 || result.frames < options.frames) && !engine.QuitRequested() &&
           InterruptHandlers::Received() == 0) {
        if (stopAtError && console.ErrorCount() > 0) break;
        if (watch && watch->Poll(engine)) console.ShowErrorsAgain();
        const auto now = Clock::now();
        const double real = std::chrono::duration<double>(now - last).count();
        last = now;
        display.BeforeFrame();
        engine.Step(result.frames == 0 ? 0.0
                    : fixedStep > 0    ? fixedStep
                                       : std::min(real, kMaxFrameStep),
                    real);
        display.AfterFrame();
        ++result.frames;
        const double cost = std::chrono::duration<double>(Clock::now() - now).count();
        result.busySeconds += cost;
        result.frameCosts.push_back(cost);
        if (period.count() > 0) {
            next += std::chrono::duration_cast<Clock::duration>(period);
            if (next < Clock::now()) next = Clock::now(); // behind: do not rush to catch up
            std::this_thread::sleep_until(next);
        }
    }
    result.stoppedAtError = stopAtError && console.ErrorCount() > 0;
    return result;
}

int Run(const std::vector<std::string>& args)
{
    RunOptions options;
    try {
        if (!ParseRunArgs(args, options)) {
            std::fputs(RunUsage().c_str(), stdout);
            return 0;
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "tilehost run: %s\n\n%s", e.what(), RunUsage().c_str());
        return 2;
    }

    // A source folder that must be packaged runs as its package; the game's server runs beside.
    options.runtimeDir = RuntimeDir(options).string();
    std::unique_ptr<SourceBuild> build;
    if (NeedsPackaging(options.gameDir)) {
        build = std::make_unique<SourceBuild>(options.gameDir, options.runtimeDir, options.scriptKey);
        build->Update();
        options.gameDir = build->Packaged();
    }
    const std::unique_ptr<RunServer> server =
        options.server ? RunServer::StartFor(options.gameDir, options.runtimeDir) : nullptr;

    RunConsole console(options.logLevel);
    ApplyRunGuard(options.guard);
    auto running = StartEngine(options);
    Engine& engine = *running;
    // From here on Ctrl-C reaches scripts too, also one that never returns from its Awake.
    InterruptHandlers interrupts;
    auto display = std::make_unique<Display>(engine, options.display, engine.Settings().gameName);
    const std::string firstScene = engine.Settings().firstScene;
    engine.GetWorld().LoadScene(firstScene);
    ReportMissingDOV(engine.GetWorld(), firstScene,
                     (options.gameDir / "Scenes" / (firstScene + ".json")).lexically_normal().string());
    std::vector<StepShot> shots;
    ConnectInputSteps(engine, options, *display, shots);
    std::unique_ptr<GameWatch> watch;
    if (options.watch && build)
        watch = std::make_unique<GameWatch>(build->Source(), [&build] { build->Update(); });
    else if (options.watch)
        watch = std::make_unique<GameWatch>(options.gameDir);
    engine::EngineLog::Instance().Flush();

    const RunResult result = RunFrames(engine, options, *display, console, watch.get());
    if (const int signal = InterruptHandlers::Received())
        std::fprintf(stderr, "tilehost run: ended by %s\n", signal == SIGINT ? "SIGINT" : "SIGTERM");
    InterruptHandlers::Rearm();
    engine::EngineLog::Instance().Flush();

    std::printf("%s: %lld frames, %.3f s game time, mean frame cost %.3f ms%s\n",
                engine.Settings().gameName.c_str(), result.frames, engine.GetTime().TimeSinceStart(),
                result.frames ? result.busySeconds * 1000.0 / result.frames : 0.0, display->Report().c_str());
    std::printf("frame cost: mean %.3f ms, 99th percentile %.3f ms\n",
                result.frames ? result.busySeconds * 1000.0 / result.frames : 0.0,
                Percentile99(result.frameCosts) * 1000.0);
    std::printf("%s\n", display->DrawingReport().c_str());
    const host::Protocol::MessageCounts messages = host::Protocol::Counts();
    std::printf("messages: %llu sent, %llu received\n", static_cast<unsigned long long>(messages.sent),
                static_cast<unsigned long long>(messages.received));
    const bool inputPassed = ReportInput(engine, shots);
    display.reset();
    // The scene goes first (its script components still call into their environment), then
    // the environment.
    running.reset();
    host::CSLuaBridge::Dispose();
    StopRunPlatform();
    engine::EngineLog::Instance().Flush();
    console.PrintErrorSummary(stdout);
    std::fflush(stdout);
    if (result.stoppedAtError)
        std::fprintf(stderr, "tilehost run: stopped at the first script error (--keep-going runs on)\n");
    return console.ErrorCount() > 0 || !inputPassed ? 1 : 0;
}

const Command::Registration registration("run", "run a game folder (tilehost run GAME_DIR --help)", Run);

} // namespace
} // namespace tilehost::app
