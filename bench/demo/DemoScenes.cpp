// The screens the demo benchmarks measure, brought about by what the server would send.
#include "demo/DemoScreen.h"

#include "engine/core/Error.h"

namespace tilehost::bench {

namespace {

// Six go-rounds of the table after the deal: every seat draws and discards the tile it drew
// (the others' draws are backs: tile 0), then the player draws once more and is to discard.
const char* kRound = R"(
local players = {"demo player", "Bot South", "Bot West", "Bot North"}
local hand = {33, 11, 47, 12, 25, 13, 41, 25, 19, 31, 22, 45, 12}
local draws = {24, 36, 42, 17, 28, 39, 16, 21, 34, 44, 15, 27, 38, 43, 18, 23, 35, 46, 14, 29, 37, 26, 32, 11, 13}
local steps, wall, n = {}, 83, 0
local function draw(seat)
    n = n + 1
    wall = wall - 1
    local tile = draws[(n - 1) % #draws + 1]
    steps[#steps + 1] = {"onDraw", {seat = seat, tile = seat == 0 and tile or 0, wall = wall, canWin = false}}
    return tile
end
steps[1] = {"onRoundStart", {room = 1, dealer = 0, seat = 0, players = players, hand = hand, wall = wall}}
for _ = 1, 6 do
    for seat = 0, 3 do
        local tile = draw(seat)
        steps[#steps + 1] = {"onDiscard", {seat = seat, tile = tile}}
    end
end
draw(0)
BenchRound = steps
)";

// The active children of the object at a path.
const char* kCount = R"(
function BenchCount(path)
    local t, n = Host.Engine.GameObject.Find(path).transform, 0
    for i = 0, t.childCount - 1 do
        if t:GetChild(i).gameObject.activeSelf then n = n + 1 end
    end
    return n
end
)";

void Expect(DemoScreen& screen, const std::string& what, const std::string& condition)
{
    if (!screen.Lua<bool>(condition)) throw Error("the benchmark's screen is not as meant: " + what);
    if (screen.Errors() > 0) throw Error("the demo logged an error: " + screen.FirstError());
}

} // namespace

void ShowMidRoundTable(DemoScreen& screen)
{
    screen.Run(kCount);
    screen.Run(kRound);
    screen.Run("App.Show('Table', {code = 200, room = {id = 1, name = 'Plum Hall 1'}, seat = 0, players = "
               "{'demo player', 'Bot South', 'Bot West', 'Bot North'}})");
    screen.Frames(2);
    // One push at a time, each with the frames its clips take to play.
    const int steps = screen.Lua<int>("#BenchRound");
    for (int i = 1; i <= steps; ++i) {
        screen.Run("Net.Push(BenchRound[" + std::to_string(i) + "][1], BenchRound[" + std::to_string(i) +
                   "][2])");
        screen.Frames(20);
    }
    screen.Frames(60);
    Expect(screen, "14 tiles in hand", "BenchCount('Overlay/Table/Hand') == 14");
    Expect(screen, "the player to discard", "Host.Engine.GameObject.Find('Overlay/Table/YourTurn') ~= nil");
    for (int seat = 0; seat < 4; ++seat)
        Expect(screen, "six discards of seat " + std::to_string(seat),
               "BenchCount('Overlay/Table/Discards/Seat" + std::to_string(seat) + "') == 6");
    for (int seat = 1; seat < 4; ++seat)
        Expect(screen, "13 backs on seat " + std::to_string(seat),
               "BenchCount('Overlay/Table/Seat" + std::to_string(seat) + "') == 13");
}

void ShowLobby(DemoScreen& screen, int rooms)
{
    screen.Run(kCount);
    screen.Run(R"(
local halls = {"Plum", "Orchid", "Bamboo", "Chrysanthemum"}
Net.Answer("lobby.roomHandler.list", function()
    local rooms = {}
    for i = 1, )" +
               std::to_string(rooms) +
               R"( do
        rooms[i] = {id = i, name = halls[(i - 1) % 4 + 1] .. " Hall " .. i, players = i % 5, wind = (i - 1) % 4 + 1}
    end
    return {code = 200, rooms = rooms}
end)
App.Show("Lobby")
)");
    screen.Frames(30);
    Expect(screen, "the rooms listed", "#require('game.Model').rooms == " + std::to_string(rooms));
    Expect(screen, "room items showing", "BenchCount('Overlay/Lobby/Rooms/RoomList') > 4");
}

} // namespace tilehost::bench
