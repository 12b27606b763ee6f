/*
 * Reads single values from raw bytes: varints group by group, floats through a byte copy. Nothing
 * is remembered between calls, so a caller that walks a buffer must advance its own offset by the
 * returned `length`.
 */
#include "host/net/socket/codec/Decoder.h"

#include "engine/core/Error.h"

#include <bit>
#include <cstring>
#include <string>
#include <utility>

namespace tilehost::host {

namespace {

template <typename T> T ReadLittleEndian(const std::uint8_t* at)
{
    unsigned char raw[sizeof(T)];
    // Copying avoids a misaligned read, since a value may start at any byte of the body.
    std::memcpy(raw, at, sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
        for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
            std::swap(raw[i], raw[sizeof(T) - 1 - i]);
    T value;
    std::memcpy(&value, raw, sizeof(T));
    return value;
}

} // namespace

std::uint32_t Decoder::decodeUInt32(std::size_t offset, ByteView bytes, std::size_t& length)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        if (offset + i >= bytes.size()) throw Error("truncated varint at offset " + std::to_string(offset));
        const std::uint8_t b = bytes[offset + i];
        // The fifth group holds only the top 4 bits of a 32-bit value.
        if (i == 4 && b > 0x0F)
            throw Error("varint at offset " + std::to_string(offset) + " exceeds 32 bits");
        // The bytes AC 02 give 0x2C + (2 << 7) = 44 + 256 = 300, with a length of 2.
        value |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
        if (b < 0x80) {
            length = i + 1;
            return value;
        }
    }
    throw Error("varint at offset " + std::to_string(offset) + " exceeds 32 bits");
}

std::uint32_t Decoder::decodeUInt32(ByteView bytes)
{
    std::size_t length = 0;
    return decodeUInt32(0, bytes, length);
}

std::int32_t Decoder::decodeSInt32(ByteView bytes)
{
    // Wire value 3 becomes 1 ^ 0xFFFFFFFF, which is -2; wire value 4 becomes 2.
    return unzigzag(decodeUInt32(bytes));
}

float Decoder::readFloat(const std::uint8_t* at)
{
    return ReadLittleEndian<float>(at);
}

double Decoder::readDouble(const std::uint8_t* at)
{
    return ReadLittleEndian<double>(at);
}

} // namespace tilehost::host
