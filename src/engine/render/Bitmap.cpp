/*
 * Stores an image as one row-major array of four bytes per pixel (red, green, blue, alpha) and
 * moves it to and from PNG files. WritePng checks the array against the dimensions, encodes into
 * memory and only then touches the disk, while ReadPng goes through the engine's texture decoder.
 */
#include "engine/render/Bitmap.h"

#include "engine/assets/Texture.h"
#include "engine/core/Error.h"
#include "engine/core/Files.h"

#include <cassert>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace tilehost::engine {

namespace {

// Appends, so the encoder may deliver its output in several pieces.
void WriteToFile(void* context, void* data, int size)
{
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), p, p + size);
}
} // namespace

// The cast comes first so that the product is computed in size_t and not in int.
Bitmap::Bitmap(int w, int h, Color32 fill) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4)
{
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = fill.r;
        rgba[i + 1] = fill.g;
        rgba[i + 2] = fill.b;
        rgba[i + 3] = fill.a;
    }
}

Color32 Bitmap::At(int x, int y) const
{
    assert(x >= 0 && y >= 0 && x < width && y < height);
    // With a width of 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92. The assert is gone in
    // NDEBUG builds, so callers must keep to the range themselves.
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Bitmap::Set(int x, int y, Color32 color)
{
    assert(x >= 0 && y >= 0 && x < width && y < height);
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
}

void WritePng(const std::filesystem::path& path, const Bitmap& image)
{
    // The encoder reads width * height * 4 bytes through a bare pointer, so a shorter array would
    // be read past its end.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        throw Error("cannot write " + path.string() + ": the image is empty or its size is wrong");
    std::vector<std::uint8_t> png;
    if (!stbi_write_png_to_func(WriteToFile, &png, image.width, image.height, 4, image.rgba.data(),
                                image.width * 4))
        throw Error("cannot encode " + path.string() + " as PNG");
    std::error_code ec;
    // With an error code this call does not throw on a file system error; the write below is
    // attempted either way.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    WriteFileBytes(path, png);
}

Bitmap ReadPng(const std::filesystem::path& path)
{
    const auto texture = Texture::Decode(path.string(), ReadFileBytes(path), FilterMode::Point);
    Bitmap image;
    image.width = texture->Width();
    image.height = texture->Height();
    // The pixels are copied, so the bitmap does not depend on the decoded texture's lifetime.
    image.rgba.assign(texture->Pixels().begin(), texture->Pixels().end());
    return image;
}

} // namespace tilehost::engine
