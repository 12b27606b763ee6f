local wall = require("mahjong.wall")
local tiles = require("mahjong.tiles")

test("a wall holds four of each of the 34 tiles", function()
    local w = wall.shuffle(7)
    expect_eq(#w, 136)
    local counts = tiles.counts(w)
    expect_eq(#tiles.kinds(), 34)
    for _, code in ipairs(tiles.kinds()) do expect_eq(counts[code], 4, tiles.name(code)) end
    expect_eq(tiles.sorted(w), tiles.set())
end)

test("the same seed gives the same wall, another seed another", function()
    expect_eq(wall.shuffle(2623), wall.shuffle(2623))
    expect_ne(wall.shuffle(2623), wall.shuffle(2624))
    expect_ne(wall.shuffle(1), tiles.set(), "shuffled at all")
end)

test("the generator is the same everywhere", function()
    -- The first numbers of the generator from seed 1 (Park-Miller with multiplier 48271).
    local random = wall.random(1)
    local states = {}
    for i = 1, 3 do
        random:next(100)
        states[i] = random.state
    end
    expect_eq(states, {48271, 182605794, 1291394886})
    expect_eq(wall.random(0).state, 1, "a zero seed would stay zero")
    expect_error(function() wall.shuffle("seven") end, "must be an integer")
end)

test("tile codes", function()
    expect_true(tiles.isTile(11))
    expect_true(tiles.isTile(47))
    for _, bad in ipairs({10, 20, 48, 50, 0, -11, 11.5, "11"}) do expect_false(tiles.isTile(bad), tostring(bad)) end
    expect_eq(tiles.name(45), "Red")
    expect_eq(tiles.name(23), "3 circles")
end)
