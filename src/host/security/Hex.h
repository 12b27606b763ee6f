#pragma once
// Lowercase hexadecimal text of digests.
#include "host/core/Common.h"

#include <string>

namespace tilehost::host {

std::string LowerHex(ByteView bytes);

} // namespace tilehost::host
