#pragma once
// Kinds of package frame; the value is the frame's first byte.
#include <cstdint>

namespace tilehost::host {

enum class PackageType : std::int32_t {
    PKG_HANDSHAKE = 1,
    PKG_HANDSHAKE_ACK = 2,
    PKG_HEARTBEAT = 3,
    PKG_DATA = 4,
    PKG_KICK = 5,
};

} // namespace tilehost::host
