/*
 * Enciphers and deciphers a run of words in place, each word mixed with its two neighbours, the
 * key and a running sum; deciphering undoes the steps in exactly the reverse order.
 */
#include "host/resources/Xxtea.h"

namespace tilehost::host {

namespace {
constexpr std::uint32_t kDelta = 0x9E3779B9u;

inline std::uint32_t Mx(std::uint32_t z, std::uint32_t y, std::uint32_t sum, std::size_t p, std::uint32_t e,
                        const XxteaKey& k)
{
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}
} // namespace

void XxteaEncipher(std::span<std::uint32_t> v, const XxteaKey& key)
{
    const std::size_t n = v.size();
    if (n < 2) return;
    // Short messages get more rounds: 2 words give 6 + 26 = 32, and from 53 words on it is 6.
    std::uint32_t rounds = 6 + static_cast<std::uint32_t>(52 / n);
    std::uint32_t sum = 0;
    std::uint32_t z = v[n - 1];
    do {
        sum += kDelta;
        const std::uint32_t e = (sum >> 2) & 3;
        std::size_t p = 0;
        for (; p < n - 1; ++p) {
            const std::uint32_t y = v[p + 1];
            z = v[p] += Mx(z, y, sum, p, e, key);
        }
        const std::uint32_t y = v[0];
        z = v[n - 1] += Mx(z, y, sum, p, e, key);
    } while (--rounds != 0);
}

void XxteaDecipher(std::span<std::uint32_t> v, const XxteaKey& key)
{
    const std::size_t n = v.size();
    if (n < 2) return;
    std::uint32_t rounds = 6 + static_cast<std::uint32_t>(52 / n);
    // Starts at the sum enciphering ended with, wrapping modulo 2^32 in the same way, and is
    // lowered after each round, so both directions must compute the same number of rounds.
    std::uint32_t sum = rounds * kDelta;
    std::uint32_t y = v[0];
    do {
        const std::uint32_t e = (sum >> 2) & 3;
        std::size_t p = n - 1;
        for (; p > 0; --p) {
            const std::uint32_t z = v[p - 1];
            y = v[p] -= Mx(z, y, sum, p, e, key);
        }
        const std::uint32_t z = v[n - 1];
        y = v[0] -= Mx(z, y, sum, p, e, key);
        sum -= kDelta;
    } while (--rounds != 0);
}

} // namespace tilehost::host
