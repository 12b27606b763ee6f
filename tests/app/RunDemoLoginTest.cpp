// The packaged demo against its development server (started by scripts/run-game, as `make run`
// does), watched and played by a script of the test's own (demo/LoginDriver.lua) added under
// "DOV": the login screen with its tutorial, the login button tapped through the tutorial's hole
// by scripted input, the login over the game-server protocol, the lobby listing the server's
// rooms, a room tapped. A second run on the same data never shows the tutorial again.
#include "AppFixture.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <regex>

namespace tilehost::app::testing {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::WriteText;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string kTilehost = TILEHOST_BINARY_DIR "/src/app/tilehost";

class RunDemoLoginTest : public test::AppTest {
  protected:
    void SetUp() override
    {
        demo = root() / "demo";
        ASSERT_EQ(std::system((TILEHOST_SOURCE_DIR "/scripts/package-game " + kTilehost +
                               " " TILEHOST_SOURCE_DIR "/games/demo " + demo.string() + " >/dev/null 2>&1")
                                  .c_str()),
                  0);
        // Plain scripts beside the packaged ones are read from Scripts/.
        WriteText(demo / "Scripts/test/LoginDriver.lua",
                  ReadText(TILEHOST_SOURCE_DIR "/tests/app/demo/LoginDriver.lua"));
        AddDriverToTheScene();
        // The login button's centre on the 1280x720 screen, tapped once the screen is up.
        WriteText(root() / "login.jsonl", R"({"frame": 10, "type": "click", "x": 640, "y": 500})"
                                          "\n");
    }

    void AddDriverToTheScene()
    {
        rapidjson::Document scene;
        scene.Parse(ReadText(demo / "Scenes/Main.json").c_str());
        ASSERT_FALSE(scene.HasParseError());
        auto& a = scene.GetAllocator();
        rapidjson::Document d(&a);
        d.Parse(R"({"name": "Driver", "components": [{"type": "LuaComponent",
                    "fields": {"luaScriptName": "test.LoginDriver"}}]})");
        for (auto& object : scene["objects"].GetArray())
            if (std::string(object["name"].GetString()) == "DOV") object["children"].PushBack(d, a);
        rapidjson::StringBuffer out;
        rapidjson::Writer<rapidjson::StringBuffer> writer(out);
        scene.Accept(writer);
        WriteText(demo / "Scenes/Main.json", out.GetString());
    }

    // Three seconds in real time: the server's answers come in real time too.
    RunResult Play()
    {
        return RunProgram({TILEHOST_SOURCE_DIR "/scripts/run-game", kTilehost, demo.string(), "--fps", "60",
                           "--frames", "180", "--runtime", (root() / "rt").string(), "--input",
                           (root() / "login.jsonl").string()});
    }

    fs::path demo;
};

TEST_F(RunDemoLoginTest, LogsInThroughTheTutorialAndListsTheServersRooms)
{
    const RunResult first = Play();
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_THAT(first.output, HasSubstr("driver: login screen, tutorial shown"));
    EXPECT_THAT(first.output, HasSubstr("[Guide]a touch reached the highlighted button"));
    EXPECT_THAT(first.output, HasSubstr("[devserver] demo player logged in on session 1"));
    std::smatch lobby;
    ASSERT_TRUE(std::regex_search(
        first.output, lobby,
        std::regex(R"(driver: lobby of demo player: (\d+) rooms listed, (\d+) in the list)")))
        << first.output;
    EXPECT_GT(std::stoi(lobby[1]), 4);
    EXPECT_EQ(lobby[1], lobby[2]);
    EXPECT_THAT(first.output, HasSubstr("driver: join button hidden"));
    // The third item of the list is the third room: tapped, it is selected and Join shows.
    EXPECT_THAT(first.output,
                ::testing::ContainsRegex("driver: tapped \"[^\"]+\": selected 2, join button shown"));
    EXPECT_THAT(first.output, HasSubstr("driver: done"));
    EXPECT_THAT(ReadText(root() / "rt/persistent/prefs.txt"), HasSubstr("tutorial=done\n"));

    const RunResult second = Play();
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_THAT(second.output, HasSubstr("driver: login screen, tutorial not shown"));
    EXPECT_THAT(second.output, Not(HasSubstr("tutorial shown")));
    EXPECT_THAT(second.output, HasSubstr("driver: done"));
}

} // namespace
} // namespace tilehost::app::testing
