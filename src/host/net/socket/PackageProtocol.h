#pragma once
// Builds and splits package frames: a type byte, a 24-bit big-endian body length, the body.
#include "host/net/socket/Package.h"

#include <cstddef>

namespace tilehost::host {

class PackageProtocol {
  public:
    static constexpr std::size_t HEADER_LENGTH = 4;
    // The largest body the 24-bit length can express.
    static constexpr std::size_t MAX_BODY_LENGTH = (1u << 24) - 1;

    // The 4-byte frame of a package without body.
    static Bytes encode(PackageType type);
    // Header and body; a body longer than MAX_BODY_LENGTH raises an error and builds nothing.
    static Bytes encode(PackageType type, ByteView body);
    // One whole frame: the type from byte 0, the body after the header. A frame shorter than
    // its header raises an error.
    static Package decode(ByteView frame);
};

} // namespace tilehost::host
