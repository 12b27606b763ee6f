#pragma once
// Primitive decodings of the body codec. Every read is bounded: data that ends inside a value,
// or a varint that does not fit 32 bits, raises an error instead of reading on.
#include "host/net/socket/codec/Bytes.h"

#include <cstddef>
#include <cstdint>

namespace tilehost::host {

class Decoder {
  public:
    // Varint at `offset`; `length` receives the number of bytes it took.
    static std::uint32_t decodeUInt32(std::size_t offset, ByteView bytes, std::size_t& length);
    // Varint at the start of `bytes`.
    static std::uint32_t decodeUInt32(ByteView bytes);
    // Zigzag-decoded varint at the start of `bytes`.
    static std::int32_t decodeSInt32(ByteView bytes);

    static std::int32_t unzigzag(std::uint32_t z)
    {
        return static_cast<std::int32_t>((z >> 1) ^ (0u - (z & 1u)));
    }
    // Little-endian IEEE 754 values at `at`; the caller has checked that the bytes exist.
    static float readFloat(const std::uint8_t* at);
    static double readDouble(const std::uint8_t* at);
};

} // namespace tilehost::host
