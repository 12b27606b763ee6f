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

bool IsAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHex(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

// Escapes what a URI may not carry as it stands: controls, spaces, non-ASCII bytes, a few
// delimiters, and a "%" that does not start an escape.
std::string EscapeComponent(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    static constexpr std::string_view kUnsafe = "\"<>\\^`{|}";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        const bool strayPercent =
            b == '%' && !(i + 2 < text.size() && IsHex(text[i + 1]) && IsHex(text[i + 2]));
        if (b <= 0x20 || b >= 0x7F || kUnsafe.find(static_cast<char>(b)) != std::string_view::npos ||
            strayPercent) {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

// RFC 3986 section 5.2.4, for paths of URIs with an authority.
std::string RemoveDotSegments(std::string_view path)
{
    std::vector<std::string_view> segments;
    std::size_t pos = 1; // path starts with "/"
    bool trailingSlash = false;
    while (pos <= path.size()) {
        const std::size_t end = std::min(path.find('/', pos), path.size());
        const std::string_view segment = path.substr(pos, end - pos);
        const bool last = end == path.size();
        if (segment == ".") {
            trailingSlash = last;
        } else if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
            trailingSlash = last;
        } else {
            segments.push_back(segment);
            trailingSlash = false;
        }
        pos = end + 1;
    }
    std::string out;
    for (const auto& segment : segments) {
        out += '/';
        out += segment;
    }
    if (trailingSlash || out.empty()) out += '/';
    return out;
}

int DefaultPort(std::string_view scheme)
{
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return -1;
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

[[noreturn]] void ThrowBadUri(std::string_view url, std::string_view why)
{
    throw Error("Common.GetPathAndQueryFromURL: '" + std::string(url) + "' is not an absolute URI (" +
                std::string(why) + ")");
}

void ParseAuthority(std::string_view url, std::string_view authority, Common::Uri& uri)
{
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        uri.UserInfo = EscapeComponent(authority.substr(0, at));
        authority.remove_prefix(at + 1);
    }
    std::string_view host;
    std::string_view rest;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) ThrowBadUri(url, "unclosed IPv6 literal");
        host = authority.substr(1, close - 1);
        for (char c : host)
            if (!IsHex(c) && c != ':' && c != '.') ThrowBadUri(url, "bad IPv6 literal");
        rest = authority.substr(close + 1);
    } else {
        const std::size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : authority.substr(colon);
        static constexpr std::string_view kHostExtra = "-._~!$&'()*+,;=%";
        for (char c : host)
            if (!IsAlpha(c) && !IsDigit(c) && kHostExtra.find(c) == std::string_view::npos)
                ThrowBadUri(url, "bad character in host");
    }
    if (host.empty()) ThrowBadUri(url, "no host");
    uri.Host = Lower(host);
    if (!rest.empty()) {
        if (rest.front() != ':') ThrowBadUri(url, "text after host");
        rest.remove_prefix(1);
        if (!rest.empty()) {
            if (rest.size() > 5 || !std::all_of(rest.begin(), rest.end(), IsDigit))
                ThrowBadUri(url, "bad port");
            uri.Port = std::stoi(std::string(rest));
            if (uri.Port > 65535) ThrowBadUri(url, "port out of range");
        }
    }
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

Bytes Common::RemoveBOMRetByte(Bytes buffer)
{
    if (HasBOM(buffer)) buffer.erase(buffer.begin(), buffer.begin() + 3);
    return buffer;
}

Common::Uri Common::GetPathAndQueryFromURL(std::string_view url)
{
    const auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!url.empty() && isSpace(url.front()))
        url.remove_prefix(1);
    while (!url.empty() && isSpace(url.back()))
        url.remove_suffix(1);

    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !IsAlpha(url.front())) ThrowBadUri(url, "no scheme");
    for (char c : url.substr(0, colon))
        if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') ThrowBadUri(url, "bad scheme");

    Uri uri;
    uri.Scheme = Lower(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 1);

    const std::size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        uri.Fragment = EscapeComponent(rest.substr(hash));
        rest = rest.substr(0, hash);
    }
    const std::size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        uri.Query = EscapeComponent(rest.substr(question));
        rest = rest.substr(0, question);
    }

    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        ParseAuthority(url, rest.substr(0, slash), uri);
        if (uri.Port < 0) uri.Port = DefaultPort(uri.Scheme);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
        uri.AbsolutePath = rest.empty() ? "/" : RemoveDotSegments(EscapeComponent(rest));
    } else {
        if (rest.empty()) ThrowBadUri(url, "nothing after the scheme");
        uri.AbsolutePath = EscapeComponent(rest);
    }
    return uri;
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
