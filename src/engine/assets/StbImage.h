#pragma once
// The stb_image decoder, compiled in StbImage.cpp alone (PNG only), so the rest of the engine
// sees four plain functions.
#include <cstdint>

namespace tilehost::engine::stb {

// The image's size from its header; false when the bytes are no PNG.
bool Info(const std::uint8_t* bytes, int length, int* width, int* height);
// RGBA pixels, top row first, to be freed with Free; null on failure.
std::uint8_t* LoadRgba(const std::uint8_t* bytes, int length, int* width, int* height);
void Free(std::uint8_t* pixels);
// Why the last call on this thread failed.
const char* FailureReason();

} // namespace tilehost::engine::stb
