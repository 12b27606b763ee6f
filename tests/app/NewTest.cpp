// `tilehost new`: the game it writes runs without edits, against its own development server
// too; it never writes over an existing folder. And `tilehost --version`.
#include "AppFixture.h"

#include "host/net/devserver/DevServer.h"

#include <cstdlib>
#include <future>

using namespace tilehost;
using test::ReadText;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

namespace {
class NewTest : public test::AppTest {};
} // namespace

TEST_F(NewTest, TheNewGameRunsAsItIs)
{
    const auto made = Tilehost({"new", "mygame"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    EXPECT_THAT(made.output, HasSubstr("tilehost run mygame --watch"));
    const auto game = root() / "mygame";
    EXPECT_THAT(ReadText(game / "game.json"), ContainsRegex("\"name\": \"mygame\""));
    EXPECT_THAT(ReadText(game / "game.json"), ContainsRegex("\"scriptKey\": \"[0-9]{6}\""));
    EXPECT_THAT(ReadText(game / ".luarc.json"), HasSubstr("\".tilehost\""));
    EXPECT_THAT(ReadText(game / ".tilehost/host.lua"), HasSubstr("KSV.Log"));

    // The frame limit ends the run by itself, so no signal is needed here, unlike in the
    // development server test.
    const auto run = Tilehost({"run", "mygame", "--fps", "0", "--frames", "3", "--runtime", "rt"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("[Game]hello from Game"));
    EXPECT_THAT(run.output, HasSubstr("[Game]notified: game.ready"));
    EXPECT_THAT(run.output, HasSubstr("script errors: 0"));

    // Packaged, it runs the same.
    ASSERT_EQ(Tilehost({"package", "mygame", "shipped"}).exitCode, 0);
    const auto shipped = Tilehost({"run", "shipped", "--fps", "0", "--frames", "3", "--runtime", "rt"});
    EXPECT_EQ(shipped.exitCode, 0) << shipped.output;
    EXPECT_THAT(shipped.output, HasSubstr("[Game]hello from Game"));
}

TEST_F(NewTest, TheNewGameTalksToItsDevelopmentServer)
{
    ASSERT_EQ(Tilehost({"new", "mygame"}).exitCode, 0);
    // Declared before the server, whose log callback holds a reference to it, so that it is
    // destroyed after the server.
    std::vector<std::string> serverLog;
    host::DevServerOptions options;
    options.folder = root() / "mygame/server";
    options.log = [&](const std::string& line) { serverLog.push_back(line); };
    host::DevServer server(options);
    // The port is known only once the server exists, and the variable must be set before the game
    // starts, since a child process takes its environment at launch.
    setenv("TILEHOST_SERVER", ("127.0.0.1:" + std::to_string(server.Port())).c_str(), 1);
    // Run until the answer is printed (then Ctrl-C), however long the connection takes.
    auto run = std::async(std::launch::async, [this] {
        // RunProgram blocks until the game has ended, so it runs on a second thread while this one
        // keeps serving. The game gets SIGINT once the marker is printed, and 60 seconds bound the
        // wait.
        return app::testing::RunProgram(
            {TILEHOST_BINARY_DIR "/src/app/tilehost", "run", "mygame", "--runtime", "rt"},
            "[Server]game.hello", SIGINT, std::chrono::seconds(60), root().string());
    });
    // The time given to Poll is a counter, not a clock: it grows by 0.01 a turn, in step with the
    // wait of up to 10 ms, so 100 turns make 1.0.
    double now = 0;
    // A wait of zero only asks whether the game has ended. Without this loop nothing would poll
    // the server, and the game would get no answer.
    while (run.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        server.Wait(std::chrono::milliseconds(10));
        server.Poll(now += 0.01);
    }
    // The environment belongs to the whole process, so the variable would otherwise reach programs
    // started by later tests.
    unsetenv("TILEHOST_SERVER");
    const auto result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output,
                HasSubstr("[Server]game.hello: {\"code\":200,\"greeting\":\"welcome, player\"}"));
    EXPECT_THAT(result.output, HasSubstr("ended by SIGINT"));
    EXPECT_THAT(serverLog, ::testing::Contains(HasSubstr("hello from player on session 1")));
}

TEST_F(NewTest, AnExistingFolderIsNeverWrittenOver)
{
    test::WriteText(root() / "taken/notes.txt", "mine");
    const auto run = Tilehost({"new", "taken"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.output,
                HasSubstr("taken already exists and is not an empty folder; nothing was written"));
    // The refusal must come before any file is written, so game.json must not have been added
    // beside the user's notes.
    EXPECT_FALSE(std::filesystem::exists(root() / "taken/game.json"));
    // Leaving out the folder name is an error too, with the same status.
    EXPECT_EQ(Tilehost({"new"}).exitCode, 1);
}

TEST_F(NewTest, VersionIsPrinted)
{
    const auto run = Tilehost({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // MatchesRegex has to match the entire output, so any extra line before or after the version
    // fails the test.
    EXPECT_THAT(run.output, MatchesRegex("tilehost [0-9]+\\.[0-9]+\\.[0-9]+\n"));
}
