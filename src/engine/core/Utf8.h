#pragma once
// UTF-8 as the engine and host read it: well-formed means no overlongs, no surrogates and nothing
// above U+10FFFF. Ill-formed sequences are repaired to U+FFFD, one for each maximal invalid
// subpart, as Unicode recommends.
#include <string>
#include <string_view>

namespace tilehost::engine {

bool IsValidUtf8(std::string_view text);
// Length of the leading run of whole well-formed sequences: where the first ill-formed or cut-off
// sequence starts, or the size of the text when it is all well-formed. Since a sequence has at most
// four bytes, a stop four or more bytes before the end is ill-formed whatever follows, which lets a
// caller check text that arrives in pieces.
std::size_t ValidUtf8Prefix(std::string_view text);
// The text with every ill-formed sequence replaced by U+FFFD.
std::string ToValidUtf8(std::string_view text);
// Reads one code point at pos and moves past it; an ill-formed sequence reads as U+FFFD and moves
// past its longest valid prefix (at least one byte).
char32_t NextCodePoint(std::string_view text, std::size_t& pos);
// Appends the UTF-8 form of a code point; surrogates and values above U+10FFFF become U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

} // namespace tilehost::engine
