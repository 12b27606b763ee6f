// The demo's screen framework (games/demo/Scripts/game/App.lua and what it needs) in a game of
// the test's own: screens are templates shown under "Overlay" one at a time, each opened once
// with its arguments after its Start, the one before gone from the paths at once and destroyed
// by the end of the frame, even when a screen moves on from its own Open.
#include "AppFixture.h"

using namespace tilehost;
using ::testing::HasSubstr;

namespace {

// A screen that reports its life and what App tells it; "A" moves on to "B" from its Open.
std::string ScreenScript(const std::string& name)
{
    return R"(
local App = require("game.App")
local Log = Host.KSV.Log
local S = class("game.screens.)" +
           name + R"(")
local opened = 0
function S:Start() Log.Info(")" +
           name + R"( start, App.args " .. App.args.tag, "Test") end
function S:Open(args)
    opened = opened + 1
    Log.Info(")" +
           name + R"( open " .. args.tag .. " #" .. opened .. ", current " .. App.Current(), "Test")
    if ")" +
           name + R"(" == "A" then
        App.Show("B", {tag = "two"})
        local find = Host.Engine.GameObject.Find
        Log.Info("after Show: A " .. tostring(find("Overlay/A") ~= nil) .. ", B " ..
                 tostring(find("Overlay/B") ~= nil) .. ", screen " .. App.Screen().name, "Test")
    end
end
function S:OnDestroy() Log.Info(")" +
           name + R"( destroyed", "Test") end
return S
)";
}

const char* kScreenTemplate = R"({"object": {"name": "Screen",
  "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [{"type": "LuaComponent", "fields": {"luaScriptName": "game.screens.%s"}}]}})";

class DemoAppTest : public test::AppTest {
  protected:
    void SetUp() override
    {
        MakeGame(R"(
local App = require("game.App")
local Game = class("game.Game")
App.firstScreen, App.background = nil, nil
function Game:Start() App.Show("A", {tag = "one"}) end
return Game
)");
        Write("Scenes/Main.json", R"({"objects": [
  {"name": "DOV", "dontDestroyOnLoad": true, "components": [{"type": "main"}],
   "children": [{"name": "Game", "components": [{"type": "LuaComponent", "fields": {"luaScriptName": "game.Game"}}]},
                {"name": "App", "components": [{"type": "LuaComponent", "fields": {"luaScriptName": "game.App"}}]}]},
  {"name": "Overlay", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                        "sizeDelta": [1280, 720]},
   "components": [{"type": "UI.Canvas"}, {"type": "UI.GraphicRaycaster"}]}
]})");
        for (const char* module : {"App", "Footer", "Sound", "net/Client", "net/Session"})
            Write(std::string("Scripts/game/") + module + ".lua",
                  test::ReadText(std::string(TILEHOST_SOURCE_DIR "/games/demo/Scripts/game/") + module +
                                 ".lua"));
        for (const std::string name : {"A", "B"}) {
            Write("Scripts/game/screens/" + name + ".lua", ScreenScript(name));
            char text[512];
            std::snprintf(text, sizeof text, kScreenTemplate, name.c_str());
            Write("Resources/UI/" + name + "Screen.json", text);
        }
    }
};

} // namespace

TEST_F(DemoAppTest, ScreensAreShownOneAtATimeAndOpenedOnceAfterTheirStart)
{
    const auto run = RunGame(6);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> expected{
        "[Test]A start, App.args one",
        "[Test]A open one #1, current A",
        "[Test]after Show: A false, B true, screen B",
        "[Test]A destroyed",
        "[Test]B start, App.args two",
        "[Test]B open two #1, current B",
    };
    std::size_t at = 0;
    for (const auto& line : expected) {
        const auto found = run.output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << run.output;
        at = found + line.size();
    }
    EXPECT_EQ(run.output.find("open", at), std::string::npos) << "a screen opened twice\n" << run.output;
    EXPECT_THAT(run.output, HasSubstr("script errors: 0")) << run.output;
}
