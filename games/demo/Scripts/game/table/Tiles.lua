-- Tiles as the table shows them: codes (suit * 10 + rank; 41-47 the honours East, South, West,
-- North, Red, Green, White), the order a hand is kept in, the faces written on a tile when no
-- tile art is there, and the names texts call them by. Plain Lua: `tilehost test` runs table/Tiles_test.lua against it.
local Tiles = {}

Tiles.WINDS = { "East", "South", "West", "North" }

local SUITS = { "\232\144\172", "\226\151\143", "|" } -- 萬, ●, | (characters, circles, bamboo)
local NUMERALS = { "\228\184\128", "\228\186\140", "\228\184\137", "\229\155\155", "\228\186\148",
                   "\229\133\173", "\228\184\131", "\229\133\171", "\228\185\157" } -- 一 .. 九
local HONOURS = { "\230\157\177", "\229\141\151", "\232\165\191", "\229\140\151", "\228\184\173",
                  "\231\153\188", "\231\153\189" } -- 東 南 西 北 中 發 白

--- Whether `code` names one of the 34 tiles.
function Tiles.IsTile(code)
    if math.type(code) ~= "integer" then
        return false
    end
    local suit, rank = code // 10, code % 10
    if suit >= 1 and suit <= 3 then
        return rank >= 1 and rank <= 9
    end
    return suit == 4 and rank >= 1 and rank <= 7
end

--- The text written on the face of `code`: "三萬", "5●", "7|", "東"; "?" for no tile.
function Tiles.Face(code)
    if not Tiles.IsTile(code) then
        return "?"
    end
    local suit, rank = code // 10, code % 10
    if suit == 4 then
        return HONOURS[rank]
    end
    if suit == 1 then
        return NUMERALS[rank] .. SUITS[1]
    end
    return tostring(rank) .. SUITS[suit]
end

local SUIT_NAMES = { "characters", "circles", "bamboo" }
local HONOUR_NAMES = { "East wind", "South wind", "West wind", "North wind", "Red dragon", "Green dragon",
                       "White dragon" }

--- The name a text calls `code` by: "3 characters", "5 circles", "7 bamboo", "East wind",
--- "Red dragon"; "unknown tile" for no tile.
function Tiles.Name(code)
    if not Tiles.IsTile(code) then
        return "unknown tile"
    end
    local suit, rank = code // 10, code % 10
    if suit == 4 then
        return HONOUR_NAMES[rank]
    end
    return rank .. " " .. SUIT_NAMES[suit]
end

--- The wind of `seat` when `dealer` sits East.
function Tiles.Wind(seat, dealer)
    return Tiles.WINDS[(seat - (dealer or 0)) % 4 + 1]
end

--- Sorts a list of codes in place (suits in order, ranks ascending) and returns it.
function Tiles.Sort(list)
    table.sort(list)
    return list
end

--- Inserts `code` into the sorted `list` where it belongs, keeping it sorted.
function Tiles.Insert(list, code)
    local at = #list + 1
    for i = 1, #list do
        if list[i] > code then
            at = i
            break
        end
    end
    table.insert(list, at, code)
    return at
end

--- Removes `count` (default 1) copies of `code` from `list`; false, leaving `list` as it was,
--- when it holds fewer.
function Tiles.Remove(list, code, count)
    count = count or 1
    local found = {}
    for i = #list, 1, -1 do
        if list[i] == code and #found < count then
            found[#found + 1] = i
        end
    end
    if #found < count then
        return false
    end
    for _, i in ipairs(found) do -- from the back, so the earlier indices stay
        table.remove(list, i)
    end
    return true
end

return Tiles
