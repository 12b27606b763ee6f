-- Hand evaluation: a standard winning hand is melds (pungs, or chows within one suit) and one pair.
-- Pungs already claimed are melds of their own, so a concealed part of 3k + 2 tiles wins when it
-- splits into k melds and a pair.
local tiles = require("mahjong.tiles")

local hand = {}

-- Whether the counts split into melds only; `counts` is changed and restored.
local function allMelds(counts)
    local code
    for c = 11, 47 do
        if (counts[c] or 0) > 0 then code = c break end
    end
    if not code then return true end
    if counts[code] >= 3 then
        counts[code] = counts[code] - 3
        local ok = allMelds(counts)
        counts[code] = counts[code] + 3
        if ok then return true end
    end
    -- The lowest tile left can only start a chow, never sit in its middle.
    if not tiles.isHonour(code) and code % 10 <= 7 and (counts[code + 1] or 0) > 0 and (counts[code + 2] or 0) > 0 then
        for i = 0, 2 do counts[code + i] = counts[code + i] - 1 end
        local ok = allMelds(counts)
        for i = 0, 2 do counts[code + i] = counts[code + i] + 1 end
        if ok then return true end
    end
    return false
end

-- Whether the concealed tiles (3k + 2 of them) make a winning hand.
function hand.isWin(concealed)
    if #concealed % 3 ~= 2 then return false end
    local counts = tiles.counts(concealed)
    for code, n in pairs(counts) do
        if n >= 2 then
            counts[code] = n - 2
            local ok = allMelds(counts)
            counts[code] = n
            if ok then return true end
        end
    end
    return false
end

-- Whether `tile` completes the concealed tiles (3k + 1 of them) into a winning hand.
function hand.winsWith(concealed, tile)
    local with = table.move(concealed, 1, #concealed, 1, {})
    with[#with + 1] = tile
    return hand.isWin(with)
end

-- Whether the concealed tiles hold a pair of `tile`, so that a discarded one makes a pung.
function hand.canPong(concealed, tile)
    return (tiles.counts(concealed)[tile] or 0) >= 2
end

function hand.count(list, tile)
    return tiles.counts(list)[tile] or 0
end

-- Takes `n` (default 1) of `tile` out of the list in place; false (list unchanged) when it holds fewer.
function hand.remove(list, tile, n)
    n = n or 1
    if hand.count(list, tile) < n then return false end
    for _ = 1, n do
        for i = #list, 1, -1 do
            if list[i] == tile then table.remove(list, i) break end
        end
    end
    return true
end

return hand
