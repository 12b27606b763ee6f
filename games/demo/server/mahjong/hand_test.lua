local hand = require("mahjong.hand")

-- Tiles from text: "123m 55p 777s EE" (m characters, p circles, s bamboo; E S W N R G H honours).
local HONOURS = {E = 41, S = 42, W = 43, N = 44, R = 45, G = 46, H = 47}
local SUITS = {m = 10, p = 20, s = 30}
local function parse(text)
    local list = {}
    for group in text:gmatch("%S+") do
        local digits, suit = group:match("^(%d+)([mps])$")
        if digits then
            for d in digits:gmatch("%d") do list[#list + 1] = SUITS[suit] + tonumber(d) end
        else
            for c in group:gmatch(".") do list[#list + 1] = assert(HONOURS[c], "no honour " .. c) end
        end
    end
    return list
end

test("winning hands and near misses", function()
    local cases = {
        {"123m 456m 789m 123p 55p", true, "four chows and a pair"},
        {"111m 222p 333s EEE 55p", true, "all pungs"},
        {"EEE SSS WWW RRR GG", true, "honour pungs only"},
        {"123m 234m 345m 99s 567p", true, "overlapping chows"},
        {"111m 123m 99m 456p 789s", true, "a pung beside a chow of the same tile"},
        {"11122233344457m", false, "one suit, one tile astray"},
        {"11123455678999m", true, "nine gates shape"},
        {"123m 456m 789m 123p 56p", false, "no pair"},
        {"123m 456m 789m 12p 345p", false, "a broken chow"},
        {"891m 234p 567s 111p 22s", false, "chows do not wrap from 9 to 1"},
        {"ESW NNN RRR GGG HH", false, "honours make no chows"},
        {"129m 234p 567s 111p 22s", false, "chows cross no suit"},
        {"55p", true, "a pair only, beside claimed pungs"},
        {"5p", false, "a single tile"},
        {"123m 456m 789m 123p 5p", false, "thirteen tiles"},
        {"11m 22m 33m 44p 55p 66p 77s", true, "seven pairs that also split as melds"},
        {"11m 22p 33s 44m 55p 66s 77s", false, "seven pairs is no standard hand"},
    }
    for _, case in ipairs(cases) do
        local tiles, wins, what = parse(case[1]), case[2], case[3]
        expect_eq(hand.isWin(tiles), wins, what .. " (" .. case[1] .. ")")
    end
end)

test("a winning tile completes a waiting hand", function()
    local waiting = parse("123m 456m 789m 123p 5p")
    expect_true(hand.winsWith(waiting, 25))
    expect_false(hand.winsWith(waiting, 26))
    expect_eq(#waiting, 13, "the hand itself is left alone")
    expect_true(hand.winsWith(parse("23m 456p 789p EEE RR"), 11), "either end of a two-sided wait")
    expect_true(hand.winsWith(parse("23m 456p 789p EEE RR"), 14))
end)

test("pong needs a pair of the tile", function()
    local tiles = parse("11m 5p EE 9s")
    expect_true(hand.canPong(tiles, 11))
    expect_true(hand.canPong(tiles, 41))
    expect_false(hand.canPong(tiles, 25), "one is not a pair")
    expect_false(hand.canPong(tiles, 12))
end)

test("removing tiles takes only what is there", function()
    local tiles = parse("11m 5p")
    expect_false(hand.remove(tiles, 11, 3))
    expect_eq(tiles, {11, 11, 25}, "a refused removal changes nothing")
    expect_true(hand.remove(tiles, 11, 2))
    expect_eq(tiles, {25})
end)
