// PNG files and image comparison: what the golden-image tests stand on.
#include "engine/render/ImageDiff.h"

#include "../assets/TempDir.h"
#include "GoldenImage.h"
#include "engine/core/Error.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tilehost::engine {
namespace {

TEST(Bitmap, PngRoundTripAndBadFiles)
{
    test::TempDir dir;
    Bitmap image(3, 2, {1, 2, 3, 255});
    // The odd pixel sits in the last column and row of an image that is not square, so swapped
    // axes or flipped rows would show. Its low alpha of 25 checks that the colour is kept as given
    // and not scaled by alpha.
    image.Set(2, 1, {200, 100, 50, 25});
    // The folder "sub" is not made here, so writing has to create it.
    WritePng(dir.Path() / "sub" / "x.png", image);
    const Bitmap back = ReadPng(dir.Path() / "sub" / "x.png");
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, image.rgba);

    EXPECT_THROW(ReadPng(dir.Path() / "missing.png"), Error);
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before it is read.
    std::ofstream(dir.Path() / "junk.png") << "not a picture";
    EXPECT_THROW(ReadPng(dir.Path() / "junk.png"), Error);
    EXPECT_THROW(WritePng(dir.Path() / "empty.png", Bitmap{}), Error);
}

TEST(ImageDiff, CountsPixelsBeyondTheToleranceAndSaysWhere)
{
    Bitmap expected(10, 10, {100, 100, 100, 255});
    Bitmap actual = expected;
    actual.Set(2, 3, {103, 100, 100, 255}); // within a tolerance of 3
    actual.Set(5, 6, {100, 180, 100, 255});
    // Differences count in both directions: 90 against 100 is 10. The box in the description spans
    // only the two counted pixels, so (2, 3) does not widen it.
    actual.Set(7, 4, {100, 100, 90, 255});

    const ImageDiff diff = CompareImages(actual, expected, 3);
    EXPECT_EQ(diff.differingPixels, 2);
    EXPECT_EQ(diff.largestDelta, 80);
    EXPECT_EQ(diff.worstX, 5);
    EXPECT_EQ(diff.worstY, 6);
    EXPECT_EQ(diff.Describe(3), "2 pixels differ by more than 3 (largest 80 at 5,6; within x 5..7, y 4..6)");
    EXPECT_GT(diff.picture.At(5, 6).r, 200);
    // An unchanged pixel is dimmed to a quarter, 100 to 25, so that the marked ones stand out.
    EXPECT_EQ(diff.picture.At(0, 0), (Color32{25, 25, 25, 255}));

    // The limit is inclusive: a difference of exactly 80 passes a tolerance of 80.
    EXPECT_EQ(CompareImages(actual, expected, 80).differingPixels, 0);
    EXPECT_TRUE(CompareImages(Bitmap(2, 2), expected, 0).sizesDiffer);
}

TEST(GoldenImage, AFailureWritesTheDrawnImageAndTheDiff)
{
    if (std::getenv("TILEHOST_BLESS"))
        GTEST_SKIP() << "blessing would overwrite this test's own golden image";
    Bitmap wrong(4, 4, {255, 0, 255, 255});
    // Magenta against black is off by 255 in red and blue at all 4 x 4 pixels, hence the 16 in the
    // message.
    const auto result = test::MatchesGolden(wrong, "engine/render/golden/checks-itself.png");
    ASSERT_FALSE(result) << "the golden image is a 4x4 black square";
    EXPECT_NE(std::string(result.message()).find("16 pixels differ"), std::string::npos) << result.message();
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(TILEHOST_BINARY_DIR) / "golden-failures" /
                                        "checks-itself.diff.png"));
    EXPECT_TRUE(test::MatchesGolden(Bitmap(4, 4, {0, 0, 0, 255}), "engine/render/golden/checks-itself.png"));
}

} // namespace
} // namespace tilehost::engine
