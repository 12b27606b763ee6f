#pragma once
// A picture in memory (a bitmap, not the UI's Image component): RGBA8 pixels, row-major, top row
// first. What the renderer reads back from a drawn frame, what screenshots and golden images are
// made of.
#include "engine/core/Color.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace tilehost::engine {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4 bytes

    Bitmap() = default;
    // width x height pixels of `fill`.
    Bitmap(int width, int height, Color32 fill = {0, 0, 0, 0});

    // x from the left, y from the top; no bounds check beyond a debug assertion.
    Color32 At(int x, int y) const;
    void Set(int x, int y, Color32 color);
};

// Writes `image` as a PNG file (stb_image_write); throws tilehost::Error naming the path when
// the image is empty or the file cannot be written.
void WritePng(const std::filesystem::path& path, const Bitmap& image);
// Reads a PNG or JPEG as RGBA8; throws tilehost::Error naming the path when it is missing,
// damaged or larger than a texture may be.
Bitmap ReadPng(const std::filesystem::path& path);

} // namespace tilehost::engine
