-- The table's tile logic: the order a hand is kept in, claims taking tiles out, and the faces
-- written on tiles without art and the names texts use.
local Tiles = require("game.table.Tiles")

test("a hand sorts by suit, then rank, honours last", function()
    expect_eq(Tiles.Sort({ 47, 21, 11, 39, 41, 19, 21 }), { 11, 19, 21, 21, 39, 41, 47 })
end)

test("a drawn tile is inserted where it belongs", function()
    local cases = {
        { hand = { 12, 15, 33 }, tile = 11, at = 1, after = { 11, 12, 15, 33 } },
        { hand = { 12, 15, 33 }, tile = 15, at = 3, after = { 12, 15, 15, 33 } },
        { hand = { 12, 15, 33 }, tile = 47, at = 4, after = { 12, 15, 33, 47 } },
        { hand = {}, tile = 25, at = 1, after = { 25 } },
    }
    for _, c in ipairs(cases) do
        expect_eq(Tiles.Insert(c.hand, c.tile), c.at, "position of " .. c.tile)
        expect_eq(c.hand, c.after, "hand after " .. c.tile)
    end
end)

test("removing tiles takes only as many as there are", function()
    local hand = { 11, 25, 25, 25, 33 }
    expect_true(Tiles.Remove(hand, 25, 2))
    expect_eq(hand, { 11, 25, 33 })
    expect_false(Tiles.Remove(hand, 25, 2), "a pung needs two in the hand")
    expect_eq(hand, { 11, 25, 33 }, "a failed removal leaves the hand as it was")
    expect_false(Tiles.Remove(hand, 12))
    expect_true(Tiles.Remove(hand, 33))
    expect_eq(hand, { 11, 25 })
end)

test("faces, names and winds", function()
    expect_eq(Tiles.Face(13), "三萬")
    expect_eq(Tiles.Face(27), "7●")
    expect_eq(Tiles.Face(31), "1|")
    expect_eq(Tiles.Face(41), "東")
    expect_eq(Tiles.Face(47), "白")
    for _, bad in ipairs({ 0, 10, 20, 48, 50, 12.5, "11" }) do
        expect_eq(Tiles.Face(bad), "?", "not a tile: " .. tostring(bad))
    end
    local names = { [13] = "3 characters", [27] = "7 circles", [31] = "1 bamboo", [39] = "9 bamboo",
                    [41] = "East wind", [44] = "North wind", [45] = "Red dragon", [46] = "Green dragon",
                    [47] = "White dragon", [0] = "unknown tile", [48] = "unknown tile", [20] = "unknown tile" }
    for code, name in pairs(names) do
        expect_eq(Tiles.Name(code), name, "name of " .. code)
    end
    expect_eq({ Tiles.Wind(0, 0), Tiles.Wind(1, 0), Tiles.Wind(3, 0), Tiles.Wind(0, 1) },
              { "East", "South", "North", "North" })
end)
