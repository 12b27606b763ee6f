// `tilehost run GAME_DIR ...`: loads a game folder and runs its frames in real time.
#include "app/Command.h"
#include "app/Display.h"
#include "app/RunAudioOptions.h"
#include "app/RunGuard.h"
#include "app/RunPlatformOptions.h"
#include "engine/assets/PackagedResources.h"
#include "engine/assets/Storage.h"
#include "engine/core/Error.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/frame/Engine.h"
#include "engine/scene/ObjectTemplate.h"
#include "host/bridge/CSLuaBridge.h"
#include "host/resources/Encrypt.h"
#include "host/setup/HostSetup.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

namespace tilehost::app {

namespace {

namespace fs = std::filesystem;
using engine::Engine;
using engine::EngineSettings;
using engine::StdoutLogSink;

constexpr const char* kUsage = R"(usage: tilehost run GAME_DIR [options]

Runs the game in GAME_DIR: reads GAME_DIR/game.json ("name", "firstScene", "scriptKey"),
loads the first scene from GAME_DIR/Scenes/<firstScene>.json and runs frames in real time.
Script modules are read from GAME_DIR/Resources/LuaScripts/ (enciphered with the script key)
or from the update folder PERSISTENT/upd/LuaScripts/.

options:
  --frames N        stop after N frames (default: run until the game quits or Ctrl-C)
  --fps F           frames per second to pace at (default 60; 0 runs unpaced)
  --persistent DIR  the persistent data folder (default: RUNTIME/persistent)
  --runtime DIR     where the run writes its data, cache and persistent folders
                    (default: $XDG_DATA_HOME/tilehost/<name>, else ~/.local/share/tilehost/<name>)
  --log-level L     engine log shown on the console: log, warning, error or none (default log)
  --script-key KEY  the key the game's scripts are enciphered with (default: game.json "scriptKey")
  --help            this text
)";

// The longest game step of one frame, so that a stall does not fling the game forward.
constexpr double kMaxFrameStep = 1.0 / 3;

struct RunOptions {
    fs::path gameDir;
    long long frames = 0; // 0: no limit
    double fps = 60;
    std::string persistentDir;
    std::string runtimeDir;
    StdoutLogSink::Level logLevel = StdoutLogSink::Level::Log;
    std::optional<std::string> scriptKey;
    engine::AudioSettings audio;
    RunPlatformSettings platform;
    RunGuardSettings guard;
    DisplayOptions display;
};

double ParseNumber(const std::string& flag, const std::string& text, double min)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(value >= min) || value > 1e9)
        throw Error(flag + " needs a number of at least " + std::to_string(static_cast<int>(min)) +
                    ", got '" + text + "'");
    return value;
}

// Returns false when the user asked for help.
bool ParseArgs(const std::vector<std::string>& args, RunOptions& options)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") return false;
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw Error(arg + " needs a value");
            return args[++i];
        };
        if (arg == "--frames") {
            const double n = ParseNumber(arg, value(), 1);
            if (n != static_cast<double>(static_cast<long long>(n)))
                throw Error("--frames needs a whole number");
            options.frames = static_cast<long long>(n);
        } else if (arg == "--fps") {
            options.fps = ParseNumber(arg, value(), 0);
        } else if (arg == "--persistent") {
            options.persistentDir = value();
        } else if (arg == "--runtime") {
            options.runtimeDir = value();
        } else if (arg == "--log-level") {
            options.logLevel = StdoutLogSink::ParseLevel(value());
        } else if (arg == "--script-key") {
            options.scriptKey = value();
        } else if (ParseRunAudioOption(args, i, options.audio)) {
        } else if (ParseRunPlatformOption(args, i, options.platform)) {
        } else if (ParseRunGuardOption(args, i, options.guard)) {
        } else if (ParseDisplayFlag(args, i, options.display)) {
        } else if (!arg.empty() && arg[0] == '-') {
            throw Error("unknown option '" + arg + "'");
        } else if (options.gameDir.empty()) {
            options.gameDir = arg;
        } else {
            throw Error("only one game folder can be run, got '" + arg + "' as well");
        }
    }
    if (options.gameDir.empty()) throw Error("no game folder given");
    FinishDisplayOptions(options.display);
    return true;
}

// game.json: "name" (default: the folder's name), "firstScene" (required) and "scriptKey" (the
// script cipher key, which --script-key overrides later); the whole document stays in the
// settings, unknown keys included.
void ReadGameFile(const fs::path& gameDir, EngineSettings& settings)
{
    const fs::path path = gameDir / "game.json";
    settings.game = engine::ParseJsonDocument(engine::ReadFileText(path), path.string());
    const auto& game = settings.game;
    if (!game.IsObject()) throw Error(path.string() + ": expected a JSON object");
    auto text = [&](const char* key) -> std::string {
        auto it = game.FindMember(key);
        if (it == game.MemberEnd()) return {};
        if (!it->value.IsString()) throw Error(path.string() + ": \"" + key + "\" must be a string");
        return it->value.GetString();
    };
    settings.gameName = text("name");
    settings.firstScene = text("firstScene");
    host::Encrypt::key = text("scriptKey");
    if (settings.gameName.empty()) {
        fs::path folder = fs::absolute(gameDir).lexically_normal();
        if (folder.filename().empty()) folder = folder.parent_path(); // "games/demo/"
        settings.gameName = folder.filename().string();
    }
    if (settings.firstScene.empty()) throw Error(path.string() + ": \"firstScene\" names no scene");
}

