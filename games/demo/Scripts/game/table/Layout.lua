-- Where the table puts things, in the 1280x720 overlay's pixels from its lower-left corner (or
-- in the pixels of the container named). Plain Lua: table/Layout_test.lua tests it.
local Layout = {}

-- The player's hand: tiles side by side in "Hand", the drawn tile apart at the right.
Layout.HAND_TILE = { w = 64, h = 88 }
Layout.HAND_STEP = 66
Layout.DRAWN_GAP = 18

-- Discards and melds: small faces; the other seats' concealed tiles: backs.
Layout.FACE = { w = 36, h = 50 }
Layout.FACE_STEP = { x = 38, y = 52 }
Layout.BACK = { w = 28, h = 40 }      -- seat 2, across the table
Layout.SIDE_BACK = { w = 22, h = 30 } -- seats 1 and 3, at the sides
Layout.BACK_STEP = 30

--- The x of the hand's slot `index` (1-based) when `count` tiles stand in the hand, and of the
--- drawn tile for index count + 1.
function Layout.HandX(index, count)
    local x = (index - 1) * Layout.HAND_STEP
    if index > count then
        x = count * Layout.HAND_STEP + Layout.DRAWN_GAP
    end
    return x
end

-- Each seat's discards: where the first lies, how many to a row and which way the rows grow.
local DISCARDS = {
    [0] = { x = 450, y = 180, perRow = 10, rowStep = 1 },
    [1] = { x = 900, y = 250, perRow = 6, rowStep = 1 },
    [2] = { x = 450, y = 470, perRow = 10, rowStep = -1 },
    [3] = { x = 160, y = 250, perRow = 6, rowStep = 1 },
}

--- The lower-left corner of the discard `index` (1-based) of `seat`.
function Layout.DiscardPosition(seat, index)
    local area = DISCARDS[seat]
    local row, column = (index - 1) // area.perRow, (index - 1) % area.perRow
    return area.x + column * Layout.FACE_STEP.x, area.y + area.rowStep * row * Layout.FACE_STEP.y
end

-- The other seats' backs: seat 1 up the right edge, seat 2 along the top, seat 3 up the left.
local BACKS = {
    [1] = { x = 1222, y = 150, dx = 0, dy = 1 },
    [2] = { x = 430, y = 660, dx = 1, dy = 0 },
    [3] = { x = 30, y = 150, dx = 0, dy = 1 },
}

--- The size of a concealed tile of `seat` (1 to 3).
function Layout.BackSize(seat)
    return seat == 2 and Layout.BACK or Layout.SIDE_BACK
end

--- The lower-left corner of the concealed tile `index` (1-based) of `seat` (1 to 3).
function Layout.BackPosition(seat, index)
    local line = BACKS[seat]
    local step = (index - 1) * Layout.BACK_STEP
    return line.x + line.dx * step, line.y + line.dy * step
end

-- Each seat's melds (claimed pungs), three faces each, a small gap between melds.
local MELDS = {
    [0] = { x = 160, y = 112 },
    [1] = { x = 960, y = 470 },
    [2] = { x = 856, y = 600 },
    [3] = { x = 70, y = 470 },
}

--- The lower-left corner of the tile `index` (1-based) of the melds of `seat`.
function Layout.MeldPosition(seat, index)
    local at = MELDS[seat]
    local meld = (index - 1) // 3
    return at.x + (index - 1) * Layout.FACE_STEP.x + meld * 8, at.y
end

return Layout
