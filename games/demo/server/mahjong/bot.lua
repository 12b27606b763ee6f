-- A simple player: wins whenever it can, pongs every pair it is offered, and discards the tile
-- that helps its hand least (honours and lone tiles first). Deterministic: the same hand gives
-- the same move.
local tiles = require("mahjong.tiles")

local bot = {}

-- How much a tile helps: copies of it, and neighbours that may make a chow.
local function usefulness(code, counts)
    local score = ((counts[code] or 0) - 1) * 4
    if not tiles.isHonour(code) then
        for _, step in ipairs({-2, -1, 1, 2}) do
            local other = code + step
            if other // 10 == code // 10 and (counts[other] or 0) > 0 then
                score = score + (math.abs(step) == 1 and 2 or 1)
            end
        end
        -- Middle ranks join more chows than ends.
        local rank = code % 10
        if rank > 1 and rank < 9 then score = score + 1 end
    end
    return score
end

-- The tile to discard from the concealed tiles; ties go to the highest code.
function bot.discard(concealed)
    local counts = tiles.counts(concealed)
    local best, bestScore
    for _, code in ipairs(tiles.sorted(concealed)) do
        local score = usefulness(code, counts)
        if bestScore == nil or score <= bestScore then best, bestScore = code, score end
    end
    return best
end

-- The answer to a claim offer: "win" before "pong" before "pass".
function bot.claim(actions)
    local offered = {}
    for _, action in ipairs(actions) do offered[action] = true end
    if offered.win then return "win" end
    if offered.pong then return "pong" end
    return "pass"
end

return bot
