/*
 * Checks text in one forward pass, skipping ASCII in blocks and testing each longer sequence by
 * its lead byte, and stops at the first malformed one.
 */
#include "host/net/socket/codec/Utf8.h"

#include <cstdint>
#include <cstring>

namespace tilehost::host {

bool IsValidUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        // Plain ASCII, the common case, eight bytes at a time.
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
        }
        const std::uint8_t b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        std::size_t n;
        std::uint8_t lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            n = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 2;
            // Narrowing the second byte is enough: E0 and F0 raise the floor to shut out overlong
            // forms, ED stops before the surrogates at D800, and F4 stops at 10FFFF.
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 3;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        // The lead needs n more bytes: E2 82 at the end has n = 2 but only 2 bytes left, so it
        // fails before p[2] is read.
        if (static_cast<std::size_t>(end - p) <= n) return false;
        if (p[1] < lo || p[1] > hi) return false;
        for (std::size_t i = 2; i <= n; ++i)
            if ((p[i] & 0xC0) != 0x80) return false;
        p += n + 1;
    }
    return true;
}

} // namespace tilehost::host
