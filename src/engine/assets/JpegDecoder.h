#pragma once
// JPEG decoding through libjpeg-turbo (the stb_image JPEG path of this Debian release writes
// past its Huffman tables on crafted files).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tilehost::engine::jpeg {

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4 bytes, top row first
    std::string error;              // set when decoding failed
};

inline bool LooksLikeJpeg(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// Decodes `bytes`; `acceptSize` is asked with the size from the header before any pixel memory
// is allocated, and decoding stops (with that message as the error) when it returns one.
Decoded Decode(std::span<const std::uint8_t> bytes, std::string (*acceptSize)(int width, int height));

} // namespace tilehost::engine::jpeg
