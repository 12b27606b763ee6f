// `tilehost run` on a game's source folder that must be packaged to run (an asset step, bundle
// sources): packaged first under the runtime folder, the package reused while nothing changed,
// the source folder never written; an asset step that fails says so. And the demo from source,
// with its development server started by the run, through its login; a server a run started
// stops with it, however the run ends.
#include "AppFixture.h"
#include "engine/render/Bitmap.h"

#include <csignal>
#include <fstream>
#include <map>
#include <thread>

namespace tilehost::app::testing {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using ::testing::HasSubstr;
using ::testing::Not;

// Every file of a folder with its bytes and time, to tell that nothing in it changed.
std::map<std::string, std::string> Listing(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[entry.path().lexically_relative(folder).string()] =
            entry.is_regular_file() ? std::to_string(entry.last_write_time().time_since_epoch().count()) +
                                          " " + ReadText(entry.path())
                                    : "folder";
    return files;
}

class RunFromSourceTest : public test::AppTest {
  protected:
    // A game whose one sprite is drawn by its asset step (in the colour of its helper module
    // art/colour.py) into Bundles/UI/dots.png, bundled with a template that shows it at 40,40.
    void MakeDotGame()
    {
        MakeGame(R"(local Game = class("game.Game")
function Game:Start()
    assert(Host.ResManager.GetInstance():LoadUI("UI/Dot", Host.Engine.GameObject.Find("Canvas").transform))
end
return Game
)");
        Write("Scenes/Main.json", R"({"objects": [
  {"name": "DOV", "dontDestroyOnLoad": true, "components": [{"type": "main"}],
   "children": [{"name": "Game", "components": [{"type": "LuaComponent", "fields": {"luaScriptName": "game.Game"}}]}]},
  {"name": "Canvas", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0]},
   "components": [{"type": "UI.Canvas"}]}
]})");
        Write("Bundles/bundles.json", R"({"bundles": [
  {"name": "UI/dots", "assets": [{"path": "UI/dots.png", "kind": "Sprite"}]},
  {"name": "UI/Dot", "assets": ["UI/Dot.json"], "dependencies": ["ui/dots"]}]})");
        Write("Bundles/UI/dots.json", R"({"sprites": [{"name": "dot", "rect": [0, 0, 4, 4]}]})");
        Write("Bundles/UI/Dot.json", R"({"object": {"name": "Dot",
  "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                    "anchoredPosition": [40, 40], "sizeDelta": [60, 30]},
  "components": [{"type": "UI.Image", "fields": {"sprite": {"asset": "UI/dots/dot", "kind": "Sprite"}}}]}})");
        Write("art/colour.py", "RGB = (0, 200, 0)\n");
        Write("assets.py", R"(import os, struct, sys, zlib
from art import colour

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

rows = b"".join(b"\0" + bytes(colour.RGB) * 4 for _ in range(4))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 8, 2, 0, 0, 0)) +
       chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
with open(os.path.join(sys.argv[1], "Bundles", "UI", "dots.png"), "wb") as out:
    out.write(png)
print("asset step: dots drawn")
)");
    }

    // Three frames of the game from source; the colour at the sprite's place in the last.
    engine::Color32 RunAndLook(RunResult& run)
    {
        const fs::path shot = root() / "shot.png";
        fs::remove(shot);
        run = RunGame(3, {"--screenshot", "3:" + shot.string()});
        return fs::exists(shot) ? engine::ReadPng(shot).At(45, 720 - 45) : engine::Color32{};
    }

    fs::path Package() const { return root() / "runtime/build/game"; }
};

TEST_F(RunFromSourceTest, ASourceFolderIsPackagedFirstAndThePackageReusedUntilASourceChanges)
{
    MakeDotGame();
    const auto before = Listing(game());
    RunResult run;
    EXPECT_EQ(RunAndLook(run), (engine::Color32{0, 200, 0, 255})) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output,
                HasSubstr("tilehost run: game is a source folder; packaging it into " + Package().string() +
                          " and running the package\nasset step: dots drawn"));
    EXPECT_EQ(Listing(game()), before); // nothing written into the source folder
    EXPECT_TRUE(fs::exists(Package() / "Resources/LuaScripts/game/Game.lua"));
    for (const char* left : {"assets.py", "art", "Bundles", "Scripts"})
        EXPECT_FALSE(fs::exists(Package() / left)) << left;

    EXPECT_EQ(RunAndLook(run), (engine::Color32{0, 200, 0, 255})) << run.output;
    EXPECT_THAT(run.output, HasSubstr("tilehost run: game is unchanged since it was packaged into " +
                                      Package().string() + "; running the package"));
    EXPECT_THAT(run.output, Not(HasSubstr("asset step")));

    Write("art/colour.py", "RGB = (200, 0, 0)\n");
    EXPECT_EQ(RunAndLook(run), (engine::Color32{200, 0, 0, 255})) << run.output;
    EXPECT_THAT(run.output, HasSubstr("packaging it into"));
}

