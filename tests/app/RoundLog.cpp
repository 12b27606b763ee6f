#include "RoundLog.h"

#include <rapidjson/writer.h>

#include <algorithm>
#include <array>
#include <sstream>

namespace tilehost::test {

namespace {

// A code is suit * 10 + rank, giving 34 kinds: 11 to 19, 21 to 29, 31 to 39 and 41 to 47. Codes
// such as 20, 40 and 48 are rejected, and so are negative numbers.
bool IsTile(int t)
{
    const int suit = t / 10, rank = t % 10;
    return (suit >= 1 && suit <= 3 && rank >= 1 && rank <= 9) || (suit == 4 && rank >= 1 && rank <= 7);
}

using Counts = std::array<int, 48>;

// Tells whether `left` triplets or runs can be taken from the counts, which are indexed by tile
// code. The lowest tile present must belong to some set, so only sets starting there need trying.
// Each attempt puts its tiles back, so the caller gets its counts unchanged. Leftover tiles are
// not looked for: the caller must pass exactly 3 * left tiles.
bool Sets(Counts& c, int left)
{
    if (left == 0) return true;
    const auto first = std::find_if(c.begin(), c.end(), [](int n) { return n > 0; });
    if (first == c.end()) return false;
    const auto i = static_cast<std::size_t>(first - c.begin());
    if (c[i] >= 3) {
        c[i] -= 3;
        const bool ok = Sets(c, left - 1);
        c[i] += 3;
        if (ok) return true;
    }
    // Runs exist only in suits 1 to 3, hence i < 40, and must not cross into the next suit: 17 can
    // start 17, 18, 19, but 18 would reach 20. The same limits keep i + 2 inside the array.
    if (i < 40 && i % 10 <= 7 && c[i + 1] > 0 && c[i + 2] > 0) {
        --c[i], --c[i + 1], --c[i + 2];
        const bool ok = Sets(c, left - 1);
        ++c[i], ++c[i + 1], ++c[i + 2];
        if (ok) return true;
    }
    return false;
}

std::string Text(const rapidjson::Value& v)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    v.Accept(writer);
    return buffer.GetString();
}

// Gives -99 for a missing or non-integer field, which is no seat or tile, so the checks can
// compare it without a separate test.
int Int(const rapidjson::Value& e, const char* key)
{
    auto it = e.FindMember(key);
    return it != e.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : -99;
}

// An entry that is not an integer becomes -1 instead of being dropped, so the length stays that of
// the logged array. A missing array reads as empty.
std::vector<int> Tiles(const rapidjson::Value& e, const char* key)
{
    std::vector<int> tiles;
    auto it = e.FindMember(key);
    if (it == e.MemberEnd() || !it->value.IsArray()) return tiles;
    for (const auto& t : it->value.GetArray())
        tiles.push_back(t.IsInt() ? t.GetInt() : -1);
    return tiles;
}

// Counts before erasing, so a failed call leaves the hand untouched. The tiles that remain keep
// their order.
bool Take(std::vector<int>& hand, int tile, int n = 1)
{
    if (std::count(hand.begin(), hand.end(), tile) < n) return false;
    for (int i = 0; i < n; ++i)
        hand.erase(std::find(hand.begin(), hand.end(), tile));
    return true;
}

} // namespace

// `tiles` holds only the concealed tiles, including the winning one. Each meld already laid down
// stands for three: with no melds 14 are needed, with two melds 8, a pair and two sets.
bool IsStandardHand(std::vector<int> tiles, int melds)
{
    if (static_cast<int>(tiles.size()) != 14 - 3 * melds) return false;
    Counts c{};
    for (int t : tiles) {
        // Must come before the count, since a code such as -1 would index outside the array.
        if (!IsTile(t)) return false;
        ++c[static_cast<std::size_t>(t)];
    }
    // The first pair may be the wrong one. With three melds and 11 11 11 12 12, pairing the 11s
    // leaves 11 12 12, which is no set; pairing the 12s leaves the triplet of 11s.
    for (std::size_t pair = 0; pair < c.size(); ++pair) {
        if (c[pair] < 2) continue;
        c[pair] -= 2;
        const bool ok = Sets(c, 4 - melds);
        c[pair] += 2;
        if (ok) return true;
    }
    return false;
}

