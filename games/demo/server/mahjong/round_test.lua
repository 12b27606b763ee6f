local round = require("mahjong.round")
local tiles = require("mahjong.tiles")
local hand = require("mahjong.hand")

local PLAYERS = {"demo player", "Bot South", "Bot West", "Bot North"}

-- A wall dealing the given hands (seats 0-3, 13 tiles each; fewer are filled up) and then the
-- given draws; the other tiles follow in order.
local function stacked(hands, draws)
    local left = tiles.counts(tiles.set())
    local function take(code)
        assert((left[code] or 0) > 0, "no more " .. tiles.name(code))
        left[code] = left[code] - 1
        return code
    end
    local dealt, wall = {}, {}
    for seat = 1, 4 do
        dealt[seat] = {}
        for _, code in ipairs(hands[seat] or {}) do dealt[seat][#dealt[seat] + 1] = take(code) end
    end
    for _, code in ipairs(draws or {}) do take(code) end
    local rest = {}
    for _, code in ipairs(tiles.kinds()) do
        for _ = 1, left[code] do rest[#rest + 1] = code end
    end
    -- Filling tiles come from the far end so that they make no pairs with the next draws.
    for seat = 1, 4 do
        while #dealt[seat] < 13 do dealt[seat][#dealt[seat] + 1] = table.remove(rest) end
        table.move(dealt[seat], 1, 13, #wall + 1, wall)
    end
    table.move(draws or {}, 1, #(draws or {}), #wall + 1, wall)
    table.move(rest, 1, #rest, #wall + 1, wall)
    return wall
end

-- A round on that wall that keeps its log lines and pushes.
local function started(hands, draws, totals)
    local out = {log = {}, pushes = {}}
    local r = round.new{wall = stacked(hands, draws), seed = 7, room = 1, players = PLAYERS, totals = totals,
                        log = function(text) out.log[#out.log + 1] = text end,
                        push = function(seat, route, msg) out.pushes[#out.pushes + 1] = {seat = seat, route = route, msg = msg} end}
    r:start()
    return r, out
end

local function pushed(out, route)
    local found = {}
    for _, p in ipairs(out.pushes) do
        if p.route == route then found[#found + 1] = p end
    end
    return found
end

local WAITING = {11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 25} -- wins with 25
local CHAFF = {31, 33, 35, 37, 39, 41, 42, 43, 44, 45, 46, 47, 29}  -- nothing pairs or runs

test("the round log and the deal", function()
    local r, out = started({WAITING})
    expect_eq(out.log[1], 'round {"event":"start","room":1,"seed":7,"players":["demo player","Bot South",' ..
                          '"Bot West","Bot North"],"dealer":0}')
    expect_eq(out.log[2], 'round {"event":"deal","seat":0,"tiles":[11,12,13,14,15,16,17,18,19,21,22,23,25]}')
    expect_eq(#out.log, 6, "start, four deals, the wall")
    expect_true(out.log[6]:find('^round {"event":"wall","tiles":%[') ~= nil)
    expect_eq(r:wallLeft(), 136 - 52)
    local starts = pushed(out, "onRoundStart")
    expect_eq(#starts, 4)
    expect_eq(starts[2].msg.seat, 1)
    expect_eq(#starts[2].msg.hand, 13)
    expect_eq(starts[1].msg.wall, 84)
    expect_eq(r:pending(), {move = "draw", seat = 0})
end)

test("moves against the rules are refused and change nothing", function()
    local r, out = started({WAITING}, {47})
    local function refused(reason, ok, err)
        expect_eq(ok, nil, reason)
        expect_eq(err, reason)
    end
    refused("not your turn", r:discard(0, 11)) -- a draw is due first
    expect_true(r:draw())
    local before = {hand = r:hand(0), pending = r:pending(), log = #out.log, pushes = #out.pushes}
    refused("not your turn", r:discard(1, r:hand(1)[1]))
    refused("no such tile in hand", r:discard(0, 26))
    refused("no such tile in hand", r:discard(0, 99))
    refused("no such tile in hand", r:discard(0, "11"))
    refused("no claim offered", r:claim(0, "pong"))
    refused("not a winning hand", r:claim(0, "win"))
    refused("no claim offered", r:claim(0, "pass"))
    refused("no claim offered", r:claim(2, "pass"))
    refused("unknown action 'chow'", r:claim(0, "chow"))
    refused("no draw is due", r:draw())
    expect_eq({hand = r:hand(0), pending = r:pending(), log = #out.log, pushes = #out.pushes}, before)
end)

test("the drawn tile is shown to its seat only", function()
    local r, out = started({WAITING}, {47})
    r:draw()
    local draws = pushed(out, "onDraw")
    expect_eq(#draws, 4)
    expect_eq(draws[1].msg, {seat = 0, tile = 47, wall = 83, canWin = false})
    expect_eq(draws[2].msg, {seat = 0, tile = 0, wall = 83, canWin = false})
end)

test("an unclaimed discard passes the turn on", function()
    local r = started({CHAFF}, {11})
    r:draw()
    expect_true(r:discard(0, 11))
    expect_eq(r:pending(), {move = "draw", seat = 1})
end)

test("a pong: offered to the pair's seat, then it discards without drawing", function()
    local r, out = started({CHAFF, {47, 47}}, {31})
    r:draw()
    expect_true(r:discard(0, 47))
    expect_eq(r:pending(), {move = "claim", seats = {1}, tile = 47, from = 0})
    expect_eq(pushed(out, "onClaimOffer"),
              {{seat = 1, route = "onClaimOffer", msg = {tile = 47, from = 0, actions = {"pong", "pass"}}}})
    expect_eq(select(2, r:claim(0, "pong")), "no claim offered", "not to the discarder")
    expect_eq(select(2, r:claim(1, "win")), "not a winning hand")
    expect_true(r:claim(1, "pong"))
    expect_eq(select(2, r:claim(1, "pong")), "no claim offered", "answered once")
    expect_eq(out.log[#out.log], 'round {"event":"pong","seat":1,"tile":47,"from":0}')
    expect_eq(r:pungs(1), {47})
    expect_eq(#r:hand(1), 11)
    expect_eq(r:pending(), {move = "discard", seat = 1})
    expect_eq(select(2, r:draw()), "no draw is due")
    expect_false(r:canSelfWin(1), "no self-drawn win without a draw")
    expect_true(r:discard(1, r:hand(1)[1]))
end)

test("a win on a discard beats a pong; the discarder pays 8", function()
    local r, out = started({CHAFF, {25, 25}, WAITING}, {25}, {10, 0, 0, -10})
    r:draw()
    r:discard(0, 25)
    expect_eq(r:pending().seats, {1, 2})
    expect_eq(r:offered(2), {"win", "pass"})
    expect_true(r:claim(2, "win"))
    expect_eq(r:pending().move, "claim", "seat 1 has yet to answer")
    expect_true(r:claim(1, "pong"))
    local result = r:pending().result
    expect_eq({result.winner, result.from, result.selfDrawn}, {2, 0, false})
    expect_eq(result.scores, {-8, 0, 8, 0})
    expect_eq(result.totals, {2, 0, 8, -10})
    expect_eq(out.log[#out.log - 1], 'round {"event":"win","seat":2,"tile":25,"selfDrawn":false,"from":0}')
    expect_eq(out.log[#out.log], 'round {"event":"end","winner":2,"scores":[-8,0,8,0],"totals":[2,0,8,-10]}')
    local ends = pushed(out, "onRoundEnd")
    expect_eq(#ends, 4)
    expect_eq(ends[1].msg.hands[3], tiles.sorted({11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 25, 25}))
    expect_true(hand.isWin(ends[1].msg.hands[3]))
    expect_eq(select(2, r:discard(1, r:hand(1)[1])), "the round is over")
    expect_eq(select(2, r:claim(1, "pass")), "the round is over")
end)

test("a self-drawn win: each other seat pays 4", function()
    local r, out = started({WAITING}, {25})
    r:draw()
    expect_eq(pushed(out, "onDraw")[1].msg.canWin, true)
    expect_true(r:claim(0, "pass"), "declining the win keeps the turn")
    expect_eq(r:pending(), {move = "discard", seat = 0})
    expect_true(r:claim(0, "win"))
    local result = r:pending().result
    expect_eq({result.winner, result.selfDrawn, result.tile}, {0, true, 25})
    expect_eq(result.scores, {12, -4, -4, -4})
    expect_eq(out.log[#out.log - 1], 'round {"event":"win","seat":0,"tile":25,"selfDrawn":true,"from":0}')
end)

test("the game is drawn when the wall runs out", function()
    local r, out = started({})
    local last
    for _ = 1, 1000 do
        local pending = r:pending()
        if pending.move == "over" then break end
        if pending.move == "draw" then
            r:draw()
            local own = out.pushes[#out.pushes - 3 + pending.seat]
            expect_eq(own.seat, pending.seat)
            last = own.msg.tile
        elseif pending.move == "discard" then
            expect_true(r:discard(pending.seat, last))
        else
            expect_true(r:claim(pending.seats[1], "pass"))
        end
    end
    expect_eq(r:wallLeft(), 0)
    expect_eq(r:pending().result.winner, -1)
    expect_eq(out.log[#out.log], 'round {"event":"end","winner":-1,"scores":[0,0,0,0],"totals":[0,0,0,0]}')
end)
