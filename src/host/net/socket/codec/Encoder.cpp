/*
 * Turns single numbers into bytes, and numeric text into numbers. The write functions append to
 * the caller's buffer and the encode functions wrap them around a new one; text is parsed first,
 * so a bad number throws before anything is written.
 */
#include "host/net/socket/codec/Encoder.h"

#include "engine/core/Error.h"

#include <bit>
#include <charconv>
#include <cstring>

namespace tilehost::host {

namespace {

template <typename T> T ParseInteger(std::string_view text, const char* typeName)
{
    T value{};
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars accepts no leading plus, so it is stepped over here.
    if (!text.empty() && text.front() == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, value);
    // "12a" fails because parsing stops before the end, and a number too large for T fails through
    // `ec`.
    if (text.empty() || ec != std::errc() || end != last)
        throw Error("'" + std::string(text) + "' is not a " + typeName);
    return value;
}

template <typename T> void WriteLittleEndian(Bytes& out, T value)
{
    unsigned char raw[sizeof(T)];
    // The float 1.0 goes out as 00 00 80 3F on either byte order.
    std::memcpy(raw, &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
        for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
            std::swap(raw[i], raw[sizeof(T) - 1 - i]);
    for (unsigned char b : raw)
        out.push_back(b);
}

} // namespace

void Encoder::writeUInt32(Bytes& out, std::uint32_t n)
{
    while (n >= 0x80) {
        // The cast keeps the low eight bits, with the top one set to say that more follows: 300
        // becomes AC, then 02.
        out.push_back(static_cast<std::uint8_t>(n | 0x80));
        n >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(n));
}

void Encoder::writeFloat(Bytes& out, float f)
{
    WriteLittleEndian(out, f);
}

void Encoder::writeDouble(Bytes& out, double d)
{
    WriteLittleEndian(out, d);
}

std::uint32_t Encoder::parseUInt32(std::string_view text)
{
    if (!text.empty() && text.front() == '-') throw Error("'" + std::string(text) + "' is not a uInt32");
    return ParseInteger<std::uint32_t>(text, "uInt32");
}

std::int32_t Encoder::parseSInt32(std::string_view text)
{
    return ParseInteger<std::int32_t>(text, "sInt32");
}

Bytes Encoder::encodeUInt32(std::uint32_t n)
{
    Bytes out;
    writeUInt32(out, n);
    return out;
}

Bytes Encoder::encodeUInt32(std::string_view text)
{
    return encodeUInt32(parseUInt32(text));
}

Bytes Encoder::encodeSInt32(std::int32_t n)
{
    // Zigzag maps 0, -1, 1, -2 to 0, 1, 2, 3.
    return encodeUInt32(zigzag(n));
}

Bytes Encoder::encodeSInt32(std::string_view text)
{
    return encodeSInt32(parseSInt32(text));
}

Bytes Encoder::encodeFloat(float f)
{
    Bytes out;
    writeFloat(out, f);
    return out;
}

} // namespace tilehost::host
