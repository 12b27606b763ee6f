#include "engine/core/Utf8.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tilehost::engine {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

char32_t DecodeCodePoint(std::string_view text, std::size_t& pos, bool& valid)
{
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto invalid = [&] {
        valid = false;
        return kReplacement;
    };
    const unsigned char b = at(pos++);
    if (b < 0x80) return b;
    std::size_t more;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    char32_t cp;
    if (b >= 0xC2 && b <= 0xDF) {
        more = 1;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        more = 2;
        cp = b & 0x0F;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        more = 3;
        cp = b & 0x07;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F; // nothing above U+10FFFF
    } else {
        return invalid();
    }
    for (std::size_t i = 0; i < more; ++i) {
        if (pos >= text.size()) return invalid();
        const unsigned char c = at(pos);
        if (c < (i == 0 ? lo : 0x80) || c > (i == 0 ? hi : 0xBF)) return invalid();
        cp = (cp << 6) | (c & 0x3F);
        ++pos;
    }
    return cp;
}

// Length of the leading run of ASCII, in steps of 64 bytes: texts are mostly ASCII, and decrypted
// text and loaded scripts run through here whole.
std::size_t AsciiPrefix(std::string_view text)
{
    const char* p = text.data();
    std::size_t pos = 0;
    for (; pos + 64 <= text.size(); pos += 64) {
#if defined(__SSE2__)
        const auto load = [&](std::size_t at) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        };
        const __m128i any = _mm_or_si128(_mm_or_si128(load(pos), load(pos + 16)),
                                         _mm_or_si128(load(pos + 32), load(pos + 48)));
        if (_mm_movemask_epi8(any) != 0) break;
#else
        std::uint64_t words[8];
        std::memcpy(words, p + pos, sizeof words);
        std::uint64_t any = 0;
        for (const std::uint64_t w : words)
            any |= w;
        if (any & 0x8080808080808080ull) break;
#endif
    }
    return pos;
}

} // namespace

bool IsValidUtf8(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        pos += AsciiPrefix(text.substr(pos));
        if (pos >= text.size()) break;
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        bool valid = true;
        DecodeCodePoint(text, pos, valid);
        if (!valid) return false;
    }
    return true;
}

std::string ToValidUtf8(std::string_view text)
{
    if (IsValidUtf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    std::size_t pos = 0;
    while (pos < text.size())
        AppendUtf8(out, NextCodePoint(text, pos));
    return out;
}

char32_t NextCodePoint(std::string_view text, std::size_t& pos)
{
    bool valid = true;
    return DecodeCodePoint(text, pos, valid);
}

void AppendUtf8(std::string& out, char32_t codePoint)
{
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) codePoint = kReplacement;
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

} // namespace tilehost::engine
