-- Tile codes: suit * 10 + rank. Suits 1 characters, 2 circles, 3 bamboo (ranks 1-9); suit 4 the
-- honours (ranks 1-7: East, South, West, North, Red, Green, White). Four of each: 136 tiles.
local tiles = {}

tiles.SUITS = {1, 2, 3}
tiles.HONOURS = 4

function tiles.suit(code)
    return code // 10
end

function tiles.rank(code)
    return code % 10
end

function tiles.isHonour(code)
    return code // 10 == tiles.HONOURS
end

-- Whether `code` names a tile of the set.
function tiles.isTile(code)
    if math.type(code) ~= "integer" then return false end
    local suit, rank = code // 10, code % 10
    if suit >= 1 and suit <= 3 then return rank >= 1 and rank <= 9 end
    return suit == tiles.HONOURS and rank >= 1 and rank <= 7
end

-- Every distinct tile code, in order.
function tiles.kinds()
    local kinds = {}
    for _, suit in ipairs(tiles.SUITS) do
        for rank = 1, 9 do kinds[#kinds + 1] = suit * 10 + rank end
    end
    for rank = 1, 7 do kinds[#kinds + 1] = tiles.HONOURS * 10 + rank end
    return kinds
end

-- The whole set of 136 tiles, sorted.
function tiles.set()
    local set = {}
    for _, code in ipairs(tiles.kinds()) do
        for _ = 1, 4 do set[#set + 1] = code end
    end
    return set
end

-- A sorted copy.
function tiles.sorted(list)
    local copy = table.move(list, 1, #list, 1, {})
    table.sort(copy)
    return copy
end

-- How many of each code the list holds: {[code] = n}.
function tiles.counts(list)
    local counts = {}
    for _, code in ipairs(list) do counts[code] = (counts[code] or 0) + 1 end
    return counts
end

local HONOUR_NAMES = {"East", "South", "West", "North", "Red", "Green", "White"}
local SUIT_NAMES = {"characters", "circles", "bamboo"}

-- "3 circles", "Red".
function tiles.name(code)
    if not tiles.isTile(code) then return "tile " .. tostring(code) end
    if tiles.isHonour(code) then return HONOUR_NAMES[code % 10] end
    return (code % 10) .. " " .. SUIT_NAMES[code // 10]
end

return tiles
