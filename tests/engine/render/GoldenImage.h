#pragma once
// Golden-image checks: a drawn frame against a PNG kept under tests/. Each channel of each pixel
// may differ by `tolerance`, and up to `maxDifferingPixels` pixels may differ by more (so that a
// renderer's rounding on an edge does not fail a test, while a moved or missing piece does).
//
// On failure the message says how many pixels differ, by how much and where, and the drawn
// image and a diff picture are written to BUILD/golden-failures/. With TILEHOST_BLESS=1 in the
// environment the drawn image replaces the golden one instead (scripts/bless-golden-images).
#include "engine/render/ImageDiff.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tilehost::test {

struct GoldenTolerance {
    int tolerance = 2;
    int maxDifferingPixels = 0;
};

// `golden` is a path below the source tree's tests/ folder, e.g. "engine/render/golden/quad.png".
inline ::testing::AssertionResult MatchesGolden(const engine::Bitmap& actual, const std::string& golden,
                                                GoldenTolerance limits = {})
{
    namespace fs = std::filesystem;
    const fs::path path = fs::path(TILEHOST_SOURCE_DIR) / "tests" / golden;
    if (const char* bless = std::getenv("TILEHOST_BLESS"); bless && std::string(bless) == "1") {
        engine::WritePng(path, actual);
        return ::testing::AssertionSuccess() << "blessed " << path;
    }
    if (!fs::exists(path))
        return ::testing::AssertionFailure()
               << "no golden image " << path << " (run scripts/bless-golden-images to make it)";
    const engine::Bitmap expected = engine::ReadPng(path);
    const engine::ImageDiff diff = engine::CompareImages(actual, expected, limits.tolerance);
    if (!diff.sizesDiffer && diff.differingPixels <= limits.maxDifferingPixels)
        return ::testing::AssertionSuccess();

    const fs::path failures = fs::path(TILEHOST_BINARY_DIR) / "golden-failures";
    const std::string stem = fs::path(golden).stem().string();
    engine::WritePng(failures / (stem + ".actual.png"), actual);
    auto failure = ::testing::AssertionFailure();
    if (diff.sizesDiffer) {
        failure << golden << ": drawn " << actual.width << "x" << actual.height << ", golden "
                << expected.width << "x" << expected.height;
    } else {
        engine::WritePng(failures / (stem + ".diff.png"), diff.picture);
        failure << golden << ": " << diff.Describe(limits.tolerance) << ", at most "
                << limits.maxDifferingPixels << " allowed";
    }
    return failure << "; drawn image and diff in " << failures;
}

} // namespace tilehost::test