TEST_F(RunFromSourceTest, AFailingAssetStepNamesItselfAndItsStatusAndKeepsTheEarlierPackage)
{
    MakeDotGame();
    ASSERT_EQ(Tilehost({"package", "game", "out"}).exitCode, 0);
    Write("assets.py", "import sys\nsys.exit(3)\n");
    const std::string error = "the asset step game/assets.py failed (exit status 3); nothing was packaged";
    for (const auto& [command, args] : std::map<std::string, std::vector<std::string>>{
             {"package", {"package", "game", "out"}}, {"run", {"run", "game", "--runtime", "runtime"}}}) {
        const RunResult run = Tilehost(args);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_THAT(run.output, HasSubstr("tilehost " + command + ": " + error)) << command;
    }
    EXPECT_TRUE(fs::exists(root() / "out/StreamingAssets/res/ui/dot"));
}

TEST_F(RunFromSourceTest, WatchingASourceFolderPackagesItAgainBeforeTheReload)
{
    MakeDotGame();
    // Version 1 writes version 2 over its own source at its third frame, and turns the dot red.
    const std::string self = (game() / "Scripts/game/Game.lua").string();
    const std::string colour = (game() / "art/colour.py").string();
    Write("Scripts/game/Game.lua", R"(local Game = class("game.Game")
function Game:Start() self.frames = 0 end
function Game:Update()
    self.frames = self.frames + 1
    if self.frames == 3 then
        local file = assert(io.open([[)" +
                                       self + R"(]], "w"))
        file:write([==[local Game = class("game.Game")
function Game:Start()
    Host.KSV.Log.Info("version 2 started", "Game")
    Host.ResManager.GetInstance():LoadUI("UI/Dot", Host.Engine.GameObject.Find("Canvas").transform)
end
return Game
]==])
        file:close()
        file = assert(io.open([[)" + colour +
                                       R"(]], "w"))
        file:write("RGB = (200, 0, 0)\n")
        file:close()
    end
end
return Game
)");
    const fs::path shot = root() / "shot.png";
    const RunResult run = RunGame(12, {"--watch", "--screenshot", "12:" + shot.string()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Packaged at the start, and again on the edit; the package's new script and art are used.
    EXPECT_THAT(run.output, HasSubstr("packaging it into"));
    EXPECT_THAT(run.output, HasSubstr("tilehost run: packaging game again into " + Package().string()));
    EXPECT_THAT(run.output, HasSubstr("watch: game/Scripts/game/Game.lua, game/art/colour.py changed; "
                                      "resetting the scripts"));
    EXPECT_THAT(run.output, HasSubstr("[Game]version 2 started"));
    EXPECT_EQ(engine::ReadPng(shot).At(45, 720 - 45), (engine::Color32{200, 0, 0, 255}));
}

TEST_F(RunFromSourceTest, TheDemoFromSourceLogsInToTheServerItsRunStarted)
{
    // The demo's own self-play through the login and the lobby's first screenshot, then a quit.
    std::string input;
    std::ifstream selfPlay(TILEHOST_SOURCE_DIR "/games/demo/Input/self-play.jsonl");
    for (std::string line; std::getline(selfPlay, line);) {
        input += line + "\n";
        if (line == R"({"screenshot": "lobby.png"})") break;
    }
    test::WriteText(root() / "login.jsonl", input + R"({"quit": true})"
                                                    "\n");
    const RunResult run =
        Tilehost({"run", TILEHOST_SOURCE_DIR "/games/demo", "--fps", "60", "--frames", "3000", "--runtime",
                  (root() / "rt").string(), "--input", (root() / "login.jsonl").string(), "--step-shots",
                  (root() / "shots").string()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("tilehost run: " TILEHOST_SOURCE_DIR "/games/demo is a source folder"));
    EXPECT_THAT(run.output, ::testing::ContainsRegex("tilehost run: development server .*/server on "
                                                     "127\\.0\\.0\\.1:[0-9]+"));
    EXPECT_THAT(run.output, HasSubstr("[devserver] demo player logged in"));
    EXPECT_TRUE(fs::exists(root() / "shots/lobby.png"));
    EXPECT_THAT(run.output, HasSubstr("--- development server log"));
}

TEST_F(RunFromSourceTest, TheServerARunStartedNeverOutlivesIt)
{
    // A new game greets its server once logged in; the run is then killed outright.
    ASSERT_EQ(Tilehost({"new", "mygame"}).exitCode, 0);
    const RunResult run =
        RunProgram({TILEHOST_BINARY_DIR "/src/app/tilehost", "run", "mygame", "--runtime", "rt"},
                   "[Server]game.hello", SIGKILL, std::chrono::seconds(60), root().string());
    EXPECT_THAT(run.output, HasSubstr("tilehost run: development server mygame/server on 127.0.0.1:"));
    EXPECT_THAT(run.output, HasSubstr("\"greeting\":\"welcome, player\""));
    // Its input closed with the run, the server stops by itself.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ReadText(root() / "rt/server.log").find("stopped") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string log = ReadText(root() / "rt/server.log");
    EXPECT_THAT(log, HasSubstr("hello from player on session 1"));
    EXPECT_THAT(log, ::testing::EndsWith("stopped\n"));
}

} // namespace
} // namespace tilehost::app::testing
