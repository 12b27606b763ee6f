#pragma once
// The development server's log of a round ("round {json}" lines) replayed by the rules: the deal
// and the wall make up the 136 tiles, every draw takes the wall's next tile in turn, every discard,
// pong and win is one the seat could make, a winning hand is a standard hand (four sets and a
// pair), and the scores add up to zero with the winner gaining.
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace tilehost::test {

// The JSON objects of the "round " lines of `log`, in order; a line that is not JSON fails the
// check (it is kept as a null value).
std::vector<rapidjson::Document> RoundEvents(const std::string& log);

// What broke the rules, one message each ("event 12 (discard seat 2 tile 35): not in hand");
// empty when the round is legal and complete.
std::vector<std::string> CheckRound(const std::vector<rapidjson::Document>& events);

// Four sets (pongs or runs of a suit) and a pair from these tiles, less `melds` sets already
// shown.
bool IsStandardHand(std::vector<int> tiles, int melds = 0);

} // namespace tilehost::test
