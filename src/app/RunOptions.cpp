/*
 * Turns the arguments of a run into a filled RunOptions and builds the matching help text.
 * ParseRunArgs walks the list once with an index that every helper shares: a general flag is
 * handled in place, and anything else is offered in turn to the audio, platform, guard and display
 * parsers. What none of them claims is an unknown option if it starts with a dash, otherwise the
 * game folder. Settings that depend on several flags are settled after the walk. Bad input leaves
 * as an Error, while a request for help is a false return.
 */
#include "app/RunOptions.h"

#include "app/FlagValues.h"
#include "engine/core/Error.h"

#include <cstdlib>

namespace tilehost::app {

namespace {
// The defaults quoted in this text are written by hand, so they must be kept in step with the
// initial values in RunOptions, for example fps = 60, frames = 0 for no limit and Level::Log.
const char* const kRunUsage = R"(usage: tilehost run GAME_DIR [options]

Runs the game in GAME_DIR: reads GAME_DIR/game.json ("name", "firstScene", "scriptKey"),
loads the first scene from GAME_DIR/Scenes/<firstScene>.json and runs frames in real time.
Script modules are read from the update folder PERSISTENT/upd/LuaScripts/, else from
GAME_DIR/Resources/LuaScripts/ (both enciphered with the script key), else plain from the
source folder GAME_DIR/Scripts/ (module "game.Lobby" is Scripts/game/Lobby.lua).

A source folder that must be packaged to run (it has an asset step, GAME_DIR/assets.py, or
bundle sources, Bundles/bundles.json, and no built StreamingAssets/res/) is packaged first, as
`tilehost package` does, into RUNTIME/build/<folder name>, and the package runs; it is made
again only when a file of the source folder changed. GAME_DIR is never written.
A game with a development server (GAME_DIR/server/server.json) gets it started on a free
loopback port, `tilehost serve` as a child, its address handed over as TILEHOST_SERVER (unless
TILEHOST_SERVER is set already); it stops at the end of the run and its log is printed.

The run stops at the first script error and exits with 1; the report counts the errors.

options:
  --frames N          stop after N frames (default: run until the game quits or Ctrl-C)
  --fps F             frames per second to pace at (default 60; 0 runs unpaced)
  --gc-budget MS      milliseconds the script collector may take after each frame's work
                      (default 1; it takes more when the garbage outruns it, and uses half
                      of the time left before the next frame); scripts can change it
                      (CSLuaEnvComponent.gcBudgetMs)
  --watch             when a file under Scripts/ or Scenes/ changes, reset the scripts and
                      reload the current scene (errors are shown and the run goes on); a
                      source folder that is packaged to run is packaged again first, and a
                      change under Bundles/, Resources/ or art/ or to the asset step counts too
  --no-server         do not start the game's development server
  --keep-going        run on after script errors (the exit code still counts them)
  --persistent DIR    the persistent data folder (default: RUNTIME/persistent)
  --runtime DIR       where the run writes its data, cache and persistent folders
                      (default: $XDG_DATA_HOME/tilehost/<name>, else ~/.local/share/tilehost/<name>)
  --log-level L       engine log shown on the console: log, warning, error or none (default log)
  --script-key KEY    the key the game's scripts are enciphered with (default: game.json "scriptKey")
  --input FILE        scripted input: JSON lines of timed events by frame (clicks, drags, keys,
                      touches, text, native messages; format in src/engine/ui/input/ScriptedInput.h)
                      and steps that act on the scene (wait for an object, tap or swipe it, take a
                      screenshot, loop until an object shows; src/engine/ui/input/InputSteps.h).
                      A step that fails or times out ends the run with 1, naming its line
  --step-shots DIR    where the input's screenshot steps write their PNG files (default: the
                      current folder)
  --help              this text
)";

// Kept apart from kRunUsage so that it can close the text, after the flag groups that other files
// supply.
const char* const kExitStatus = R"(
exit status: 0 when the run ended without script errors, 1 after script errors or a failed
start, 2 for flags that cannot be read.
)";

} // namespace

std::string RunUsage()
{
    // The first piece is made a std::string so that + appends to it; two const char pointers
    // cannot be added.
    return std::string(kRunUsage) + kRunAudioUsage + kRunPlatformUsage + kRunGuardUsage + kDisplayUsage +
           kExitStatus;
}

bool ParseRunArgs(const std::vector<std::string>& args, RunOptions& options)
{
    // Remembers that the user named an audio flag, because the value in options.audio alone cannot
    // tell a chosen output from the default one.
    bool audioChosen = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help ends the walk at once: later arguments are not checked, and options keeps whatever
        // was set before. So `--watch --help --bogus` returns false instead of throwing.
        if (arg == "--help" || arg == "-h") return false;
        if (arg == "--audio" || arg == "--audio-out") audioChosen = true;
        // Takes the argument after the flag and moves i onto it, so the loop's own ++i steps past
        // it. With "--fps" at index 0 and "30" at index 1 it returns args[1] and the next turn
        // starts at 2. The value is taken as it stands, even when it begins with a dash.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw Error(arg + " needs a value");
            return args[++i];
        };
        if (arg == "--frames") {
            const double n = ParseNumber(arg, value(), 1);
            // The trip through long long drops any fraction, so 2.5 comes back as 2 and is
            // refused, while 3 comes back equal and passes.
            if (n != static_cast<double>(static_cast<long long>(n)))
                throw Error("--frames needs a whole number");
            options.frames = static_cast<long long>(n);
        } else if (arg == "--fps") {
            options.fps = ParseNumber(arg, value(), 0);
        } else if (arg == "--gc-budget") {
            options.gcBudgetMs = ParseNumber(arg, value(), 0);
        } else if (arg == "--watch") {
            options.watch = true;
        } else if (arg == "--no-server") {
            options.server = false;
        } else if (arg == "--keep-going") {
            options.keepGoing = true;
        } else if (arg == "--persistent") {
            options.persistentDir = value();
        } else if (arg == "--runtime") {
            options.runtimeDir = value();
        } else if (arg == "--log-level") {
            options.logLevel = engine::StdoutLogSink::ParseLevel(value());
        } else if (arg == "--script-key") {
            options.scriptKey = value();
        } else if (arg == "--input") {
            options.input = engine::ScriptedInput::Load(value());
        } else if (arg == "--step-shots") {
            options.stepShots = value();
        } else if (ParseRunAudioOption(args, i, options.audio)) {
        } else if (ParseRunPlatformOption(args, i, options.platform)) {
        } else if (ParseRunGuardOption(args, i, options.guard)) {
        } else if (ParseDisplayFlag(args, i, options.display)) {
        } else if (!arg.empty() && arg[0] == '-') {
            // This test must stay behind the four group parsers, or their flags would be reported
            // as unknown here.
            throw Error("unknown option '" + arg + "'");
        } else if (options.gameDir.empty()) {
            // An empty gameDir means that no folder has been seen yet, so the caller has to pass
            // options with it empty.
            options.gameDir = arg;
        } else {
            throw Error("only one game folder can be run, got '" + arg + "' as well");
        }
    }
    if (options.gameDir.empty()) throw Error("no game folder given");
    // Runs once the loop has seen every display flag, and before the window setting is read below.
    FinishDisplayOptions(options.display);
    // A game played in a window is heard too (on the null device when there is no sound card).
    if (options.display.window && !audioChosen) options.audio.output = engine::AudioSettings::Output::Sdl;
    return true;
}

} // namespace tilehost::app