std::vector<rapidjson::Document> RoundEvents(const std::string& log)
{
    std::vector<rapidjson::Document> events;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        const auto at = line.find("round {");
        if (at == std::string::npos) continue;
        rapidjson::Document& e = events.emplace_back();
        // Skips the six characters of "round " so that parsing starts at the brace.
        e.Parse(line.c_str() + at + 6);
        // An unreadable event stays in the list as null, so event numbers still match the log and
        // CheckRound reports it.
        if (e.HasParseError() || !e.IsObject()) e.SetNull();
    }
    return events;
}

std::vector<std::string> CheckRound(const std::vector<rapidjson::Document>& events)
{
    std::vector<std::string> problems;
    std::array<std::vector<int>, 4> hands;
    std::array<int, 4> melds{};
    std::vector<int> wall;
    std::size_t drawn = 0;
    int dealt = 0;
    // Whose move it is: `mover` must discard (or win) when `mustDiscard`, else `mover` draws,
    // unless a seat pongs or wins the last discard.
    int mover = 0, lastFrom = -1, lastTile = 0, winner = -2, from = -1;
    // The first move is a draw by seat 0, the dealer. winner is -2 until a win event comes, and
    // lastFrom is -1 whenever no discard is open to be claimed.
    bool mustDiscard = false, selfDrawn = false, ended = false, started = false;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const rapidjson::Value& e = events[i];
        auto fail = [&](const std::string& what) {
            problems.push_back("event " + std::to_string(i) + " (" + (e.IsObject() ? Text(e) : "not JSON") +
                               "): " + what);
        };
        if (!e.IsObject() || !e.HasMember("event") || !e["event"].IsString()) {
            fail("not a round event");
            continue;
        }
        if (ended) fail("after the end");
        const std::string kind = e["event"].GetString();
        const int seat = Int(e, "seat"), tile = Int(e, "tile");
        if (kind == "start") {
            started = true;
            if (Int(e, "dealer") != 0) fail("the dealer is seat 0");
        } else if (kind == "deal") {
            if (seat != dealt) fail("seats are dealt 0 to 3 in order");
            // A bad seat number has just been reported; clamping only keeps the index inside the
            // array so that the replay can go on.
            hands[static_cast<std::size_t>(std::clamp(seat, 0, 3))] = Tiles(e, "tiles");
            if (hands[static_cast<std::size_t>(std::clamp(seat, 0, 3))].size() != 13)
                fail("a deal is 13 tiles");
            ++dealt;
        } else if (kind == "wall") {
            wall = Tiles(e, "tiles");
            // Hands and wall together must hold four of each of the 34 kinds: 136 tiles, 52 dealt
            // and 84 in the wall. This has to be counted before any draw moves tiles. Codes that
            // are no tile are skipped and so show up as a shortage of a real one.
            Counts all{};
            for (const auto& hand : hands)
                for (int t : hand)
                    if (IsTile(t)) ++all[static_cast<std::size_t>(t)];
            for (int t : wall)
                if (IsTile(t)) ++all[static_cast<std::size_t>(t)];
            for (int t = 0; t < 48; ++t)
                if (all[static_cast<std::size_t>(t)] != (IsTile(t) ? 4 : 0))
                    fail("tile " + std::to_string(t) + " is there " +
                         std::to_string(all[static_cast<std::size_t>(t)]) + " times, not 4");
            if (dealt != 4) fail("the wall comes after four deals");
        } else if (kind == "draw") {
            if (mustDiscard || seat != mover) fail("not seat " + std::to_string(seat) + "'s turn to draw");
            if (drawn >= wall.size() || wall[drawn] != tile) fail("not the wall's next tile");
            ++drawn;
            // The drawn tile goes to the back of the hand, where the check of a self-drawn win
            // looks for it.
            if (seat >= 0 && seat < 4) hands[static_cast<std::size_t>(seat)].push_back(tile);
            mustDiscard = true;
            mover = seat;
            // Drawing ends the chance to claim the previous discard.
            lastFrom = -1;
        } else if (kind == "discard") {
            if (!mustDiscard || seat != mover)
                fail("not seat " + std::to_string(seat) + "'s turn to discard");
            // Take both checks and removes the tile, and the seat tests before it guard the index.
            if (seat < 0 || seat > 3 || !Take(hands[static_cast<std::size_t>(seat)], tile))
                fail("not in hand");
            mustDiscard = false;
            // The turn passes to the next seat, wrapping from 3 to 0.
            mover = (seat + 1) % 4;
            lastFrom = seat;
            lastTile = tile;
        } else if (kind == "pong") {
            if (lastFrom < 0 || Int(e, "from") != lastFrom || tile != lastTile || seat == lastFrom)
                fail("not the last discard of another seat");
            // Only two tiles leave the hand, because the third is the discard, which was never put
            // into it.
            if (seat < 0 || seat > 3 || !Take(hands[static_cast<std::size_t>(seat)], tile, 2))
                fail("the seat does not hold two of the tile");
            else
                ++melds[static_cast<std::size_t>(seat)];
            // The claiming seat discards without drawing, and play goes on from there: if seat 2
            // pongs seat 0's discard, seat 3 draws next and seat 1 is passed over.
            mover = seat;
            mustDiscard = true;
            lastFrom = -1;
        } else if (kind == "win") {
            selfDrawn = e.HasMember("selfDrawn") && e["selfDrawn"].IsBool() && e["selfDrawn"].GetBool();
            winner = seat;
            // A copy, so adding the claimed discard below does not change the tracked hand.
            std::vector<int> hand =
                seat >= 0 && seat < 4 ? hands[static_cast<std::size_t>(seat)] : std::vector<int>{};
            if (selfDrawn) {
                if (!mustDiscard || seat != mover || hand.empty() || hand.back() != tile)
                    fail("a self-drawn win is on the tile the seat just drew");
            } else {
                from = Int(e, "from");
                if (lastFrom < 0 || from != lastFrom || tile != lastTile || seat == lastFrom)
                    fail("a win on a discard is on the last discard of another seat");
                hand.push_back(tile);
            }
            if (!IsStandardHand(hand, seat >= 0 && seat < 4 ? melds[static_cast<std::size_t>(seat)] : 0))
                fail("not a standard hand");
        } else if (kind == "end") {
            ended = true;
            const std::vector<int> scores = Tiles(e, "scores");
            if (scores.size() != 4) {
                fail("four scores");
                continue;
            }
            if (scores[0] + scores[1] + scores[2] + scores[3] != 0) fail("the scores do not sum to 0");
            const int said = Int(e, "winner");
            // Without a win event the tracked winner is still -2, which the end event must state
            // as -1.
            if (said != (winner == -2 ? -1 : winner)) fail("the winner is not the seat that won");
            if (said == -1) {
                if (drawn != wall.size()) fail("a drawn game with tiles left in the wall");
                if (scores != std::vector<int>{0, 0, 0, 0}) fail("a drawn game scores 0");
            } else if (said >= 0 && said < 4) {
                // On a self-drawn win the other three pay 4 each, so the winner gets 12. Otherwise
                // the discarder alone pays 8: if seat 2 wins on seat 0's tile, the scores are -8,
                // 0, 8, 0.
                std::vector<int> expected(4, selfDrawn ? -4 : 0);
                expected[static_cast<std::size_t>(said)] = selfDrawn ? 12 : 8;
                if (!selfDrawn && from >= 0 && from < 4) expected[static_cast<std::size_t>(from)] = -8;
                if (scores != expected) fail("the scores are not the winner's due");
            }
        } else {
            fail("unknown event");
        }
    }
    // These two catch an empty or cut-off log, which the checks on single events could not notice.
    if (!started) problems.push_back("no start event");
    if (!ended) problems.push_back("the round did not end");
    return problems;
}

} // namespace tilehost::test
