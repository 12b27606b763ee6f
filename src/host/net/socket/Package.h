#pragma once
// One received package frame: its type and body.
#include "host/net/socket/PackageType.h"
#include "host/net/socket/codec/Bytes.h"

#include <cstdint>

namespace tilehost::host {

struct Package {
    PackageType type = PackageType::PKG_DATA;
    std::int32_t length = 0; // the body's byte count
    Bytes body;
};

} // namespace tilehost::host
