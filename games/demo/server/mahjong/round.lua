-- One round at a table of four: a state machine fed moves. It deals from a wall, lets the seat
-- whose turn it is draw and discard, offers each discard to the seats that may pong or win with
-- it, and ends on a win or an empty wall. It calls out only through the functions it is given:
--   log(text)                  a line of the round log (record.lua)
--   push(seat, route, msg)     a message for one seat; each seat sees only what it may see
-- A move that breaks the rules returns nil and the reason, and changes nothing.
--
--   local r = round.new{wall = wall.shuffle(7), seed = 7, room = 1, players = {...}, log = ..., push = ...}
--   r:start()                      -- deals; then r:pending() says whose move it is
--   r:draw() / r:discard(seat, tile) / r:claim(seat, "pong" | "win" | "pass")
local tiles = require("mahjong.tiles")
local hand = require("mahjong.hand")
local record = require("mahjong.record")

local round = {}
local Round = {}
Round.__index = Round

round.SEATS = 4
round.HAND = 13
round.DISCARD_WIN = 8 -- the discarder pays the winner
round.SELF_DRAWN_WIN = 4 -- each other seat pays the winner

local function seats(first)
    local order = {}
    for i = 0, round.SEATS - 1 do order[#order + 1] = (first + i) % round.SEATS end
    return order
end

-- Seats are 0-3; lists sent out are Lua sequences.
local function perSeat(fn)
    local list = {}
    for seat = 0, round.SEATS - 1 do list[seat + 1] = fn(seat) end
    return list
end

function round.new(options)
    assert(#options.wall == #tiles.set(), "a round needs a full wall of " .. #tiles.set() .. " tiles")
    assert(#options.players == round.SEATS, "a round needs " .. round.SEATS .. " players")
    local self = setmetatable({}, Round)
    self.room, self.seed, self.players = options.room, options.seed, options.players
    self.dealer = options.dealer or 0
    self.totals = options.totals and table.move(options.totals, 1, round.SEATS, 1, {}) or perSeat(function() return 0 end)
    self.log = options.log or function() end
    self.push = options.push or function() end
    self.wall = table.move(options.wall, 1, #options.wall, 1, {})
    self.hands, self.melds, self.discards = {}, {}, {}
    for seat = 0, round.SEATS - 1 do self.hands[seat], self.melds[seat], self.discards[seat] = {}, {}, {} end
    self.state = "new"
    return self
end

-- The concealed tiles of a seat, sorted (a copy), and its claimed pungs (one code each).
function Round:hand(seat)
    return tiles.sorted(self.hands[seat])
end

function Round:pungs(seat)
    return table.move(self.melds[seat], 1, #self.melds[seat], 1, {})
end

function Round:wallLeft()
    return #self.wall
end

-- What the round waits for: {move = "draw" | "discard", seat = s}, {move = "claim", seats = {...},
-- tile = t, from = s} (the seats yet to answer, in turn order), or {move = "over", result = ...}.
function Round:pending()
    if self.state == "claim" then
        local waiting = {}
        for _, seat in ipairs(seats(self.offer.from)) do
            if self.offer.actions[seat] and not self.offer.answers[seat] then waiting[#waiting + 1] = seat end
        end
        return {move = "claim", seats = waiting, tile = self.offer.tile, from = self.offer.from}
    elseif self.state == "over" then
        return {move = "over", result = self.result}
    end
    return {move = self.state, seat = self.turn}
end

-- The actions a seat may answer the current offer with ({} when it has none).
function Round:offered(seat)
    return self.state == "claim" and self.offer.actions[seat] or {}
end

-- Whether the seat to discard may declare a self-drawn win now.
function Round:canSelfWin(seat)
    return self.state == "discard" and seat == self.turn and self.drawn ~= nil and hand.isWin(self.hands[seat])
end

function Round:start()
    assert(self.state == "new", "a round starts once")
    self.log(record.line("start", "room", self.room, "seed", self.seed, "players", self.players, "dealer", self.dealer))
    for _, seat in ipairs(seats(self.dealer)) do
        for i = 1, round.HAND do self.hands[seat][i] = table.remove(self.wall, 1) end
        table.sort(self.hands[seat])
    end
    for seat = 0, round.SEATS - 1 do self.log(record.line("deal", "seat", seat, "tiles", self.hands[seat])) end
    self.log(record.line("wall", "tiles", self.wall))
    for seat = 0, round.SEATS - 1 do
        self.push(seat, "onRoundStart", {room = self.room, dealer = self.dealer, seat = seat, players = self.players,
                                         hand = self:hand(seat), wall = #self.wall})
    end
    self.state, self.turn = "draw", self.dealer
end

function Round:draw()
    if self.state ~= "draw" then return nil, "no draw is due" end
    local seat, tile = self.turn, table.remove(self.wall, 1)
    table.insert(self.hands[seat], tile)
    self.drawn = tile
    self.state = "discard"
    self.log(record.line("draw", "seat", seat, "tile", tile))
    for other = 0, round.SEATS - 1 do
        local mine = other == seat
        self.push(other, "onDraw", {seat = seat, tile = mine and tile or 0, wall = #self.wall,
                                    canWin = mine and hand.isWin(self.hands[seat])})
    end
    return true
end

local function has(list, value)
    for _, item in ipairs(list) do if item == value then return true end end
    return false
end

function Round:discard(seat, tile)
    if self.state == "over" then return nil, "the round is over" end
    if self.state ~= "discard" or seat ~= self.turn then return nil, "not your turn" end
    if not tiles.isTile(tile) or not has(self.hands[seat], tile) then return nil, "no such tile in hand" end
    hand.remove(self.hands[seat], tile)
    table.insert(self.discards[seat], tile)
    self.drawn = nil
    self.log(record.line("discard", "seat", seat, "tile", tile))
    for other = 0, round.SEATS - 1 do self.push(other, "onDiscard", {seat = seat, tile = tile}) end

    local offer = {tile = tile, from = seat, actions = {}, answers = {}}
    local anyone = false
    for _, other in ipairs(seats(seat + 1)) do
        if other ~= seat then
            local actions = {}
            if hand.canPong(self.hands[other], tile) then actions[#actions + 1] = "pong" end
            if hand.winsWith(self.hands[other], tile) then actions[#actions + 1] = "win" end
            if #actions > 0 then
                actions[#actions + 1] = "pass"
                offer.actions[other], anyone = actions, true
            end
        end
    end
    if not anyone then return self:advance(seat) end
    self.state, self.offer = "claim", offer
    for _, other in ipairs(seats(seat + 1)) do
        if offer.actions[other] then
            self.push(other, "onClaimOffer", {tile = tile, from = seat, actions = offer.actions[other]})
        end
    end
    return true
end

local ACTIONS = {pong = true, win = true, pass = true}

function Round:claim(seat, action)
    if self.state == "over" then return nil, "the round is over" end
    if not ACTIONS[action] then return nil, "unknown action '" .. tostring(action) .. "'" end
    if self.state == "discard" and seat == self.turn then
        local canWin = self:canSelfWin(seat)
        if action == "win" then
            if not canWin then return nil, "not a winning hand" end
            return self:finish(seat, self.drawn, true, seat)
        end
        if action == "pass" and canWin then return true end -- the self-drawn win declined
        return nil, "no claim offered"
    end
    local actions = self:offered(seat)
    if #actions == 0 or self.offer.answers[seat] then return nil, "no claim offered" end
    if not has(actions, action) then
        return nil, action == "win" and "not a winning hand" or "cannot pong: a pair of the tile is needed"
    end
    self.offer.answers[seat] = action
    if #self:pending().seats == 0 then return self:resolve() end
    return true
end

-- Every seat offered has answered: a win beats a pong; among equals the seat next in turn.
function Round:resolve()
    local offer = self.offer
    self.offer = nil
    for _, wanted in ipairs({"win", "pong"}) do
        for _, seat in ipairs(seats(offer.from + 1)) do
            if offer.answers[seat] == wanted then
                if wanted == "win" then return self:finish(seat, offer.tile, false, offer.from) end
                return self:pong(seat, offer.tile, offer.from)
            end
        end
    end
    return self:advance(offer.from)
end

function Round:pong(seat, tile, from)
    hand.remove(self.hands[seat], tile, 2)
    table.remove(self.discards[from])
    table.insert(self.melds[seat], tile)
    self.state, self.turn, self.drawn = "discard", seat, nil
    self.log(record.line("pong", "seat", seat, "tile", tile, "from", from))
    for other = 0, round.SEATS - 1 do self.push(other, "onPong", {seat = seat, tile = tile, from = from}) end
    return true
end

-- After an unclaimed discard: the next seat draws, or the game is drawn when the wall is empty.
function Round:advance(from)
    self.state = "draw"
    self.turn = (from + 1) % round.SEATS
    if #self.wall == 0 then return self:finish(-1, 0, false, -1) end
    return true
end

function Round:finish(winner, tile, selfDrawn, from)
    local scores = perSeat(function() return 0 end)
    if winner >= 0 then
        if selfDrawn then -- the drawn tile is in the hand already
            for seat = 0, round.SEATS - 1 do
                if seat ~= winner then
                    scores[seat + 1] = -round.SELF_DRAWN_WIN
                    scores[winner + 1] = scores[winner + 1] + round.SELF_DRAWN_WIN
                end
            end
        else
            table.insert(self.hands[winner], tile)
            table.remove(self.discards[from])
            scores[from + 1], scores[winner + 1] = -round.DISCARD_WIN, round.DISCARD_WIN
        end
        self.log(record.line("win", "seat", winner, "tile", tile, "selfDrawn", selfDrawn, "from", from))
    end
    for seat = 0, round.SEATS - 1 do self.totals[seat + 1] = self.totals[seat + 1] + scores[seat + 1] end
    self.state, self.drawn = "over", nil
    self.result = {winner = winner, tile = tile, selfDrawn = selfDrawn, from = from, scores = scores,
                   totals = table.move(self.totals, 1, round.SEATS, 1, {})}
    self.log(record.line("end", "winner", winner, "scores", scores, "totals", self.result.totals))
    local hands = perSeat(function(seat)
        local all = self:hand(seat)
        for _, pung in ipairs(self.melds[seat]) do
            for _ = 1, 3 do all[#all + 1] = pung end
        end
        return all
    end)
    for seat = 0, round.SEATS - 1 do
        self.push(seat, "onRoundEnd", {winner = winner, tile = tile, selfDrawn = selfDrawn, hands = hands,
                                       scores = scores, totals = self.result.totals})
    end
    return true
end

return round
