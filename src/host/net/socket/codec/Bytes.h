#pragma once
// Byte buffers of the wire format: owned for what we build, viewed for what we read.
#include <cstdint>
#include <span>
#include <vector>

namespace tilehost::host {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

} // namespace tilehost::host
