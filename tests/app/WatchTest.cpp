// `tilehost run --watch`: an edit to a script resets the scripts and reloads the scene; an edit
// that does not compile is reported and the running scene goes on. The game edits its own
// script (at its third frame), so the edit lands at a known point of the run.
#include "AppFixture.h"

using namespace tilehost;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {
class WatchTest : public test::AppTest {
  protected:
    // Version 1 logs each of its frames and, at the third, writes `next` over its own file.
    void MakeSelfEditingGame(const std::string& next)
    {
        const std::string self = (game() / "Scripts/game/Game.lua").string();
        MakeGame(R"(local Game = class("game.Game")
function Game:Start() self.frames = 0 end
function Game:Update()
    self.frames = self.frames + 1
    Host.KSV.Log.Info("version 1 frame " .. self.frames, "Game")
    if self.frames == 3 then
        local file = assert(io.open([[)" +
                 self + R"(]], "w"))
        file:write([==[)" +
                 next + R"(]==])
        file:close()
    end
end
return Game
)");
    }
};
} // namespace

TEST_F(WatchTest, AnEditedScriptReloadsTheScene)
{
    MakeSelfEditingGame(R"(local Game = class("game.Game")
function Game:Start() Host.KSV.Log.Info("version 2 started", "Game") end
return Game
)");
    const auto run = RunGame(12, {"--watch"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("watch: game/Scripts/game/Game.lua changed; resetting the scripts and "
                                   "reloading scene 'Main'"));
    EXPECT_THAT(run.output, HasSubstr("[Game]version 2 started"));
    EXPECT_THAT(run.output, Not(HasSubstr("version 1 frame 6")));
}

TEST_F(WatchTest, AnEditThatDoesNotCompileKeepsTheRunningScene)
{
    MakeSelfEditingGame("local Game = class('game.Game')\nfunction Game:Start(\nreturn Game\n");
    const auto run = RunGame(12, {"--watch"});
    EXPECT_EQ(run.exitCode, 1) << run.output; // the error counts, but the run went on
    EXPECT_THAT(run.output,
                HasSubstr("game/Scripts/game/Game.lua:3: <name> or '...' expected near 'return' (the running "
                          "scene is kept)"));
    EXPECT_THAT(run.output, HasSubstr("version 1 frame 12"));
    EXPECT_THAT(run.output, HasSubstr("Test: 12 frames"));
}
