/*
 * Converts between text, bytes and Base64, and strips a leading byte order mark. The URL-safe pair
 * is a thin layer over the plain Base64 pair: it swaps two alphabet characters and drops or
 * restores the padding. Decoding is strict and throws on malformed text.
 */
#include "host/core/Common.h"

#include "engine/core/Error.h"
#include "engine/core/Utf8.h"

#include <algorithm>
#include <cstring>

namespace tilehost::host {
namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool HasBOM(ByteView buffer)
{
    // The size test comes first so that the comparison cannot read past the end. It asks for more
    // than three bytes, so something is left once the mark is cut.
    return buffer.size() > 3 && std::equal(std::begin(Common::BOM), std::end(Common::BOM), buffer.begin());
}

std::string_view AsText(ByteView bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

int Base64Value(char c)
{
    // The ranges follow kBase64Alphabet and must stay in step with it: 'a' gives 26, '0' gives 52.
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

} // namespace

Bytes Common::GetBytesUTF8(std::string_view str)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(str.data());
    return Bytes(bytes, bytes + str.size());
}

std::string Common::RemoveBOMRetString(ByteView buffer)
{
    // The mark is skipped in the view, so the caller's buffer is untouched.
    return engine::ToValidUtf8(AsText(HasBOM(buffer) ? buffer.subspan(3) : buffer));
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
    // Padding can go because the length alone tells how much there was. The bytes FB FF encode as
    // "+/8=" and leave here as "-_8".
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
    // "-_8" has become "+/8", so r is 3 and one "=" completes it. Text that already has its
    // padding, with no spaces, gives 0 and stays as it is.
    const std::size_t r = text.size() % 4;
    if (r == 3) text += "=";
    if (r == 2) text += "==";
    return Base64Decode(text);
}

std::string Common::Base64Encode(ByteView bytes)
{
    std::string out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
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
        // Absent bytes count as zero bits. The single byte 41 makes v 410000 in hex, whose top two
        // sextets are both 16, giving "QQ==".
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
    // Builds the error and leaves the throw to the caller; long input is cut to 64 characters in
    // the message.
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
            // A group needs two real characters to hold one byte. This also rejects a "=" that
            // would open a new group, so no more than two are ever accepted.
            if (count < 2) throw fail("misplaced padding");
            ++padding;
            // Padding still shifts, keeping the bytes in their places for the step below.
            group <<= 6;
        } else {
            const int v = Base64Value(c);
            if (v < 0) throw fail("bad character");
            if (padding > 0) throw fail("data after padding");
            group = (group << 6) | static_cast<std::uint32_t>(v);
        }
        if (++count == 4) {
            out.push_back(static_cast<std::uint8_t>(group >> 16));
            // Each "=" drops one byte from the end: "QQ==" yields just 41.
            if (padding < 2) out.push_back(static_cast<std::uint8_t>(group >> 8));
            if (padding < 1) out.push_back(static_cast<std::uint8_t>(group));
            count = 0;
            group = 0;
        }
    }
    if (count != 0) throw fail("length is not a multiple of four");
    return out;
}

} // namespace tilehost::host
