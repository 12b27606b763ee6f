// The demo's console opened by a key press from a scripted input file, as a screenshot shows it:
// the frame after the press is covered by the console's window, the one before is not.
#include "RunProcess.h"
#include "engine/render/Bitmap.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tilehost::app::testing {
namespace {

namespace fs = std::filesystem;

const std::string kTilehost = TILEHOST_BINARY_DIR "/src/app/tilehost";

TEST(RunConsole, TheDemoOpensItsConsoleWithTheBackQuoteKey)
{
    // The process id keeps test processes running side by side apart, and the removal clears what
    // an earlier process with the same id may have left.
    const fs::path dir = fs::temp_directory_path() / ("tilehost-run-console-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const std::string package = TILEHOST_SOURCE_DIR "/scripts/package-game " + kTilehost +
                                " " TILEHOST_SOURCE_DIR "/games/demo " + (dir / "demo").string() +
                                " >/dev/null 2>&1";
    // The run below needs the packaged game, so a failure here ends the test at once.
    ASSERT_EQ(std::system(package.c_str()), 0);
    // Both pictures come from one run, at frame 3 and at the last frame, 8, so the key press in
    // the input file has to take effect between them.
    const RunResult run = RunProgram({kTilehost, "run", (dir / "demo").string(), "--frames", "8", "--fps",
                                      "0", "--runtime", (dir / "rt").string(), "--screen", "640x360",
                                      "--input", TILEHOST_SOURCE_DIR "/games/demo/Input/open-console.jsonl",
                                      "--screenshot", "3:" + (dir / "closed.png").string(), "--screenshot",
                                      "8:" + (dir / "open.png").string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const engine::Bitmap closed = engine::ReadPng(dir / "closed.png");
    const engine::Bitmap open = engine::ReadPng(dir / "open.png");
    // The loop reads both pictures at the same coordinates, so their sizes must agree.
    ASSERT_EQ(closed.width, open.width);
    long long changed = 0;
    for (int y = 0; y < open.height; ++y)
        for (int x = 0; x < open.width; ++x)
            if (!(open.At(x, y) == closed.At(x, y))) ++changed;
    // At 640x360 more than 115200 of the 230400 pixels must differ, which a small change elsewhere
    // in the game's picture cannot reach.
    EXPECT_GT(changed, open.width * open.height / 2) << "the window covers the screen but its margin";
    EXPECT_EQ(open.At(2, 2), closed.At(2, 2)) << "the margin shows the game";
    // Reached even when an EXPECT fails, but a failed ASSERT returns earlier and leaves the
    // pictures in place.
    fs::remove_all(dir);
}

} // namespace
} // namespace tilehost::app::testing
