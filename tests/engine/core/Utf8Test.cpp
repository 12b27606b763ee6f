#include "engine/core/Utf8.h"

#include <gtest/gtest.h>

#include <random>

namespace tilehost::engine {
namespace {

// Straight from the definition: decode by the lead byte's bit pattern, then reject overlong
// forms, surrogates and values above U+10FFFF. Returns where the first bad sequence starts.
std::size_t ReferencePrefix(std::string_view s)
{
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    std::size_t pos = 0;
    while (pos < s.size()) {
        const auto b = static_cast<unsigned char>(s[pos]);
        const std::size_t len = b < 0x80         ? 1
                                : (b >> 5) == 6  ? 2
                                : (b >> 4) == 14 ? 3
                                : (b >> 3) == 30 ? 4
                                                 : 0;
        if (len == 0 || pos + len > s.size()) return pos;
        char32_t cp = len == 1 ? b : b & (0x7F >> len);
        for (std::size_t i = 1; i < len; ++i) {
            const auto c = static_cast<unsigned char>(s[pos + i]);
            if ((c & 0xC0) != 0x80) return pos;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < kMin[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return pos;
        pos += len;
    }
    return pos;
}

// One code point at a time, the slow way.
std::string ReferenceRepair(std::string_view s)
{
    std::string out;
    for (std::size_t pos = 0; pos < s.size();)
        AppendUtf8(out, NextCodePoint(s, pos));
    return out;
}

void ExpectAgreesWithReference(const std::string& text)
{
    const std::size_t prefix = ReferencePrefix(text);
    ASSERT_EQ(ValidUtf8Prefix(text), prefix) << testing::PrintToString(text);
    ASSERT_EQ(IsValidUtf8(text), prefix == text.size()) << testing::PrintToString(text);
    ASSERT_EQ(ToValidUtf8(text), ReferenceRepair(text)) << testing::PrintToString(text);
}

TEST(Utf8Test, EveryTwoByteStartAgreesWithTheDefinition)
{
    // Each pair of leading bytes with a few endings, at offsets on both sides of the steps of the
    // ASCII scan and, after a non-ASCII start, of the blocks of the wide check.
    const std::string_view tails[] = {"", "\x80", "\x80\x80", "\xBF\xBF",
                                      "\x80"
                                      "a"};
    std::mt19937 rng(3);
    for (int b0 = 0; b0 < 256; ++b0) {
        for (int b1 = 0; b1 < 256; ++b1) {
            for (const std::string_view tail : tails) {
                std::string text = rng() % 2 ? "\xC3\xA9" : "";
                text.append(rng() % 80, 'a');
                text += static_cast<char>(b0);
                text += static_cast<char>(b1);
                text += tail;
                text.append(rng() % 80, 'z');
                ExpectAgreesWithReference(text);
            }
        }
    }
}

TEST(Utf8Test, MixedTextAgreesWithTheDefinition)
{
    const std::string_view pieces[] = {
        "a",    "0123456789abcdef", "\xC3\xA9",     "\xE4\xB8\x96",     "\xF0\x9F\x98\x80",
        "\x80", "\xC0\xAF",         "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82",
        "\xFF", "\xEF\xBB\xBF"};
    std::mt19937 rng(5);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const std::size_t count = rng() % 40;
        for (std::size_t k = 0; k < count; ++k)
            text += pieces[rng() % std::size(pieces)];
        ExpectAgreesWithReference(text);
    }
}

TEST(Utf8Test, FindsTheFirstBadByteAnywhereInLongText)
{
    // Long enough for the wide steps of the ASCII scan, from every alignment of the start.
    std::string buffer(1200, 'a');
    for (std::size_t start = 0; start < 32; ++start) {
        for (std::size_t at = start; at < buffer.size(); ++at) {
            buffer[at] = '\xFF';
            ASSERT_EQ(ValidUtf8Prefix(std::string_view(buffer).substr(start)), at - start) << start;
            buffer[at] = 'a';
        }
    }
}

TEST(Utf8Test, FindsOneBadByteAnywhereInLongMixedText)
{
    // Text that is mostly not ASCII, broken at one byte at a time, from every alignment.
    const std::string_view pieces[] = {"a", "\xC3\xA9", "\xE4\xB8\x96", "\xF0\x9F\x98\x80", "bc"};
    std::string buffer;
    for (std::size_t i = 0; buffer.size() < 400; ++i)
        buffer += pieces[(i * 7 + i / 5) % std::size(pieces)];
    for (const char bad : {'\xFF', '\x80', 'a', '\xE4'}) {
        for (std::size_t start = 0; start < 32; ++start) {
            for (std::size_t at = start; at < buffer.size(); ++at) {
                std::string text = buffer;
                text[at] = bad;
                const std::string_view view = std::string_view(text).substr(start);
                ASSERT_EQ(ValidUtf8Prefix(view), ReferencePrefix(view)) << start << " " << at;
            }
        }
    }
}

TEST(Utf8Test, AStopFourBytesBeforeTheEndOfAPieceIsFinal)
{
    // Text checked as it arrives relies on this: a cut inside a valid text stops the scan at
    // most three bytes short of the cut.
    const std::string_view pieces[] = {"ab", "\xC3\xA9", "\xE4\xB8\x96", "\xF0\x9F\x98\x80"};
    std::mt19937 rng(9);
    for (int i = 0; i < 200; ++i) {
        std::string text;
        while (text.size() < 100)
            text += pieces[rng() % std::size(pieces)];
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            const std::size_t prefix = ValidUtf8Prefix(std::string_view(text).substr(0, cut));
            ASSERT_LE(prefix, cut);
            ASSERT_LT(cut - prefix, 4u) << cut;
        }
    }
}

} // namespace
} // namespace tilehost::engine
