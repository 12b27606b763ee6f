// `tilehost run` draws what a player would see: headless it writes the frames asked for as PNG
// files at the --screen size and reports what drawing took; --window refuses to pretend when
// there is no display.
#include "RunProcess.h"
#include "engine/render/Bitmap.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tilehost::app::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string kTilehost = TILEHOST_BINARY_DIR "/src/app/tilehost";

// A game of one scene: a canvas with a red square 40 pixels in from the bottom-left corner.
fs::path MakeGame(const fs::path& dir)
{
    // Creates the game directory too, as the parent of Scenes. The streams below are temporaries
    // that close at the end of their statements, so both files are complete before a test starts
    // the program.
    fs::create_directories(dir / "Scenes");
    std::ofstream(dir / "game.json") << R"({"name": "Shots", "firstScene": "Main"})";
    // With anchors and pivots at zero, the square spans x 40 to 100 and y 40 to 70, measured up
    // from the bottom-left corner; the pixel checks in the tests rely on these numbers.
    std::ofstream(dir / "Scenes" / "Main.json") << R"({"objects": [
      {"name": "DOV", "dontDestroyOnLoad": true},
      {"name": "Canvas", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0]},
       "components": [{"type": "UI.Canvas"}],
       "children": [{"name": "square",
                     "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                       "anchoredPosition": [40, 40], "sizeDelta": [60, 30]},
                     "components": [{"type": "UI.Image", "fields": {"color": [1, 0, 0, 1]}}]}]}]})";
    return dir;
}

TEST(RunDisplay, ScreenshotsOfTheFramesAskedForAtTheScreenSize)
{
    const fs::path dir = fs::temp_directory_path() / ("tilehost-run-display-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const fs::path game = MakeGame(dir / "game");
    // The two ways of asking for screenshots are combined: frame 2 by name, and frames 3 and 6 as
    // the multiples of 3 within six frames.
    const RunResult result = RunProgram(
        {kTilehost, "run", game.string(), "--fps", "0", "--frames", "6", "--runtime", (dir / "rt").string(),
         "--screen", "320x200", "--screenshot", "2:" + (dir / "two.png").string(), "--screenshot-every", "3",
         "--screenshot-dir", (dir / "every").string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // Only the three frames that are written get drawn, out of six run; the square is a single
    // quad, hence two triangles in one draw call.
    EXPECT_THAT(result.output, HasSubstr("3 frames drawn, last 1 draw calls, 2 triangles"));

    const engine::Bitmap two = engine::ReadPng(dir / "two.png");
    ASSERT_EQ(two.width, 320);
    ASSERT_EQ(two.height, 200);
    // Row 155 from the top is about 45 up from the bottom, five pixels inside the square's corner.
    // The next check uses row 45 from the top, far above the square, and would find red if the
    // picture were upside down.
    EXPECT_EQ(two.At(45, 200 - 45), (engine::Color32{255, 0, 0, 255})); // y up in the UI, down here
    EXPECT_EQ(two.At(45, 45), (engine::Color32{0, 0, 0, 255}));
    EXPECT_TRUE(fs::exists(dir / "every" / "frame-000003.png"));
    EXPECT_TRUE(fs::exists(dir / "every" / "frame-000006.png"));
    EXPECT_FALSE(fs::exists(dir / "every" / "frame-000004.png"));
    fs::remove_all(dir);
}

TEST(RunDisplay, InputStepsWriteTheirScreenshotsAndAFailedStepEndsTheRun)
{
    const fs::path dir = fs::temp_directory_path() / ("tilehost-run-steps-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const fs::path game = MakeGame(dir / "game");
    std::ofstream(dir / "in.jsonl") << R"({"wait": "Canvas/square"}
{"screenshot": "shots/square.png"}
{"tap": "Canvas/missing", "timeout": 5}
{"quit": true}
)";
    // The limit of 100 frames is far beyond the tap's timeout of 5, so the failed step is what
    // ends the run.
    const RunResult result = RunProgram(
        {kTilehost, "run", game.string(), "--fps", "0", "--frames", "100", "--runtime", (dir / "rt").string(),
         "--input", (dir / "in.jsonl").string(), "--step-shots", (dir / "steps").string()});
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_THAT(result.output, HasSubstr("Shots: 7 frames")); // stopped at the failure, not at 100
    EXPECT_THAT(result.output, HasSubstr("tilehost run: input step failed: " + (dir / "in.jsonl").string() +
                                         R"(:3: {"tap": "Canvas/missing", "timeout": 5}: timed out after 5 )"
                                         "frames: 'Canvas/missing' is not active (no active child 'missing' "
                                         "under 'Canvas')"));
    // The two lines are matched as one text, so they must follow each other directly. The wait and
    // the screenshot are the two steps done, and the relative file name in the step is placed
    // under the --step-shots directory.
    EXPECT_THAT(result.output, HasSubstr("input: 2 of 4 steps done\nscreenshot: " +
                                         (dir / "steps" / "shots" / "square.png").string() +
                                         " at frame 1, 0.000 s game time"));
    EXPECT_THAT(result.output, HasSubstr("messages: 0 sent, 0 received"));
    // No --screen is given here, so the row is counted from the default height of 720: 675 from
    // the top is again just inside the square.
    EXPECT_EQ(engine::ReadPng(dir / "steps" / "shots" / "square.png").At(45, 720 - 45),
              (engine::Color32{255, 0, 0, 255}));
    fs::remove_all(dir);
}

TEST(RunDisplay, AWindowWithoutADisplayIsAClearError)
{
    const fs::path dir = fs::temp_directory_path() / ("tilehost-run-nodisplay-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const fs::path game = MakeGame(dir / "game");
    // Removing these variables makes the result the same on a desktop as on a machine without a
    // screen. Two frames keep the run short should a window open after all.
    const RunResult result = RunProgram({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u",
                                         "SDL_VIDEODRIVER", kTilehost, "run", game.string(), "--frames", "2",
                                         "--runtime", (dir / "rt").string(), "--window"});
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_THAT(result.output, HasSubstr("cannot open a window: no display"));
    fs::remove_all(dir);
}

TEST(RunDisplay, BadDrawingFlagsSayWhatIsWrong)
{
    // In the first case only the width is out of range, 12 being below 16, so the message must
    // name the width and not the whole size. The last two cases check that each of the paired
    // flags asks for the other.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--screen", "12x900"}, "--screen width needs a whole number from 16 to 8192, got '12'"},
        {{"--screen", "wide"}, "--screen needs WIDTHxHEIGHT, got 'wide'"},
        {{"--screenshot", "zero:x.png"}, "--screenshot needs FRAME:FILE"},
        {{"--screenshot-dir", "d"}, "--screenshot-dir needs --screenshot-every N"},
        {{"--screenshot-every", "5"}, "--screenshot-every needs --screenshot-dir DIR"},
    };
    for (const auto& [flags, message] : cases) {
        // No such game is made: the flag's own message is expected, not a complaint about the
        // missing directory.
        std::vector<std::string> args{kTilehost, "run", "somewhere"};
        args.insert(args.end(), flags.begin(), flags.end());
        const RunResult result = RunProgram(args);
        // Bad usage exits with 2, apart from the 1 of a run that fails, as in the tests above.
        EXPECT_EQ(result.exitCode, 2) << result.output;
        EXPECT_THAT(result.output, HasSubstr(message));
    }
}

} // namespace
} // namespace tilehost::app::testing
