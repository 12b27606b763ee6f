// Failures a game author meets first: each one ends the run with a non-zero exit status and a
// message that names the file and line (or the scene file and the object).
#include "AppFixture.h"

using namespace tilehost;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {
class FailureTest : public test::AppTest {};

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}
} // namespace

TEST_F(FailureTest, BrokenGamesExitNonZeroNamingTheCause)
{
    // breakIt spoils one thing in the game that MakeGame has just written, and message is a part
    // of the output that must then appear.
    struct Case {
        const char* name;
        std::function<void(FailureTest&)> breakIt;
        const char* message;
    } cases[] = {
        {"syntax error",
         [](FailureTest& t) {
             // The doubled '=' is on the second line of the script, which is why the message must
             // say ":2".
             t.Write("Scripts/game/Game.lua", "local Game = class('game.Game')\nlocal x = = 1\n");
         },
         "game/Scripts/game/Game.lua:2: unexpected symbol near '='"},
        {"missing bootstrap",
         [](FailureTest& t) { std::filesystem::remove(t.game() / "Scripts/engine/LuaCSBridge.lua"); },
         "script module 'engine.LuaCSBridge' not found"},
        {"error in Start",
         [](FailureTest& t) {
             // The two literals join into one script whose third line calls error, hence ":3" in
             // the message.
             t.Write("Scripts/game/Game.lua", "local Game = class('game.Game')\nfunction Game:Start()\n  "
                                              "error('no table')\nend\nreturn Game\n");
         },
         "game/Scripts/game/Game.lua:3: no table"},
        {"no DOV", [](FailureTest& t) { t.Write("Scenes/Main.json", R"({"objects": [{"name": "Board"}]})"); },
         "game/Scenes/Main.json: the first scene 'Main' has no root object \"DOV\""},
        {"unknown component",
         [](FailureTest& t) {
             // The bad component sits on a child, so the message has to give the path from the
             // root, 'DOV/Hand', and not just the object's own name.
             t.Write(
                 "Scenes/Main.json",
                 R"({"objects": [{"name": "DOV", "children": [{"name": "Hand", "components": [{"type": "Nope"}]}]}]})");
         },
         "game/Scenes/Main.json: object 'DOV/Hand'"},
    };
    for (const auto& c : cases) {
        // The order matters: breakIt overwrites or removes files of the made game, so it must come
        // after MakeGame and before the run.
        MakeGame("local Game = class('game.Game')\nreturn Game\n");
        c.breakIt(*this);
        const auto run = RunGame(20);
        EXPECT_EQ(run.exitCode, 1) << c.name << "\n" << run.output;
        EXPECT_THAT(run.output, HasSubstr(c.message)) << c.name;
    }
}

TEST_F(FailureTest, TheRunStopsAtTheFirstErrorUnlessItKeepsGoing)
{
    MakeGame(R"(local Game = class("game.Game")
function Game:Update() error("bad frame") end
return Game
)");
    // Thirty frames are asked for, but Update fails in the first, so the report must count just
    // one.
    const auto stopped = RunGame(30);
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_THAT(stopped.output, HasSubstr("Test: 1 frames"));
    EXPECT_THAT(stopped.output, HasSubstr("stopped at the first script error (--keep-going runs on)"));

    // Kept going: every frame fails, the console shows the error once and counts the rest.
    const auto kept = RunGame(30, {"--keep-going"});
    // Going on after errors does not turn the run into a success: the status is still 1 after all
    // 30 frames.
    EXPECT_EQ(kept.exitCode, 1);
    EXPECT_THAT(kept.output, HasSubstr("Test: 30 frames"));
    // Shown once, named once as repeating, and once in the report.
    EXPECT_EQ(Count(kept.output, "game/Scripts/game/Game.lua:2: bad frame"), 3) << kept.output;
    EXPECT_THAT(kept.output, HasSubstr("repeating: game/Scripts/game/Game.lua:2: bad frame"));
    // One error for each of the 30 frames, all with the same text, so they count as one distinct
    // error.
    EXPECT_THAT(kept.output, HasSubstr("script errors: 30 (1 distinct)"));
    EXPECT_THAT(kept.output, HasSubstr("30 times: game/Scripts/game/Game.lua:2: bad frame"));
}

TEST_F(FailureTest, NotifyWithoutTheBootComponentWarnsOnce)
{
    MakeGame(R"(local Game = class("game.Game")
function Game:Update() Host.PLOV.NotificationManager.Instance:Notify("tick") end
return Game
)");
    // Replaces the scene with one that still has its DOV root and the Game script but no component
    // of type "main", the one the warning asks for.
    Write("Scenes/Main.json", R"({"objects": [{"name": "DOV", "dontDestroyOnLoad": true, "children": [
  {"name": "Game", "components": [{"type": "LuaComponent", "fields": {"luaScriptName": "game.Game"}}]}]}]})");
    const auto run = RunGame(5);
    // Update calls Notify in each of the five frames, yet the message may appear only once, and as
    // a warning it leaves the exit status at 0.
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Count(run.output, "Notify(\"tick\"): no object in the loaded scenes has the boot component main"),
              1)
        << run.output;

    MakeGame(R"(local Game = class("game.Game")
function Game:Update() Host.PLOV.NotificationManager.Instance:Notify("tick") end
return Game
)");
    // The counterpart: the same script without the replaced scene must not warn, which ties the
    // message to the absent component and not to Notify itself.
    EXPECT_THAT(RunGame(5).output, Not(HasSubstr("boot component main")));
}
