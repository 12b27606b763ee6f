// A game run from its source folder, and packaged for shipping with `tilehost package`.
#include "AppFixture.h"

#include "host/resources/Encrypt.h"

using namespace tilehost;
using test::ReadText;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {
// The main module's script. It logs under the tag "Game", so its Start shows up in the output as
// "[Game]game started", which the tests look for as proof that the script was loaded and ran.
const char* kCountingGame = R"(
local Game = class("game.Game")
function Game:Start() Host.KSV.Log.Info("game started", "Game") end
function Game:OnDestroy() Host.KSV.Log.Info("game over", "Game") end
return Game
)";

class SourceRunTest : public test::AppTest {};
} // namespace

TEST_F(SourceRunTest, PlainScriptsRunFromTheSourceFolderAndSayWhere)
{
    MakeGame(kCountingGame);
    const auto run = RunGame(5);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("script modules that are not packaged are read plain from game/Scripts"));
    EXPECT_THAT(run.output, HasSubstr("[Game]game started"));
    EXPECT_THAT(run.output, HasSubstr("Test: 5 frames"));
    EXPECT_THAT(run.output, HasSubstr("script errors: 0"));
}

TEST_F(SourceRunTest, PackagedGameRunsWithEncipheredScriptsOnly)
{
    MakeGame(kCountingGame);
    // Write puts files under the game folder. This one is no script and must arrive in the package
    // unchanged, while the dot file on the next line must stay behind.
    Write("Resources/Config/note.txt", "kept");
    Write(".luarc.json", "{}");
    // The game's tests stay out of the package; a module whose name merely ends in "test" does not.
    Write("Scripts/game/Game_test.lua", "test('starts', function() end)");
    Write("Scripts/game/rules/Hand_test.lua", "test('sorts', function() end)");
    Write("Scripts/game/rules/latest.lua", "return {}");
    const auto package = Tilehost({"package", "game", "shipped"});
    ASSERT_EQ(package.exitCode, 0) << package.output;
    // The count takes in scripts that MakeGame writes, such as Game.lua, so a change to the
    // fixture's files changes this number.
    EXPECT_THAT(package.output, HasSubstr("3 script files enciphered"));

    const auto shipped = root() / "shipped";
    EXPECT_FALSE(std::filesystem::exists(shipped / "Resources/LuaScripts/game/Game_test.lua"));
    EXPECT_FALSE(std::filesystem::exists(shipped / "Resources/LuaScripts/game/rules/Hand_test.lua"));
    EXPECT_TRUE(std::filesystem::exists(shipped / "Resources/LuaScripts/game/rules/latest.lua"));
    EXPECT_FALSE(std::filesystem::exists(shipped / "Scripts"));
    EXPECT_FALSE(std::filesystem::exists(shipped / ".luarc.json"));
    EXPECT_EQ(ReadText(shipped / "Resources/Config/note.txt"), "kept");
    // Kept for the end of the test, where the second package's copy is compared with it.
    const std::string cipher = ReadText(shipped / "Resources/LuaScripts/game/Game.lua");
    EXPECT_TRUE(host::Encrypt::IsEnciphered(host::Bytes(cipher.begin(), cipher.end()), "135792"));

    const auto run = Tilehost({"run", "shipped", "--fps", "0", "--frames", "3", "--runtime", "rt"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("[Game]game started"));
    EXPECT_THAT(run.output, Not(HasSubstr("read plain")));

    // Packaging again replaces the earlier package, and its scripts are enciphered once.
    const auto again = Tilehost({"package", "game", "shipped"});
    EXPECT_EQ(again.exitCode, 0) << again.output;
    // Equal text needs two things: enciphering the same script twice gives the same result, and
    // the second run starts from the plain source, not from the output of the first.
    EXPECT_EQ(ReadText(shipped / "Resources/LuaScripts/game/Game.lua"), cipher);
}

TEST_F(SourceRunTest, PackageRefusesOutputFoldersItCouldDestroy)
{
    MakeGame(kCountingGame);
    // Written beside the game folder, not in it, so that "precious" is an existing folder with
    // contents no packaging put there.
    test::WriteText(root() / "precious/notes.txt", "mine");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"package", "game", "precious"}, "holds no earlier package"},
        {{"package", "game", "game/build"}, "must lie outside the game folder"},
        {{"package", "game", "."}, "must lie outside the game folder"},
        {{"package", "nowhere", "out"}, "nowhere/game.json"},
    };
    // The third argument is the output folder, which labels a failing case. "game/build" lies
    // inside the game and "." is the folder that holds it, yet both get the same refusal. The last
    // case fails on its input instead, as "nowhere" has no game.json.
    for (const auto& c : cases) {
        const auto run = Tilehost(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.args[2];
        EXPECT_THAT(run.output, HasSubstr(c.message)) << c.args[2];
    }
    // An exit code of 1 is not enough: a refusal that came after the output folder was cleared
    // would still lose these files.
    EXPECT_EQ(ReadText(root() / "precious/notes.txt"), "mine");
    EXPECT_TRUE(std::filesystem::exists(game() / "Scripts/game/Game.lua"));
}
