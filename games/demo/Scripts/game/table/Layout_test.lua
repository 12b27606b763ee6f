-- Where the table puts tiles: the drawn tile apart from the hand, rows that never overlap.
local Layout = require("game.table.Layout")

test("hand slots follow each other and the drawn tile stands apart", function()
    local count = 13
    for i = 2, count do
        expect_eq(Layout.HandX(i, count) - Layout.HandX(i - 1, count), Layout.HAND_STEP)
    end
    local gap = Layout.HandX(count + 1, count) - (Layout.HandX(count, count) + Layout.HAND_TILE.w)
    expect_true(gap >= Layout.DRAWN_GAP, "gap " .. gap)
    -- After a pung the hand is shorter and the drawn tile closes up.
    expect_eq(Layout.HandX(11, 10), 10 * Layout.HAND_STEP + Layout.DRAWN_GAP)
end)

test("the whole hand fits in the hand's rect", function()
    expect_true(Layout.HandX(14, 13) + Layout.HAND_TILE.w <= 944)
end)

-- Whether two rectangles {x, y, w, h} overlap.
local function overlap(a, b)
    return a[1] < b[1] + b[3] and b[1] < a[1] + a[3] and a[2] < b[2] + b[4] and b[2] < a[2] + a[4]
end

test("discards, melds and backs of the four seats stay on screen and apart", function()
    local rects = {}
    local function add(what, size, x, y)
        local r = { x, y, size.w, size.h, what = what }
        expect_true(x >= 0 and y >= 0 and x + size.w <= 1280 and y + size.h <= 720, what .. " on screen")
        rects[#rects + 1] = r
    end
    for seat = 0, 3 do
        for i = 1, 18 do -- the longest rows a round of the demo gets
            add("discard " .. seat .. "/" .. i, Layout.FACE, Layout.DiscardPosition(seat, i))
        end
        for i = 1, 6 do
            add("meld " .. seat .. "/" .. i, Layout.FACE, Layout.MeldPosition(seat, i))
        end
        if seat > 0 then
            for i = 1, 14 do
                add("back " .. seat .. "/" .. i, Layout.BackSize(seat), Layout.BackPosition(seat, i))
            end
        end
    end
    for i = 1, #rects do
        for j = i + 1, #rects do
            local a, b = rects[i], rects[j]
            expect_false(overlap(a, b), a.what .. " and " .. b.what)
        end
    end
end)
