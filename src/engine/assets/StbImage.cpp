#include "engine/assets/StbImage.h"

// Our own copy of the decoder, private to this file, for PNG only (JPEG goes to libjpeg-turbo).
// (Sanitizer builds compile this file without the non-null check: stb_image copies zero bytes
// from a null buffer for an empty image chunk, which is harmless.)
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>

namespace tilehost::engine::stb {

bool Info(const std::uint8_t* bytes, int length, int* width, int* height)
{
    int channels = 0;
    return stbi_info_from_memory(bytes, length, width, height, &channels) != 0;
}

std::uint8_t* LoadRgba(const std::uint8_t* bytes, int length, int* width, int* height)
{
    int channels = 0;
    return stbi_load_from_memory(bytes, length, width, height, &channels, 4);
}

void Free(std::uint8_t* pixels)
{
    stbi_image_free(pixels);
}

const char* FailureReason()
{
    const char* reason = stbi_failure_reason();
    return reason ? reason : "unknown";
}

} // namespace tilehost::engine::stb
