#pragma once
// Compares a drawn image with an expected one, channel by channel, for golden-image tests and for
// checking that a window and the headless renderer show the same thing.
#include "engine/render/Bitmap.h"

#include <string>

namespace tilehost::engine {

struct ImageDiff {
    bool sizesDiffer = false;
    int differingPixels = 0; // pixels with some channel off by more than the tolerance
    int largestDelta = 0;    // the largest channel difference seen anywhere
    int worstX = -1, worstY = -1;
    // The box around every differing pixel (empty when none differ).
    int minX = 0, minY = 0, maxX = -1, maxY = -1;
    // The expected image dimmed, differing pixels in red (brighter for larger differences).
    Bitmap picture;

    // "12 pixels differ by more than 3 (largest 80 at 10,4; within x 8..20, y 2..6)".
    std::string Describe(int tolerance) const;
};

// Each channel of each pixel may differ by up to `tolerance` (0..255) without counting.
ImageDiff CompareImages(const Bitmap& actual, const Bitmap& expected, int tolerance);

} // namespace tilehost::engine
