#pragma once
// Primitive encodings of the body codec: varints, zigzag integers, little-endian floats.
#include "host/net/socket/codec/Bytes.h"

#include <cstdint>
#include <string_view>

namespace tilehost::host {

class Encoder {
  public:
    // Base-128 varint, least significant group first.
    static Bytes encodeUInt32(std::uint32_t n);
    // Same for decimal text; text that is not an unsigned 32-bit number raises an error.
    static Bytes encodeUInt32(std::string_view text);
    // Zigzag form of a signed value as a varint, so small negative numbers stay short.
    static Bytes encodeSInt32(std::int32_t n);
    static Bytes encodeSInt32(std::string_view text);
    // IEEE 754 single precision, little-endian whatever the host's byte order.
    static Bytes encodeFloat(float f);
    // UTF-8 byte count of a string (our strings are UTF-8 already).
    static std::size_t byteLength(std::string_view s) { return s.size(); }

    // Appending forms, so that the message encoder builds no temporary per value.
    static void writeUInt32(Bytes& out, std::uint32_t n);
    static void writeSInt32(Bytes& out, std::int32_t n) { writeUInt32(out, zigzag(n)); }
    static void writeFloat(Bytes& out, float f);
    static void writeDouble(Bytes& out, double d);

    static std::uint32_t zigzag(std::int32_t n)
    {
        return (static_cast<std::uint32_t>(n) << 1) ^ static_cast<std::uint32_t>(n >> 31);
    }
    // Strict decimal text: optional sign (signed only), digits, nothing else; errors name the text.
    static std::uint32_t parseUInt32(std::string_view text);
    static std::int32_t parseSInt32(std::string_view text);
};

} // namespace tilehost::host