fs::path DefaultRuntimeDir(const std::string& gameName)
{
    // The game name becomes one folder name, never a path.
    std::string folder;
    for (char c : gameName)
        folder += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.') ? c : '_';
    if (folder.empty() || folder == "." || folder == "..") folder = "game";
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "tilehost" / folder;
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "tilehost" / folder;
    return fs::temp_directory_path() / "tilehost" / folder;
}

int Run(const std::vector<std::string>& args)
{
    RunOptions options;
    try {
        if (!ParseArgs(args, options)) {
            std::fputs(kUsage, stdout);
            std::fputs(kRunAudioUsage, stdout);
            std::fputs(kRunPlatformUsage, stdout);
            std::fputs(kRunGuardUsage, stdout);
            std::fputs(kDisplayUsage, stdout);
            return 0;
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "tilehost run: %s\n\n%s%s%s%s%s", e.what(), kUsage, kRunAudioUsage,
                     kRunPlatformUsage, kRunGuardUsage, kDisplayUsage);
        return 2;
    }

    StdoutLogSink sink(options.logLevel);
    ApplyRunGuard(options.guard);
    EngineSettings settings;
    settings.gameDir = options.gameDir.string();
    settings.fps = options.fps;
    ReadGameFile(options.gameDir, settings);
    const fs::path runtime =
        options.runtimeDir.empty() ? DefaultRuntimeDir(settings.gameName) : fs::path(options.runtimeDir);
    auto paths = engine::Storage::DefaultsFor(options.gameDir, runtime);
    if (!options.persistentDir.empty()) paths.persistentDataPath = options.persistentDir;
    settings.persistentDir = paths.persistentDataPath;
    const std::string firstScene = settings.firstScene;

    if (options.scriptKey) host::Encrypt::key = *options.scriptKey;
    StartRunPlatform(options.platform, paths.persistentDataPath);

    auto running = std::make_unique<Engine>(std::move(settings));
    Engine& engine = *running;
    engine.SetStorage(std::make_shared<engine::Storage>(paths));
    engine.SetResources(std::make_shared<engine::PackagedResources>(options.gameDir / "Resources"));
    host::InstallHost(engine);
    engine::AudioSystem::Install(engine, options.audio);
    // From here on Ctrl-C reaches scripts too, also one that never returns from its Awake.
    InterruptHandlers interrupts;
    auto display = std::make_unique<Display>(engine, options.display, engine.Settings().gameName);
    engine.GetWorld().LoadScene(firstScene);
    WarnIfNoDOV(engine.GetWorld(), firstScene);
    engine::EngineLog::Instance().Flush();

    using Clock = std::chrono::steady_clock;
    const auto period =
        options.fps > 0 ? std::chrono::duration<double>(1.0 / options.fps) : std::chrono::duration<double>(0);
    // A recorded mix follows the game clock; fixed steps make the recording the same every run.
    const double fixedStep =
        options.audio.recordPath.empty() ? 0.0 : 1.0 / (options.fps > 0 ? options.fps : 60);
    auto last = Clock::now();
    auto next = last;
    double busySeconds = 0;
    long long frames = 0;
    while ((options.frames == 0 || frames < options.frames) && !engine.QuitRequested() &&
           InterruptHandlers::Received() == 0) {
        const auto now = Clock::now();
        const double real = std::chrono::duration<double>(now - last).count();
        last = now;
        display->BeforeFrame();
        engine.Step(frames == 0 ? 0.0 : fixedStep > 0 ? fixedStep : std::min(real, kMaxFrameStep), real);
        display->AfterFrame();
        ++frames;
        busySeconds += std::chrono::duration<double>(Clock::now() - now).count();
        if (period.count() > 0) {
            next += std::chrono::duration_cast<Clock::duration>(period);
            if (next < Clock::now()) next = Clock::now(); // behind: do not rush to catch up
            std::this_thread::sleep_until(next);
        }
    }
    if (const int signal = InterruptHandlers::Received())
        std::fprintf(stderr, "tilehost run: ended by %s\n", signal == SIGINT ? "SIGINT" : "SIGTERM");
    InterruptHandlers::Rearm();
    engine::EngineLog::Instance().Flush();

    std::printf("%s: %lld frames, %.3f s game time, mean frame cost %.3f ms%s\n",
                engine.Settings().gameName.c_str(), frames, engine.GetTime().TimeSinceStart(),
                frames ? busySeconds * 1000.0 / frames : 0.0, display->Report().c_str());
    display.reset();
    // The scene goes first (its script components still call into their environment), then
    // the environment.
    running.reset();
    host::CSLuaBridge::Dispose();
    StopRunPlatform();
    engine::EngineLog::Instance().Flush();
    return 0;
}

const Command::Registration registration("run", "run a game folder (tilehost run GAME_DIR --help)", Run);

} // namespace
} // namespace tilehost::app
