/*
 * Writes each byte as two digits, high half first: 0x0A becomes "0a", and empty input gives empty
 * text.
 */
#include "host/security/Hex.h"

namespace tilehost::host {

std::string LowerHex(ByteView bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
    }
    return out;
}

} // namespace tilehost::host
