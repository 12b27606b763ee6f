#include "host/core/Common.h"

#include "engine/core/Error.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tilehost::host {
namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char32_t kReplacement = 0xFFFD;

bool HasBOM(ByteView buffer)
{
    return buffer.size() > 3 && std::equal(std::begin(Common::BOM), std::end(Common::BOM), buffer.begin());
}

std::string_view AsText(ByteView bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool IsBase64Space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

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

Bytes Common::GetBytesUTF8(std::string_view str)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(str.data());
    return Bytes(bytes, bytes + str.size());
}

std::string Common::RemoveBOMRetString(ByteView buffer)
{
    return ToValidUTF8(AsText(HasBOM(buffer) ? buffer.subspan(3) : buffer));
}

Uri Common::GetPathAndQueryFromURL(std::string_view url)
{
    return Uri::Parse(url);
}

Bytes Common::RemoveBOMRetByte(Bytes buffer)
{
    if (HasBOM(buffer)) buffer.erase(buffer.begin(), buffer.begin() + 3);
    return buffer;
}

std::string Common::URLBase64Encode(ByteView plainTextBytes)
{
    std::string text = Base64Encode(plainTextBytes);
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    for (char& c : text) {
        if (c == '+') c = '-';
        if (c == '/') c = '_';
    }
    return text;
}

Bytes Common::URLBase64Decode(std::string_view secureUrlBase64)
{
    std::string text(secureUrlBase64);
    for (char& c : text) {
        if (c == '-') c = '+';
        if (c == '_') c = '/';
    }
    const std::size_t r = text.size() % 4;
    if (r == 3) text += "=";
    if (r == 2) text += "==";
    return Base64Decode(text);
}

std::string Common::Base64Encode(ByteView bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kBase64Alphabet[v >> 18];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += kBase64Alphabet[v & 63];
    }
    const std::size_t left = bytes.size() - i;
    if (left > 0) {
        const std::uint32_t v = (bytes[i] << 16) | (left == 2 ? bytes[i + 1] << 8 : 0);
        out += kBase64Alphabet[v >> 18];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += left == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

Bytes Common::Base64Decode(std::string_view text)
{
    const auto fail = [&](const char* why) {
        const std::string shown =
            text.size() > 64 ? std::string(text.substr(0, 64)) + "..." : std::string(text);
        return Error("Common.Base64Decode: invalid Base64 text '" + shown + "' (" + why + ")");
    };
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    int count = 0;   // characters in the current group, padding included
    int padding = 0; // "=" seen so far; only more padding and spaces may follow one
    for (char c : text) {
        if (IsBase64Space(c)) continue;
        if (c == '=') {
            if (count < 2) throw fail("misplaced padding");
            ++padding;
            group <<= 6;
        } else {
            const int v = Base64Value(c);
            if (v < 0) throw fail("bad character");
            if (padding > 0) throw fail("data after padding");
            group = (group << 6) | static_cast<std::uint32_t>(v);
        }
        if (++count == 4) {
            out.push_back(static_cast<std::uint8_t>(group >> 16));
            if (padding < 2) out.push_back(static_cast<std::uint8_t>(group >> 8));
            if (padding < 1) out.push_back(static_cast<std::uint8_t>(group));
            count = 0;
            group = 0;
        }
    }
    if (count != 0) throw fail("length is not a multiple of four");
    return out;
}

bool Common::IsValidUTF8(std::string_view text)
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

std::string Common::ToValidUTF8(std::string_view text)
{
    if (IsValidUTF8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    std::size_t pos = 0;
    while (pos < text.size())
        AppendUTF8(out, NextCodePoint(text, pos));
    return out;
}

char32_t Common::NextCodePoint(std::string_view text, std::size_t& pos)
{
    bool valid = true;
    return DecodeCodePoint(text, pos, valid);
}

void Common::AppendUTF8(std::string& out, char32_t codePoint)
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

} // namespace tilehost::host
