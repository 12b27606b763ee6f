-- The wall: the 136 tiles shuffled from a seed. The generator is our own (Park-Miller, 31 bits),
-- so a seed gives the same wall on every machine and Lua build.
local tiles = require("mahjong.tiles")

local wall = {}

local MODULUS = 2147483647 -- 2^31 - 1

local Random = {}
Random.__index = Random

-- A generator; any integer seed (0 and multiples of the modulus are moved to 1).
function wall.random(seed)
    local state = math.tointeger(seed) % MODULUS
    if state == 0 then state = 1 end
    return setmetatable({state = state}, Random)
end

-- The next integer in [1, n].
function Random:next(n)
    self.state = self.state * 48271 % MODULUS
    return self.state % n + 1
end

-- The tiles in the order they are dealt and drawn.
function wall.shuffle(seed)
    if math.tointeger(seed) == nil then error("a wall's seed must be an integer, got " .. tostring(seed), 2) end
    local random = wall.random(seed)
    local order = tiles.set()
    for i = #order, 2, -1 do
        local j = random:next(i)
        order[i], order[j] = order[j], order[i]
    end
    return order
end

return wall
