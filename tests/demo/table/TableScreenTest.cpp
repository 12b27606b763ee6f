// The demo's table screen run from its own scripts and templates: the server's pushes are fed to
// the screen through a stand-in network client, the player's taps and swipes are scripted
// touches, and the hand's animation clips play on the virtual clock.
#include "host/HostFixture.h"

#include "engine/render/Bitmap.h"
#include "engine/ui/canvas/Screen.h"
#include "engine/ui/input/Input.h"

using namespace tilehost;
using engine::InputEventType;

namespace {
namespace fs = std::filesystem;
const fs::path kDemo = TILEHOST_SOURCE_DIR "/games/demo";
constexpr double kFrame = 1.0 / 60;

// The dealt hand (unsorted, as the server sends it) and the same sorted.
constexpr const char* kDeal = "{33, 11, 47, 12, 25, 13, 41, 25, 19, 31, 22, 45, 12}";

class TableScreen : public test::HostFixture {
  protected:
    TableScreen()
    {
        host::ResManager::s_sourceFolder = kDemo / "Scripts";
        const fs::path ui = engine->GetResources()->Root() / "UI";
        fs::create_directories(ui);
        for (const char* name : {"TableScreen.json", "HandDraw.json", "HandDiscard.json", "TileFlash.json"})
            fs::copy_file(kDemo / "Bundles" / "UI" / name, ui / name);
        // Art for two tiles only (the demo's is drawn when it is packaged): the others show their faces.
        engine::WritePng(ui / "tiles.png", engine::Bitmap(128, 88, {200, 30, 30, 255}));
        std::ofstream(ui / "tiles.json") << R"({"sprites": [{"name": "11", "rect": [0, 0, 64, 88]},
                                                            {"name": "back", "rect": [64, 0, 64, 88]}]})";
        // The framework's modules the screen uses, as stand-ins that record what they are asked.
        Env().Run(R"(
            sent, sounds, shown, handlers = {}, {}, {}, {}
            package.loaded["game.net.Client"] = {
                Request = function(route, msg, reply) sent[#sent + 1] = {route = route, msg = msg, reply = reply} end,
                Notify = function() end,
                On = function(route, fn) handlers[route] = fn return route end,
                Off = function(route) handlers[route] = nil end,
            }
            package.loaded["game.Sound"] = {
                Music = function(name) sounds[#sounds + 1] = "music " .. name end,
                Tile = function() sounds[#sounds + 1] = "tile" end,
                Click = function() sounds[#sounds + 1] = "click" end,
            }
            package.loaded["game.App"] = {Show = function(name) shown[#shown + 1] = name end}
            function push(route, body) handlers[route](body) end
            local GameObject = Host.Engine.GameObject
            -- The names of the active children of the object at path, in order.
            function active(path)
                local names, t = {}, GameObject.Find(path).transform
                for i = 0, t.childCount - 1 do
                    local child = t:GetChild(i).gameObject
                    if child.activeSelf then names[#names + 1] = child.name end
                end
                return table.concat(names, " ")
            end
            function count(path) local n = 0 for _ in active(path):gmatch("%S+") do n = n + 1 end return n end
            function shows(path) return GameObject.Find(path) ~= nil end
            function text(path) return GameObject.Find(path):GetComponent("UI.Text").text end
            function sprite(path)
                local s = GameObject.Find(path):GetComponent("UI.Image").sprite
                return s and s.name or ""
            end
            function y(path) return GameObject.Find(path).transform.localPosition.y end
            -- What was asked of the server since the last call: "route key=value".
            function requests()
                local lines = {}
                for _, r in ipairs(sent) do
                    local key, value = next(r.msg)
                    lines[#lines + 1] = r.route .. (key and (" " .. key .. "=" .. tostring(value)) or "")
                end
                return table.concat(lines, "; ")
            end
            function codes()
                local hand = GameObject.Find("Overlay/Table/Hand"):GetComponent("LuaHandComponent").luaScriptObj
                return table.concat(hand:Codes(), " ")
            end
            function heard() local s = table.concat(sounds, " ") sounds = {} return s end
            local overlay = GameObject("Overlay")
            overlay:AddComponent("UI.Canvas")
            overlay:AddComponent("UI.GraphicRaycaster")
            screen = Host.ResManager.GetInstance():LoadUI("UI/TableScreen", overlay.transform)
        )",
                  "=test");
    }

    ~TableScreen() override { host::ResManager::s_sourceFolder.clear(); }

    // Errors of script callbacks are caught and logged by the engine: none may have happened.
    void TearDown() override
    {
        for (const auto& e : log)
            if (e.type == engine::LogType::Error || e.type == engine::LogType::Exception)
                ADD_FAILURE() << e.message << "\n" << e.stackTrace;
    }

    template <class T> T Lua(const std::string& expression)
    {
        return Env().Evaluate<T>("return " + expression);
    }
    std::string Str(const std::string& expression) { return Lua<std::string>(expression); }
    void Run(const std::string& code) { Env().Run(code, "=test"); }
    void Frames(int n) { Step(n, kFrame); }

    // Deals the round and lets the screen start.
    void Deal()
    {
        Run(std::string("push('onRoundStart', {room = 1, dealer = 0, seat = 0, wall = 83, hand = ") + kDeal +
            ", players = {'demo player', 'Bot South', 'Bot West', 'Bot North'}})");
        Frames(2);
    }

    // Queues one input event at `at` (overlay pixels from the lower-left) and runs a frame.
    void Input(InputEventType type, engine::Vector2 at)
    {
        engine::InputEvent event;
        event.type = type;
        event.x = at.x;
        event.y = static_cast<float>(engine::Screen::Height()) - at.y;
        engine::Input::Queue(event);
        Frames(1);
    }
    // A touch of finger 0 along `path`, a frame each point.
    void Touch(std::vector<engine::Vector2> path)
    {
        for (std::size_t i = 0; i < path.size(); ++i)
            Input(i == 0                 ? InputEventType::TouchBegan
                  : i + 1 == path.size() ? InputEventType::TouchEnded
                                         : InputEventType::TouchMoved,
                  path[i]);
    }
    // The centre of the hand's tile `index` (1-based) when `count` tiles stand apart from the drawn.
    static engine::Vector2 HandTile(int index) { return {160.0f + (index - 1) * 66 + 32, 16 + 44}; }

    void Click(engine::Vector2 at)
    {
        Input(InputEventType::MouseDown, at);
        Input(InputEventType::MouseUp, at);
    }
};
} // namespace

TEST_F(TableScreen, PushesBeforeTheStartWaitAndTheDealShowsTheSortedHand)
{
    Deal(); // pushed before the screen's first frame
    EXPECT_EQ(Str("active('Overlay/Table/Hand')"),
              "Tile1 Tile2 Tile3 Tile4 Tile5 Tile6 Tile7 Tile8 Tile9 Tile10 Tile11 Tile12 Tile13");
    EXPECT_EQ(Str("codes()"), "11 12 12 13 19 22 25 25 31 33 41 45 47");
    EXPECT_EQ(Lua<int>("count('Overlay/Table/Seat2')"), 13);
    // Tiles with art show their sprite, the others their face written on them.
    EXPECT_EQ(Str("sprite('Overlay/Table/Hand/Tile1') .. '|' .. text('Overlay/Table/Hand/Tile1/Label')"),
              "11|");
    EXPECT_EQ(Str("sprite('Overlay/Table/Seat2/Tile1')"), "back");
    EXPECT_EQ(Str("sprite('Overlay/Table/Hand/Tile2') .. '|' .. text('Overlay/Table/Hand/Tile2/Label')"),
              "|\xE4\xBA\x8C\xE8\x90\xAC");
    EXPECT_EQ(Str("text('Overlay/Table/Wall')"), "Wall 83");
    EXPECT_EQ(Str("text('Overlay/Table/Info/Seat2')"), "West\nBot West\n0");
    EXPECT_EQ(Str("heard()"), "music table");
    EXPECT_FALSE(Lua<bool>("shows('Overlay/Table/YourTurn') or shows('Overlay/Table/Prompt')"));
}

TEST_F(TableScreen, TheDrawnTileDropsInAndTheHandIsResortedWhenTheDiscardedCardReachesItsPlace)
{
    Deal();
    Run("heard()");
    Touch({HandTile(3), HandTile(3)}); // not the player's turn: nothing is sent
    EXPECT_EQ(Str("requests()"), "");

    Run("push('onDraw', {seat = 0, tile = 24, wall = 82, canWin = false})");
    Frames(1);
    EXPECT_EQ(Str("active('Overlay/Table/Hand'):match('%S+$')"), "Drawn");
    EXPECT_TRUE(Lua<bool>("shows('Overlay/Table/YourTurn')"));
    const float start = Lua<float>("y('Overlay/Table/Hand/Drawn')");
    EXPECT_GT(start, 60); // the draw clip drops the tile from above
    Frames(20);
    EXPECT_FLOAT_EQ(Lua<float>("y('Overlay/Table/Hand/Drawn')"), 0);
    EXPECT_EQ(Str("heard()"), "tile"); // OnPutHitTable as it lands
    EXPECT_EQ(Str("text('Overlay/Table/Wall')"), "Wall 82");

    // A tap on the third tile (12) asks the server once, however often the player taps.
    Touch({HandTile(3), HandTile(3)});
    Touch({HandTile(4), HandTile(4)});
    EXPECT_EQ(Str("requests()"), "table.tableHandler.discard tile=12");

    // The discard leaves the hand at once; the drawn tile joins it only when the discard clip's
    // OnCardToFinalPos reaches the hand.
    Run("push('onDiscard', {seat = 0, tile = 12})");
    Frames(2);
    EXPECT_EQ(Str("active('Overlay/Table/Hand')"),
              "Tile1 Tile2 Tile3 Tile4 Tile5 Tile6 Tile7 Tile8 Tile9 Tile10 Tile11 Tile12 Drawn");
    EXPECT_FALSE(Lua<bool>("shows('Overlay/Table/YourTurn')"));
    EXPECT_EQ(Str("active('Overlay/Table/Discards/Seat0')"), "Tile1");
    EXPECT_EQ(Str("text('Overlay/Table/Discards/Seat0/Tile1/Label')"),
              "\xE4\xBA\x8C\xE8\x90\xAC"); // no art: the face
    Frames(20);
    EXPECT_EQ(Str("active('Overlay/Table/Hand')"),
              "Tile1 Tile2 Tile3 Tile4 Tile5 Tile6 Tile7 Tile8 Tile9 Tile10 Tile11 Tile12 Tile13");
    EXPECT_EQ(Str("codes()"), "11 12 13 19 22 24 25 25 31 33 41 45 47");
    EXPECT_EQ(Str("heard()"), "tile");
    EXPECT_FALSE(Logged("no component of the object has that method"));
}

TEST_F(TableScreen, ADrawBeforeTheDiscardClipEndsSettlesTheHandFirst)
{
    Deal();
    Run("push('onDraw', {seat = 0, tile = 24, wall = 82, canWin = false})");
    Frames(20);
    Run("push('onDiscard', {seat = 0, tile = 11})");
    Frames(4); // the drawn tile tilts as it flies
    const char* tilt = "Host.Engine.GameObject.Find('Overlay/Table/Hand/Drawn').transform.localEulerAngles.z";
    EXPECT_GT(Lua<float>(tilt), 350);
    EXPECT_LT(Lua<float>(tilt), 359.5f);
    Run("push('onDraw', {seat = 0, tile = 26, wall = 78})");
    Frames(1);
    EXPECT_EQ(Str("codes()"), "12 12 13 19 22 24 25 25 31 33 41 45 47 26");
    // The flight cut short leaves no tile of the hand tilted.
    EXPECT_EQ(
        Str("(function() local t, out = Host.Engine.GameObject.Find('Overlay/Table/Hand').transform, '' "
            "for i = 0, t.childCount - 1 do local z = t:GetChild(i).localEulerAngles.z "
            "if z ~= 0 then out = out .. t:GetChild(i).name .. '=' .. z .. ' ' end end return out end)()"),
        "");
    EXPECT_EQ(Str("active('Overlay/Table/Hand'):match('%S+$')"), "Drawn");
    Frames(20); // the draw clip's OnCardToFinalPos finds nothing left to sort
    EXPECT_EQ(Str("codes()"), "12 12 13 19 22 24 25 25 31 33 41 45 47 26");
}

TEST_F(TableScreen, ASwipeUpPlaysATileAndOtherMovesDoNot)
{
    Deal();
    Run("push('onDraw', {seat = 0, tile = 24, wall = 82, canWin = false})");
    Frames(20);
    const engine::Vector2 at = HandTile(5); // 19
    struct Case {
        const char* what;
        std::vector<engine::Vector2> path;
        const char* sent;
    } cases[] = {
        {"sideways", {at, {at.x + 20, at.y}, {at.x + 40, at.y}, {at.x + 40, at.y}}, ""},
        {"up a little", {at, {at.x, at.y + 15}, {at.x, at.y + 25}, {at.x, at.y + 25}}, ""},
        {"started off the hand", {{at.x, at.y + 100}, {at.x, at.y + 150}, {at.x, at.y + 200}}, ""},
        {"a swipe up",
         {at, {at.x, at.y + 25}, {at.x, at.y + 50}, {at.x, at.y + 70}, {at.x, at.y + 70}},
         "table.tableHandler.discard tile=19"},
    };
    for (const Case& c : cases) {
        Touch(c.path);
        EXPECT_EQ(Str("requests()"), c.sent) << c.what;
    }
    // A refused discard gives the turn back: the next tap asks again.
    Run("sent[1].reply({code = 400, error = 'no such tile in hand'}); sent = {}");
    Touch({HandTile(14), HandTile(14)});
    EXPECT_EQ(Str("requests()"), "table.tableHandler.discard tile=24");
    EXPECT_TRUE(Logged("discard 19 refused: no such tile in hand"));
}

TEST_F(TableScreen, AClaimOfferShowsItsActionsAndAPongMovesTheTilesToAMeld)
{
    Deal();
    Run("push('onDraw', {seat = 3, tile = 0, wall = 82}); push('onDiscard', {seat = 3, tile = 25})");
    Frames(1);
    EXPECT_EQ(Lua<int>("count('Overlay/Table/Seat3')"), 13);
    EXPECT_EQ(Lua<int>("count('Overlay/Table/Discards/Seat3')"), 1);
    EXPECT_EQ(Str("heard()"), "music table tile"); // another seat's discard is laid with a click
    Run("push('onClaimOffer', {tile = 25, from = 3, actions = {'pong', 'pass'}})");
    Frames(1);
    EXPECT_EQ(Str("active('Overlay/Table/Prompt')"), "Tile Label Pong Pass");
    EXPECT_EQ(Str("text('Overlay/Table/Prompt/Label')"), "5 circles from North");
    Frames(12); // the tile on offer flashes
    EXPECT_LT(
        Lua<float>(
            "Host.Engine.GameObject.Find('Overlay/Table/Prompt/Tile'):GetComponent('UI.Image').color.b"),
        0.9f);
    Click({440 + 15 + 57, 230 + 8 + 23}); // Pong
    EXPECT_EQ(Str("requests()"), "table.tableHandler.claim action=pong");
    EXPECT_FALSE(Lua<bool>("shows('Overlay/Table/Prompt')"));

    Run("push('onPong', {seat = 0, tile = 25, from = 3})");
    Frames(1);
    EXPECT_EQ(Str("active('Overlay/Table/Hand')"),
              "Tile1 Tile2 Tile3 Tile4 Tile5 Tile6 Tile7 Tile8 Tile9 Tile10 Tile11");
    EXPECT_EQ(Lua<int>("count('Overlay/Table/Melds/Seat0')"), 3);
    EXPECT_EQ(Lua<int>("count('Overlay/Table/Discards/Seat3')"), 0);
    EXPECT_TRUE(Lua<bool>("shows('Overlay/Table/YourTurn')")); // a discard without drawing
    Run("sent = {}");
    Touch({HandTile(11), HandTile(11)});
    EXPECT_EQ(Str("requests()"), "table.tableHandler.discard tile=47");

    // A self-drawn winning tile offers Win and Pass while the player may still discard.
    Run("sent = {}; push('onDiscard', {seat = 0, tile = 47}); push('onDraw', {seat = 0, tile = 33, wall = "
        "80, "
        "canWin = true})");
    Frames(20);
    EXPECT_EQ(Str("active('Overlay/Table/Prompt')"), "Tile Label Win Pass");
    EXPECT_TRUE(Lua<bool>("shows('Overlay/Table/YourTurn')"));
    Click({440 + 270 + 57, 230 + 8 + 23}); // Pass
    EXPECT_EQ(Str("requests()"), "table.tableHandler.claim action=pass");
    EXPECT_TRUE(Lua<bool>("shows('Overlay/Table/YourTurn')"));
}

TEST_F(TableScreen, TheRoundEndShowsTheScoresAndContinueGoesBackToTheLobby)
{
    Deal();
    Run("push('onRoundEnd', {winner = 2, tile = 17, selfDrawn = false, scores = {0, 0, 8, -8}, "
        "totals = {0, 0, 8, -8}, hands = {{}, {11, 11}, {12, 13, 14, 17, 17}, {}}})");
    Frames(1);
    // The other seats' hands turn face up.
    EXPECT_EQ(Str("active('Overlay/Table/Seat1') .. '|' .. sprite('Overlay/Table/Seat1/Tile2')"),
              "Tile1 Tile2|11");
    EXPECT_EQ(Lua<int>("count('Overlay/Table/Seat2')"), 5);
    EXPECT_EQ(Lua<int>("count('Overlay/Table/Seat3')"), 0);
    EXPECT_TRUE(Lua<bool>("shows('Overlay/Table/RoundEnd/Continue')"));
    EXPECT_EQ(Str("text('Overlay/Table/RoundEnd/Title')"), "West (Bot West) wins with");
    EXPECT_EQ(Str("sprite('Overlay/Table/RoundEnd/WinTile') .. '|' .. "
                  "text('Overlay/Table/RoundEnd/WinTile/Label') .. '|' .. "
                  "text('Overlay/Table/RoundEnd/WinName')"),
              "|\xE4\xB8\x83\xE8\x90\xAC|7 characters"); // no art for it here: its face written on it
    // The score table's columns, one text each, a heading and a row per seat.
    EXPECT_EQ(Str("text('Overlay/Table/RoundEnd/Scores/Name')"),
              "Player\ndemo player\nBot South\nBot West\nBot North");
    EXPECT_EQ(Str("text('Overlay/Table/RoundEnd/Scores/Change')"), "Round\n+0\n+0\n+8\n-8");
    EXPECT_EQ(Str("text('Overlay/Table/RoundEnd/Scores/Total')"), "Total\n0\n0\n8\n-8");
    EXPECT_EQ(Str("text('Overlay/Table/Info/Seat2')"), "West\nBot West\n8  (+8)");
    Click({340 + 200 + 100, 150 + 30 + 30});
    Click({340 + 200 + 100, 150 + 30 + 30}); // once is enough
    EXPECT_EQ(Str("requests()"), "table.tableHandler.leave");
    Run("sent[1].reply({code = 200})");
    EXPECT_EQ(Str("table.concat(shown, ' ')"), "Lobby");
}

TEST_F(TableScreen, ADrawnGameShowsNoWinningTile)
{
    Deal();
    Run("push('onRoundEnd', {winner = -1, tile = 0, selfDrawn = false, scores = {0, 0, 0, 0}, "
        "totals = {0, 0, 0, 0}, hands = {{}, {}, {}, {}}})");
    Frames(1);
    EXPECT_EQ(Str("text('Overlay/Table/RoundEnd/Title')"), "A drawn game: the wall is empty");
    EXPECT_FALSE(
        Lua<bool>("shows('Overlay/Table/RoundEnd/WinTile') or shows('Overlay/Table/RoundEnd/WinName')"));
    EXPECT_EQ(Str("text('Overlay/Table/RoundEnd/Scores/Change')"), "Round\n+0\n+0\n+0\n+0");
}
