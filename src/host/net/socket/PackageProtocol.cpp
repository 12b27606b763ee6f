/*
 * Adds the four-byte header to an outgoing body and takes it off a received frame. Neither
 * direction keeps state, and cutting a stream into whole frames is left to the transport.
 */
#include "host/net/socket/PackageProtocol.h"

#include "engine/core/Error.h"

#include <string>

namespace tilehost::host {

Bytes PackageProtocol::encode(PackageType type)
{
    return encode(type, {});
}

Bytes PackageProtocol::encode(PackageType type, ByteView body)
{
    // A larger size would lose its upper bits in the three length bytes below.
    if (body.size() > MAX_BODY_LENGTH)
        throw Error("PackageProtocol.encode: a body of " + std::to_string(body.size()) +
                    " bytes exceeds the largest frame body of " + std::to_string(MAX_BODY_LENGTH) + " bytes");
    Bytes frame;
    frame.reserve(HEADER_LENGTH + body.size());
    frame.push_back(static_cast<std::uint8_t>(type));
    // Big-endian: a body of 300 bytes gives 0, 1, 44.
    frame.push_back(static_cast<std::uint8_t>(body.size() >> 16));
    frame.push_back(static_cast<std::uint8_t>(body.size() >> 8));
    frame.push_back(static_cast<std::uint8_t>(body.size()));
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

// Expects exactly one frame, since the body is everything after the header and length is counted
// from it, not read from bytes 1 to 3.
Package PackageProtocol::decode(ByteView frame)
{
    if (frame.size() < HEADER_LENGTH)
        throw Error("PackageProtocol.decode: a frame of " + std::to_string(frame.size()) +
                    " bytes is shorter than its header");
    Package package;
    package.type = static_cast<PackageType>(frame[0]);
    package.body.assign(frame.begin() + HEADER_LENGTH, frame.end());
    package.length = static_cast<std::int32_t>(package.body.size());
    return package;
}

} // namespace tilehost::host
