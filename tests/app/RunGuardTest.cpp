// `tilehost run` against scripts that never return, eat memory or miss what they stand on: the
// run reports them, ends when asked and prints its report.
#include "RunProcess.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tilehost::app::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// The built executable by its full path, which RunProgram needs: it hands args[0] to execv, and
// that does not search PATH.
const std::string kTilehost = TILEHOST_BINARY_DIR "/src/app/tilehost";

// Builds a tiny game from scratch for each test. SetUp writes everything but the probe script, so
// a test calls Probe before Run; Run packages the folder anew each time, so a Scene or Probe call
// between two runs takes effect in the second.
class RunGuardTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name together keep the folder apart from those of other tests and of
        // test processes running at the same time.
        dir = fs::temp_directory_path() / ("tilehost-run-" + std::to_string(getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "game/Scripts/game");
        fs::create_directories(dir / "game/Scripts/engine");
        fs::create_directories(dir / "game/Scenes");
        fs::copy_file(TILEHOST_SOURCE_DIR "/games/demo/Scripts/engine/LuaCSBridge.lua",
                      dir / "game/Scripts/engine/LuaCSBridge.lua", fs::copy_options::recursive);
        Write("game/game.json", R"({"name": "Guard", "firstScene": "First", "scriptKey": "guard-key"})");
        Scene(true);
    }
    void TearDown() override { fs::remove_all(dir); }

    void Write(const std::string& relative, const std::string& text)
    {
        // An ofstream does not create missing folders, so the parents are made first.
        fs::create_directories((dir / relative).parent_path());
        std::ofstream(dir / relative) << text;
    }
    // The first scene: a script component "game.Probe", under "DOV" or at the root without it.
    void Scene(bool withDOV)
    {
        const std::string probe = R"({"name": "Probe", "components": [{"type": "LuaComponent",
                                      "fields": {"luaScriptName": "game.Probe"}}]})";
        Write(
            "game/Scenes/First.json",
            withDOV
                ? R"({"objects": [{"name": "DOV", "dontDestroyOnLoad": true, "components": [{"type": "main"}],
                             "children": [)" +
                      probe + "]}]}"
                : R"({"objects": [{"name": "Root", "components": [{"type": "main"}]}, )" + probe + "]}");
    }
    // The body lands between the class and its return, so it defines methods on the local Probe;
    // an empty body leaves a component that does nothing.
    void Probe(const std::string& body)
    {
        Write("game/Scripts/game/Probe.lua",
              "local Probe = class('game.Probe')\n" + body + "\nreturn Probe\n");
    }
    // Packages the game, then runs the package with the given options after the fixed ones. With
    // an empty marker no signal is sent and the run has to end by itself or reach RunProgram's
    // limit. The packaging is checked with EXPECT because gtest's ASSERT macros return without a
    // value, which a function returning RunResult cannot do.
    RunResult Run(std::vector<std::string> options, const std::string& marker = {}, int signal = SIGINT)
    {
        const std::string packaged = (dir / "packaged").string();
        EXPECT_EQ(RunProgram({kTilehost, "package", (dir / "game").string(), packaged}).exitCode, 0);
        std::vector<std::string> args{
            kTilehost, "run", packaged, "--fps", "0", "--runtime", (dir / "rt").string()};
        args.insert(args.end(), options.begin(), options.end());
        return RunProgram(args, marker, signal);
    }
    fs::path dir;
};

// Update loops for good in every frame, so the report can only count 3 frames if the watchdog cuts
// each one short and --keep-going lets the next begin.
TEST_F(RunGuardTest, TheWatchdogEndsEndlessUpdatesAndTheRunGoesOn)
{
    Probe("function Probe:Update() while true do end end");
    const RunResult run = Run({"--frames", "3", "--script-timeout", "0.1", "--keep-going"});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_THAT(run.output, HasSubstr("script ran longer than 0.1 s"));
    EXPECT_THAT(run.output, HasSubstr("Guard: 3 frames"));
}

TEST_F(RunGuardTest, SigintAndSigtermEndAScriptThatNeverReturnsThenTheRun)
{
    // Stuck in Awake, before the first frame, with the default watchdog of a minute.
    Probe("function Probe:Awake() print('probe spinning') io.stdout:flush() while true do end end");
    // The marker is printed from inside Awake just before the loop, so the signal arrives while
    // the script is starting or already spinning. The flush matters: stdout is a pipe here and
    // buffered in blocks, so without it the marker would stay in the buffer and no signal would be
    // sent.
    for (int signal : {SIGINT, SIGTERM}) {
        const RunResult run = Run({}, "probe spinning", signal);
        ASSERT_FALSE(run.timedOut) << run.output;
        EXPECT_THAT(run.output, HasSubstr("script interrupted"));
        EXPECT_THAT(run.output, HasSubstr(signal == SIGINT ? "ended by SIGINT" : "ended by SIGTERM"));
        // Zero frames shows that the loop in Awake was what the signal broke, and that the report
        // is printed even so.
        EXPECT_THAT(run.output, HasSubstr("Guard: 0 frames"));
    }
}

TEST_F(RunGuardTest, ScriptsOverTheirMemoryGetAnErrorAndTheHostStaysUp)
{
    // A billion table entries need gigabytes, so Awake hits the limit long before its loop ends.
    // Update then prints once, guarded by self.said, which proves that the same component still
    // runs after the error.
    Probe(R"(function Probe:Awake() local t = {} for i = 1, 1e9 do t[i] = i end end
             function Probe:Update() if not self.said then print('still running') self.said = true end end)");
    const RunResult run = Run({"--frames", "2", "--lua-memory", "32", "--keep-going"});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_THAT(run.output, HasSubstr("not enough memory"));
    EXPECT_THAT(run.output, HasSubstr("still running"));
    EXPECT_THAT(run.output, HasSubstr("Guard: 2 frames"));
}

TEST_F(RunGuardTest, TheCollectorBudgetComesFromTheCommandLine)
{
    Probe(R"(function Probe:Awake() print('budget ' .. Host.CSLuaEnvComponent.gcBudgetMs) end)");
    EXPECT_THAT(Run({"--frames", "2", "--gc-budget", "2.5"}).output, HasSubstr("budget 2.5"));
    // Without the option the script sees the default of 1.0.
    EXPECT_THAT(Run({"--frames", "2"}).output, HasSubstr("budget 1.0"));
    // A negative budget is refused as a bad command line, with exit code 2; 0 is still within the
    // range the message gives.
    const RunResult bad = Run({"--frames", "2", "--gc-budget", "-1"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_THAT(bad.output, HasSubstr("--gc-budget needs a number of at least 0, got '-1'"));
}

TEST_F(RunGuardTest, AFirstSceneWithoutDOVIsNamedOnce)
{
    Probe("");
    const std::string warning = "has no root object \"DOV\"";
    EXPECT_THAT(Run({"--frames", "2"}).output, Not(HasSubstr(warning)));
    Scene(false);
    const std::string output = Run({"--frames", "2"}).output;
    EXPECT_THAT(output, HasSubstr("the first scene 'First' " + warning));
    // The first and the last occurrence being at the same place means there is just one. If the
    // warning were missing, both searches would give npos and also be equal, so the check above
    // has to come first.
    EXPECT_EQ(output.find(warning), output.rfind(warning));
}

} // namespace
} // namespace tilehost::app::testing
