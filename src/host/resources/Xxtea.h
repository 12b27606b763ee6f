#pragma once
// The Corrected Block TEA (XXTEA) block function over 32-bit words, in place.
#include <array>
#include <cstdint>
#include <span>

namespace tilehost::host {

using XxteaKey = std::array<std::uint32_t, 4>;

// Messages of fewer than two words are left as they are.
void XxteaEncipher(std::span<std::uint32_t> words, const XxteaKey& key);
void XxteaDecipher(std::span<std::uint32_t> words, const XxteaKey& key);

} // namespace tilehost::host
