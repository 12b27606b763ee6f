/*
 * Compares two bitmaps in one row-by-row pass that gathers the count, the bounding box, the worst
 * pixel and a marked-up picture together, then turns those numbers into a sentence. Bitmaps of
 * different size are not compared pixel by pixel.
 */
#include "engine/render/ImageDiff.h"

#include <algorithm>
#include <cstdlib>

namespace tilehost::engine {

ImageDiff CompareImages(const Bitmap& actual, const Bitmap& expected, int tolerance)
{
    ImageDiff diff;
    if (actual.width != expected.width || actual.height != expected.height) {
        diff.sizesDiffer = true;
        // Counts the larger area whole: 10x10 against 20x10 gives 200. The picture stays empty.
        diff.differingPixels = std::max(actual.width * actual.height, expected.width * expected.height);
        return diff;
    }
    diff.picture = Bitmap(expected.width, expected.height);
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            const Color32 a = actual.At(x, y), e = expected.At(x, y);
            const int delta = std::max(
                {std::abs(a.r - e.r), std::abs(a.g - e.g), std::abs(a.b - e.b), std::abs(a.a - e.a)});
            if (delta > tolerance) {
                ++diff.differingPixels;
                // maxX is still -1 at the first differing pixel, which starts the box, so both
                // minimums must be set before maxX.
                diff.minX = diff.maxX < 0 ? x : std::min(diff.minX, x);
                diff.minY = diff.maxX < 0 ? y : diff.minY;
                diff.maxX = std::max(diff.maxX, x);
                // Rows come in ascending order, so the latest y is the largest.
                diff.maxY = y;
                // A delta of 10 gives red 84; from 96 up it is 255.
                diff.picture.Set(x, y,
                                 {static_cast<std::uint8_t>(std::clamp(delta * 2 + 64, 0, 255)), 0, 0, 255});
            } else {
                const auto dim = [](std::uint8_t c) { return static_cast<std::uint8_t>(c / 4); };
                diff.picture.Set(x, y, {dim(e.r), dim(e.g), dim(e.b), 255});
            }
            // Also tracks deltas within the tolerance, which Describe reports when nothing
            // differs; ties keep the first pixel.
            if (delta > diff.largestDelta) {
                diff.largestDelta = delta;
                diff.worstX = x;
                diff.worstY = y;
            }
        }
    }
    return diff;
}

std::string ImageDiff::Describe(int tolerance) const
{
    if (sizesDiffer) return "the images differ in size";
    if (differingPixels == 0)
        return "no pixel differs by more than " + std::to_string(tolerance) + " (largest " +
               std::to_string(largestDelta) + ")";
    auto n = [](int v) { return std::to_string(v); };
    return n(differingPixels) + " pixels differ by more than " + n(tolerance) + " (largest " +
           n(largestDelta) + " at " + n(worstX) + "," + n(worstY) + "; within x " + n(minX) + ".." + n(maxX) +
           ", y " + n(minY) + ".." + n(maxY) + ")";
}

} // namespace tilehost::engine
