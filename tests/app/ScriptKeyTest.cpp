// The script key: a wrong one names the file it cannot decipher (never the key), a long one is
// warned about, and the cipher tool does not encipher a script twice by accident.
#include "AppFixture.h"

using namespace tilehost;
using test::ReadText;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {
// Leaves each test both the source folder "game" and its package "shipped", whose scripts are
// enciphered.
class ScriptKeyTest : public test::AppTest {
  protected:
    void SetUp() override
    {
        MakeGame("local Game = class('game.Game')\nreturn Game\n");
        ASSERT_EQ(Tilehost({"package", "game", "shipped"}).exitCode, 0);
    }
};
} // namespace

TEST_F(ScriptKeyTest, AWrongKeySaysWhatCannotBeDecipheredAndFromWhere)
{
    // The key on the command line takes precedence over the package's own, and the message names
    // that source, so the user knows which key to correct.
    const auto run = Tilehost(
        {"run", "shipped", "--fps", "0", "--frames", "3", "--runtime", "rt", "--script-key", "999999"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.output, HasSubstr("cannot decipher LuaScripts/engine/LuaCSBridge.lua from the packaged "
                                   "resources with the script key from --script-key"));
    EXPECT_THAT(run.output, Not(HasSubstr("999999")));

    // Now the wrong key comes from game.json, as no --script-key is given, and a script that was
    // never enciphered lies in the update folder of the same runtime. The message has to name both
    // new places, which also shows that the update folder's copy is read ahead of the packaged
    // one.
    test::WriteText(root() / "shipped/game.json", R"({"firstScene": "Main", "scriptKey": "111111"})");
    test::WriteText(root() / "rt/persistent/upd/LuaScripts/engine/LuaCSBridge.lua", "plain text");
    const auto update = Tilehost({"run", "shipped", "--fps", "0", "--frames", "3", "--runtime", "rt"});
    EXPECT_THAT(update.output,
                HasSubstr("cannot decipher LuaScripts/engine/LuaCSBridge.lua from the update folder "
                          "with the script key from game.json"));
}

TEST_F(ScriptKeyTest, KeysLongerThanSixteenBytesAreWarnedAbout)
{
    // 16 bytes that count and 3 more, "XYZ", that do not: 19 in all. --quiet must not silence the
    // warning.
    const std::string key = "0123456789abcdefXYZ";
    const auto cipher = Tilehost({"cipher", "encrypt", "game/Scripts", "--key", key, "--quiet"});
    EXPECT_THAT(cipher.output,
                HasSubstr("the script key from --key is 19 bytes long; only its first 16 bytes count"));
    const auto run =
        Tilehost({"run", "game", "--fps", "0", "--frames", "1", "--runtime", "rt", "--script-key", key});
    EXPECT_THAT(run.output, HasSubstr("is 19 bytes long; only its first 16 bytes count"));
    // The warning gives the key's length and origin but must not print the key.
    EXPECT_THAT(run.output, Not(HasSubstr(key)));
}

// The files start out enciphered once by the packaging in SetUp.
TEST_F(ScriptKeyTest, EncipheringAnEncipheredFolderSkipsItsFilesUnlessForced)
{
    const auto scripts = root() / "shipped/Resources/LuaScripts";
    const std::string before = ReadText(scripts / "game/Game.lua");
    const auto again = Tilehost({"cipher", "encrypt", scripts.string(), "--key", "135792"});
    EXPECT_EQ(again.exitCode, 0) << again.output;
    EXPECT_THAT(again.output, HasSubstr("0 script files enciphered, 2 skipped"));
    EXPECT_THAT(again.output, HasSubstr("skipped (already enciphered under this key)"));
    // The bytes are compared too, as the summary alone would not show a file that was rewritten.
    EXPECT_EQ(ReadText(scripts / "game/Game.lua"), before);

    // Under another key they are not recognised, and --force enciphers regardless.
    EXPECT_THAT(Tilehost({"cipher", "encrypt", scripts.string(), "--key", "135792", "--force"}).output,
                HasSubstr("2 script files enciphered, 0 skipped"));
    // Forced, the files now carry two layers of the cipher. One decrypt takes off the outer one,
    // so the result is the once enciphered text in before, not the plain script.
    EXPECT_NE(ReadText(scripts / "game/Game.lua"), before);
    const auto twice = Tilehost({"cipher", "decrypt", scripts.string(), "--key", "135792", "--quiet"});
    EXPECT_EQ(twice.exitCode, 0) << twice.output;
    EXPECT_EQ(ReadText(scripts / "game/Game.lua"), before);
}
