// The packaged demo against its development server (started by scripts/run-game, as `make run`
// does), watched and played by a script of the test's own (demo/LoginDriver.lua) added under
// "DOV": the login screen with its tutorial, the login button tapped through the tutorial's hole
// by scripted input, the login over the game-server protocol, the lobby listing the server's
// rooms, a room tapped. A second run on the same data never shows the tutorial again. A session
// the server ends brings the player back to the login screen, from which the login works again.
#include "AppFixture.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <fstream>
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
        // The login button's centre on the 1280x720 screen, tapped once the screen is up.
        WriteText(root() / "login.jsonl", R"({"frame": 10, "type": "click", "x": 640, "y": 500})"
                                          "\n");
    }

    // Adds the driver tests/app/demo/<name>.lua (Lua class "test.<name>", with its Steps.lua)
    // under "DOV"; plain scripts beside the packaged ones are read from Scripts/.
    void AddDriver(const std::string& name)
    {
        for (const std::string& module : {name, std::string("Steps")})
            WriteText(demo / ("Scripts/test/" + module + ".lua"),
                      ReadText(TILEHOST_SOURCE_DIR "/tests/app/demo/" + module + ".lua"));
        rapidjson::Document scene;
        scene.Parse(ReadText(demo / "Scenes/Main.json").c_str());
        ASSERT_FALSE(scene.HasParseError());
        auto& a = scene.GetAllocator();
        rapidjson::Document d(&a);
        d.Parse(R"({"name": "Driver", "components": [{"type": "LuaComponent", "fields": {}}]})");
        d["components"][0]["fields"].AddMember("luaScriptName", rapidjson::Value(("test." + name).c_str(), a),
                                               a);
        for (auto& object : scene["objects"].GetArray())
            if (std::string(object["name"].GetString()) == "DOV") object["children"].PushBack(d, a);
        rapidjson::StringBuffer out;
        rapidjson::Writer<rapidjson::StringBuffer> writer(out);
        scene.Accept(writer);
        WriteText(demo / "Scenes/Main.json", out.GetString());
    }

    // Three seconds in real time: the server's answers come in real time too.
    RunResult Play(std::vector<std::string> extra = {})
    {
        std::vector<std::string> args{TILEHOST_SOURCE_DIR "/scripts/run-game",
                                      kTilehost,
                                      demo.string(),
                                      "--fps",
                                      "60",
                                      "--frames",
                                      "180",
                                      "--runtime",
                                      (root() / "rt").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunProgram(args);
    }

    fs::path demo;
};

TEST_F(RunDemoLoginTest, LogsInThroughTheTutorialAndListsTheServersRooms)
{
    AddDriver("LoginDriver");
    const std::vector<std::string> tap{"--input", (root() / "login.jsonl").string()};
    const RunResult first = Play(tap);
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
    // Back in the lobby (as after a round) nothing is chosen until a tap: one choice in all.
    EXPECT_THAT(first.output, HasSubstr("driver: lobby again, join button hidden"));
    EXPECT_EQ(std::regex_search(first.output, std::regex(R"(chosen[\s\S]*chosen)")), false) << first.output;
    EXPECT_THAT(first.output, HasSubstr("driver: done"));
    EXPECT_THAT(ReadText(root() / "rt/persistent/prefs.txt"), HasSubstr("tutorial=done\n"));

    const RunResult second = Play(tap);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_THAT(second.output, HasSubstr("driver: login screen, tutorial not shown"));
    EXPECT_THAT(second.output, Not(HasSubstr("tutorial shown")));
    EXPECT_THAT(second.output, HasSubstr("driver: done"));
}

TEST_F(RunDemoLoginTest, ASessionLostInTheLobbyEndsOnTheLoginScreenAndLogsInAgain)
{
    AddDriver("KickDriver");
    // A route of the test's own on the packaged server: the asking session is kicked.
    std::ofstream(demo / "server/main.lua", std::ios::app) << R"(
Host.DevServer.On("test.kickMe", function(session)
    Host.DevServer.After(0.05, function() Host.DevServer.Kick(session) end)
    return {code = 200}
end)
)";
    const RunResult run = Play();
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("driver: in the lobby, session up"));
    EXPECT_THAT(run.output, HasSubstr("disconnected from the game server (error 4)"));
    EXPECT_THAT(run.output, HasSubstr("driver: back on the login screen: disconnected from the game server"));
    EXPECT_THAT(run.output, HasSubstr("driver: in the lobby again, session up"));
    EXPECT_THAT(run.output, HasSubstr("driver: done"));
}

} // namespace
} // namespace tilehost::app::testing
