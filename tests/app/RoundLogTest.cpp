// The round-log check of the end-to-end test, against rounds made up here: a legal one passes,
// and each broken rule is found and named.
#include "RoundLog.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

namespace tilehost::test {
namespace {

using ::testing::HasSubstr;

// Writes tiles as a JSON array without spaces, so {11, 12} becomes "[11,12]" and an empty list
// "[]"; the deal and wall lines are built from it, and the broken cases search for this exact
// spelling.
std::string List(const std::vector<int>& tiles)
{
    std::string text = "[";
    for (std::size_t i = 0; i < tiles.size(); ++i)
        text += (i ? "," : "") + std::to_string(tiles[i]);
    return text + "]";
}

// Seat 0 waits on 15 with three each of 11..14; seat 2 pongs seat 0's discarded 47; seat 1
// draws and discards a 15, which seat 0 wins on.
struct Round {
    // Four empty hands, indexed by seat: an int does not convert implicitly to a vector<int>, so
    // the braces pick the size constructor instead of making a list of one.
    std::vector<std::vector<int>> hands{4};
    std::vector<int> wall;
    std::vector<std::string> lines;

    // Builds the same round every time, since nothing is random. The tiles with a part to play are
    // taken first, the other hands are filled from the front of the pool, and what is left becomes
    // the wall, so hands (52) and wall (84) always make up the 136 tiles.
    Round()
    {
        std::vector<int> pool;
        for (int t : {11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24, 25, 26, 27, 28,
                      29, 31, 32, 33, 34, 35, 36, 37, 38, 39, 41, 42, 43, 44, 45, 46, 47})
            pool.insert(pool.end(), 4, t);
        // Moves one tile of kind t out of the pool. One must still be there: erasing the end
        // iterator that a failed find returns is undefined.
        auto take = [&](int t) {
            pool.erase(std::find(pool.begin(), pool.end(), t));
            return t;
        };
        for (int t : {11, 12, 13, 14})
            hands[0].insert(hands[0].end(), {take(t), take(t), take(t)});
        hands[0].push_back(take(15));
        hands[2] = {take(47), take(47)};
        // Set aside before the hands are filled, or the filling could deal these tiles out; seat 1
        // does get the other two 15s.
        const int pongTile = take(47), winTile = take(15);
        for (int seat : {1, 2, 3})
            while (hands[static_cast<std::size_t>(seat)].size() < 13) {
                hands[static_cast<std::size_t>(seat)].push_back(pool.front());
                pool.erase(pool.begin());
            }
        const int a = pool[0], b = pool[1];
        // The wall's order must match the draws logged below: seat 0 draws the 47, seat 3 a, seat
        // 0 b and seat 1 the 15.
        wall = {pongTile, a, b, winTile};
        wall.insert(wall.end(), pool.begin() + 2, pool.end());
        // The first tile after the two 47s, a 17 here, so it is still in hand once the pong has
        // used the pair.
        const int seat2Discard = hands[2][2];
        lines = {R"(round {"event":"start","room":1,"seed":7,"players":["p","s","w","n"],"dealer":0})"};
        for (int seat = 0; seat < 4; ++seat)
            lines.push_back(R"(round {"event":"deal","seat":)" + std::to_string(seat) + R"(,"tiles":)" +
                            List(hands[static_cast<std::size_t>(seat)]) + "}");
        lines.push_back(R"(round {"event":"wall","tiles":)" + List(wall) + "}");
        auto move = [&](const char* kind, int seat, int tile) {
            lines.push_back(std::string(R"(round {"event":")") + kind + R"(","seat":)" +
                            std::to_string(seat) + R"(,"tile":)" + std::to_string(tile) + "}");
        };
        move("draw", 0, pongTile);
        move("discard", 0, pongTile);
        lines.push_back(R"(round {"event":"pong","seat":2,"tile":47,"from":0})");
        // After a pong the seat discards without drawing, and the turn passes on from it: seat 3
        // draws next, not seat 1.
        move("discard", 2, seat2Discard);
        move("draw", 3, a);
        move("discard", 3, a);
        move("draw", 0, b);
        move("discard", 0, b);
        move("draw", 1, winTile);
        move("discard", 1, winTile);
        lines.push_back(R"(round {"event":"win","seat":0,"tile":15,"selfDrawn":false,"from":1})");
        lines.push_back(R"(round {"event":"end","winner":0,"scores":[8,-8,0,0],"totals":[8,-8,0,0]})");
    }

    // Puts the lines in the setting of a real log, with a line that is no event and a prefix
    // before each "round ", so RoundEvents has to pick the events out.
    std::string Log() const
    {
        std::string log = "listening on ws://127.0.0.1:1\n";
        for (const std::string& line : lines)
            log += "[server] " + line + "\n";
        return log;
    }
};

// Changes the first match only, so in the end line the scores change and the equal totals stay. A
// missing text fails the test, but the assertion returns from this function alone and the caller
// carries on.
void Replace(std::string& line, const std::string& from, const std::string& to)
{
    const auto at = line.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << line;
    line.replace(at, from.size(), to);
}

TEST(RoundLog, ALegalRoundPassesAndEachBrokenRuleIsNamed)
{
    const Round legal;
    EXPECT_THAT(CheckRound(RoundEvents(legal.Log())), ::testing::IsEmpty());

    const std::string discard2 = std::to_string(legal.hands[2][2]);
    // The indices are positions in Round::lines: 0 start, 1 to 4 deals, 5 wall, 6 and 7 seat 0's
    // draw and discard, 8 pong, 9 seat 2's discard, 10 seat 3's draw, 16 win, 17 end. A line added
    // to the constructor shifts those after it.
    const std::pair<std::function<void(std::vector<std::string>&)>, std::string> cases[] = {
        {[](auto& l) { Replace(l[6], "\"tile\":47", "\"tile\":46"); }, "not the wall's next tile"},
        {[&](auto& l) { Replace(l[9], "\"tile\":" + discard2, "\"tile\":45"); }, "not in hand"},
        {[](auto& l) { Replace(l[8], "\"seat\":2", "\"seat\":1"); }, "does not hold two of the tile"},
        {[](auto& l) { Replace(l[10], "\"seat\":3", "\"seat\":1"); }, "not seat 1's turn to draw"},
        {[](auto& l) { Replace(l[16], "\"from\":1", "\"from\":3"); }, "on the last discard of another seat"},
        {[](auto& l) { Replace(l[16], "\"seat\":0", "\"seat\":3"); }, "not a standard hand"},
        {[](auto& l) { Replace(l[17], "[8,-8,0,0]", "[8,-4,0,0]"); }, "the scores do not sum to 0"},
        {[](auto& l) { Replace(l[17], "[8,-8,0,0]", "[8,0,-8,0]"); }, "not the winner's due"},
        {[](auto& l) { Replace(l[17], "\"winner\":0", "\"winner\":2"); }, "not the seat that won"},
        {[](auto& l) { Replace(l[5], "[", "[11,"); }, "tile 11 is there 5 times"},
        {[](auto& l) { l.pop_back(); }, "the round did not end"},
        {[](auto& l) { l[3] += "x"; }, "not a round event"},
    };
    for (const auto& [breakIt, message] : cases) {
        Round round;
        breakIt(round.lines);
        const auto problems = CheckRound(RoundEvents(round.Log()));
        // One broken event can upset later ones too, so the named problem need only be among those
        // reported.
        EXPECT_THAT(problems, ::testing::Contains(HasSubstr(message))) << message;
    }
}

TEST(RoundLog, StandardHandsAreFourSetsAndAPair)
{
    EXPECT_TRUE(IsStandardHand({11, 12, 13, 12, 13, 14, 27, 28, 29, 45, 45, 45, 33, 33}));
    // Both 15s are needed as the pair here, which is the hand seat 0 wins with in Round.
    EXPECT_TRUE(IsStandardHand({11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15}));
    EXPECT_TRUE(IsStandardHand({21, 22, 23, 47, 47}, 3)); // three sets shown
    EXPECT_FALSE(IsStandardHand({41, 42, 43, 12, 13, 14, 27, 28, 29, 45, 45, 45, 33, 33})); // no honour runs
    EXPECT_FALSE(IsStandardHand({18, 19, 21, 12, 13, 14, 27, 28, 29, 45, 45, 45, 33, 33})); // across suits
    EXPECT_FALSE(IsStandardHand({11, 11, 22, 22, 33, 33, 44, 44, 15, 15, 26, 26, 37, 37})); // seven pairs
    EXPECT_FALSE(IsStandardHand({11, 12, 13, 33, 33}));                                     // too few
}

} // namespace
} // namespace tilehost::test
