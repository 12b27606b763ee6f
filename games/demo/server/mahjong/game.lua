-- A round at one player's table: the player's moves come in from outside, the other three seats
-- are bots that move after a pause. It reaches out only through the functions it is given:
--   push(route, msg)        a message for the player
--   log(text)               a line of the round log
--   after(seconds, fn)      runs fn later (a server timer; tests pass a queue)
--   onEnd(result)           optional, once the round is over
local round = require("mahjong.round")
local wall = require("mahjong.wall")
local bot = require("mahjong.bot")

local game = {}
local Game = {}
Game.__index = Game

game.BOT_NAMES = {"Bot South", "Bot West", "Bot North"}
game.PLAYER_SEAT = 0

-- options: seed, room, player (name), totals (optional), botDelay, push, log, after, onEnd.
function game.new(options)
    local self = setmetatable({}, Game)
    self.seat = game.PLAYER_SEAT
    self.botDelay = options.botDelay or 0
    self.after = options.after
    self.onEnd = options.onEnd
    self.players = {options.player, table.unpack(game.BOT_NAMES)}
    self.round = round.new{
        wall = wall.shuffle(options.seed), seed = options.seed, room = options.room, players = self.players,
        totals = options.totals, log = options.log,
        push = function(seat, route, msg)
            if seat == self.seat then options.push(route, msg) end
        end,
    }
    return self
end

local function must(ok, err)
    if not ok then error("a bot's move was refused: " .. tostring(err), 2) end
end

function Game:start()
    self.round:start()
    self:continue()
end

-- The player's moves: true, or nil and why not (nothing changed then).
function Game:discard(tile)
    return self:played(self.round:discard(self.seat, tile))
end

function Game:claim(action)
    return self:played(self.round:claim(self.seat, action))
end

function Game:played(ok, err)
    if ok then self:continue() end
    return ok, err
end

-- Leaving: nothing more happens at this table.
function Game:stop()
    self.stopped = true
end

function Game:isOver()
    return self.round:pending().move == "over"
end

-- Makes every move that is not the player's: bots answer offers at once, the player's draw is
-- immediate, a bot's draw and discard each wait botDelay.
function Game:continue()
    if self.stopped then return end
    local pending = self.round:pending()
    if pending.move == "over" then
        self.stopped = true
        if self.onEnd then self.onEnd(pending.result) end
        return
    end
    if pending.move == "claim" then
        for _, seat in ipairs(pending.seats) do
            if seat ~= self.seat then
                must(self.round:claim(seat, bot.claim(self.round:offered(seat))))
                return self:continue()
            end
        end
        return -- the player's answer is awaited
    end
    local seat = pending.seat
    if seat == self.seat then
        if pending.move == "draw" then
            must(self.round:draw())
            self:continue()
        end
        return
    end
    self.after(self.botDelay, function()
        if self.stopped then return end
        if pending.move == "draw" then
            must(self.round:draw())
        elseif self.round:canSelfWin(seat) then
            must(self.round:claim(seat, "win"))
        else
            must(self.round:discard(seat, bot.discard(self.round:hand(seat))))
        end
        self:continue()
    end)
end

return game
