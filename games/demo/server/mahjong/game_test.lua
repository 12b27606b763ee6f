-- A whole round as the demo's self-play plays it: the player always pongs and wins when offered,
-- otherwise discards the tile just drawn, and after a pong the tile with the highest code.
local game = require("mahjong.game")
local hand = require("mahjong.hand")
local tiles = require("mahjong.tiles")
local json = require("rapidjson")

local here = debug.getinfo(1, "S").source:match("^@(.*[/\\])") or "./"
local function config()
    local file = assert(io.open(here .. "../server.json"))
    local text = file:read("a")
    file:close()
    return json.decode(text)
end

-- Plays a round; pushes reach the player later, as over a network (a queue of timers).
local function selfPlay(seed)
    local run = {log = {}, delays = {}, turns = 0}
    local queue = {}
    local function after(seconds, fn)
        run.delays[seconds] = true
        queue[#queue + 1] = fn
    end
    local g
    local function must(ok, err) assert(ok, "the player's move was refused: " .. tostring(err)) end
    g = game.new{seed = seed, room = 1, player = "demo player", botDelay = 0.15, after = after,
                 log = function(text) run.log[#run.log + 1] = text end,
                 onEnd = function(result) run.result = result end,
                 push = function(route, msg)
                     after(0, function()
                         if route == "onDraw" and msg.seat == 0 then
                             run.turns = run.turns + 1
                             if msg.canWin then must(g:claim("win")) else must(g:discard(msg.tile)) end
                         elseif route == "onClaimOffer" then
                             local offered = {}
                             for _, action in ipairs(msg.actions) do offered[action] = true end
                             must(g:claim(offered.win and "win" or offered.pong and "pong" or "pass"))
                         elseif route == "onPong" and msg.seat == 0 then
                             run.turns = run.turns + 1
                             local mine = g.round:hand(0)
                             must(g:discard(mine[#mine]))
                         end
                     end)
                 end}
    g:start()
    while #queue > 0 and #run.log < 1000 do table.remove(queue, 1)() end
    return run
end

-- Replays a round log on its own and raises at the first move the rules do not allow.
local function replay(lines)
    local events = {}
    for i, line in ipairs(lines) do
        local body = assert(line:match("^round (.*)$"), "line " .. i .. " is no round line")
        events[i] = json.decode(body)
    end
    expect_eq(events[1].event, "start")
    local hands, dealt, wall = {}, {}, events[6].tiles
    for seat = 0, 3 do
        expect_eq({events[2 + seat].event, events[2 + seat].seat}, {"deal", seat})
        hands[seat] = events[2 + seat].tiles
        table.move(hands[seat], 1, 13, #dealt + 1, dealt)
    end
    table.move(wall, 1, #wall, #dealt + 1, dealt)
    expect_eq(tiles.sorted(dealt), tiles.set(), "the deal and the wall are the whole set")
    local nextDraw, toMove, last = 1, 0, nil -- toMove: who draws next, or who must discard
    local mustDiscard = false
    for i = 7, #events do
        local e = events[i]
        local where = "event " .. i .. " (" .. lines[i] .. ")"
        if e.event == "draw" then
            assert(not mustDiscard and e.seat == toMove, where .. ": out of turn")
            assert(e.tile == wall[nextDraw], where .. ": not the next tile of the wall")
            nextDraw = nextDraw + 1
            table.insert(hands[e.seat], e.tile)
            mustDiscard = true
        elseif e.event == "discard" then
            assert(mustDiscard and e.seat == toMove, where .. ": out of turn")
            assert(hand.remove(hands[e.seat], e.tile), where .. ": not in the hand")
            mustDiscard, toMove = false, (e.seat + 1) % 4
        elseif e.event == "pong" then
            assert(last.event == "discard" and last.tile == e.tile and last.seat == e.from, where .. ": nothing to pong")
            assert(e.seat ~= e.from and hand.remove(hands[e.seat], e.tile, 2), where .. ": no pair")
            mustDiscard, toMove = true, e.seat
        elseif e.event == "win" then
            if e.selfDrawn then
                assert(last.event == "draw" and last.seat == e.seat, where .. ": no draw to win with")
                assert(hand.isWin(hands[e.seat]), where .. ": no winning hand")
            else
                assert(last.event == "discard" and last.tile == e.tile and last.seat == e.from, where .. ": no discard")
                assert(hand.winsWith(hands[e.seat], e.tile), where .. ": no winning hand")
            end
        elseif e.event == "end" then
            assert(i == #events, where .. ": the end is the last line")
            local sum = 0
            for _, score in ipairs(e.scores) do sum = sum + score end
            expect_eq(sum, 0, "scores sum to 0")
            if e.winner >= 0 then
                expect_eq(last.event, "win")
                expect_true(e.scores[e.winner + 1] > 0, "the winner gains")
            else
                expect_eq(nextDraw, #wall + 1, "a drawn game empties the wall")
            end
        else
            error(where .. ": unknown event")
        end
        last = e
    end
    return events[#events]
end

test("server.json's seed: the self-play round ends with a win within 12 turns", function()
    local seed = config().seed
    local run = selfPlay(seed)
    expect_true(run.result ~= nil, "the round ends")
    local last = replay(run.log)
    expect_eq(last.event, "end")
    expect_true(last.winner >= 0, "someone wins")
    expect_true(run.turns <= 12, "the player's turns: " .. run.turns)
    expect_eq(run.log[1], 'round {"event":"start","room":1,"seed":' .. seed ..
                          ',"players":["demo player","Bot South","Bot West","Bot North"],"dealer":0}')
    expect_true(run.delays[0.15], "bots wait botDelay")
end)

test("rounds from other seeds are legal to the end as well", function()
    for seed = 1, 30 do
        local run = selfPlay(seed)
        expect_true(run.result ~= nil, "seed " .. seed .. " ends")
        replay(run.log)
    end
end)

test("the player's bad moves are refused while the bots play", function()
    local queue = {}
    local pushes = {}
    local g = game.new{seed = 1, room = 5, player = "p", after = function(_, fn) queue[#queue + 1] = fn end,
                       log = function() end, push = function(route, msg) pushes[#pushes + 1] = {route, msg} end}
    g:start()
    expect_eq(pushes[1][1], "onRoundStart")
    expect_eq(pushes[1][2].players, {"p", "Bot South", "Bot West", "Bot North"})
    expect_eq(pushes[2][1], "onDraw", "the dealer draws at once")
    local drawn = pushes[2][2].tile
    expect_eq({g:discard(99)}, {nil, "no such tile in hand"})
    expect_true(g:discard(drawn))
    expect_eq({g:discard(drawn)}, {nil, "not your turn"})
    expect_eq(#queue, 1, "the next seat's draw waits for its timer")
    g:stop()
    table.remove(queue, 1)()
    expect_eq(#queue, 0, "a stopped table makes no more moves")
end)
