/*
 * Loads fonts through Font and checks their metrics, glyph bitmaps, coverage and errors. Expected
 * sizes are worked out from DejaVu Sans's own design units as units / 2048 * pixel size, with
 * about a pixel allowed for rounding. The default font is tested apart, for Latin and Chinese
 * coverage and for the message given when its file is absent. The tests read fonts installed on
 * the machine, so they fail where those are missing.
 */
#include "engine/assets/Font.h"
#include "engine/core/Error.h"
#include "engine/core/Files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using ::testing::HasSubstr;
using tilehost::Error;
using tilehost::engine::Font;
using tilehost::engine::ReadFileBytes;

namespace {

// The place where Debian and Ubuntu packages install the font.
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::shared_ptr<Font> DejaVu()
{
    return Font::Decode("DejaVuSans", ReadFileBytes(kDejaVu));
}

} // namespace

TEST(FontTest, FaceAndGlyphMetricsOfDejaVuSans)
{
    const auto font = DejaVu();
    EXPECT_EQ(font->FamilyName(), "DejaVu Sans");
    // DejaVu Sans: 2048 units per em, ascender 1901, descender -483, 'A' advances 1401 units.
    const auto face = font->Metrics(32);
    // 1901 / 2048 * 32 is about 29.7 pixels. The descent below is negative, so subtracting it from
    // the ascent gives the full height of the face.
    EXPECT_NEAR(face.ascent, 1901.0 / 2048 * 32, 1.0);
    EXPECT_NEAR(face.descent, -483.0 / 2048 * 32, 1.0);
    EXPECT_GE(face.lineHeight, face.ascent - face.descent - 1);

    const auto a = font->Glyph(U'A', 32);
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->advance, 1401.0 / 2048 * 32, 1.0);
    EXPECT_NEAR(a->height, 1493.0 / 2048 * 32, 1.5); // cap height
    EXPECT_NEAR(a->bearingY, a->height, 1);          // 'A' stands on the baseline
    EXPECT_GT(a->width, 15);

    const auto space = font->Glyph(U' ', 32);
    ASSERT_TRUE(space);
    // A space has nothing to draw but still moves the pen on.
    EXPECT_EQ(space->width, 0);
    EXPECT_GT(space->advance, 5);
    // Sizes scale the metrics.
    EXPECT_NEAR(font->Glyph(U'A', 64)->advance, 2 * a->advance, 1.0);
}

TEST(FontTest, RasterisesCoverageBitmaps)
{
    const auto font = DejaVu();
    const auto bitmap = font->Rasterize(U'I', 40);
    ASSERT_TRUE(bitmap);
    const auto& m = bitmap->metrics;
    // One byte per pixel with no padding between rows, which is what makes the row * width +
    // column indexing below valid.
    ASSERT_EQ(bitmap->alpha.size(), static_cast<std::size_t>(m.width * m.height));
    // 'I' is a filled bar: its middle row is fully covered in the middle and the bitmap has
    // no empty rows.
    const int mid = m.height / 2;
    EXPECT_EQ(bitmap->alpha[mid * m.width + m.width / 2], 255);
    for (int row = 0; row < m.height; ++row) {
        const auto begin = bitmap->alpha.begin() + row * m.width;
        // The brightest pixel of the row: a 0 here would mean an empty row, so the bitmap would
        // not be cropped to the glyph.
        EXPECT_GT(*std::max_element(begin, begin + m.width), 0) << row;
    }
}

TEST(FontTest, HasGlyphTellsMissingCodepoints)
{
    const auto dejavu = DejaVu();
    EXPECT_TRUE(dejavu->HasGlyph(U'A'));
    // DejaVu Sans lacks this character. Glyph and Rasterize then return an empty optional instead
    // of a substitute box.
    EXPECT_FALSE(dejavu->HasGlyph(U'中'));
    EXPECT_FALSE(dejavu->Glyph(U'中', 16).has_value());
    EXPECT_FALSE(dejavu->Rasterize(U'中', 16).has_value());
}

TEST(FontTest, DefaultFontCoversLatinAndChinese)
{
    const auto font = Font::LoadDefault();
    EXPECT_GE(font->FaceCount(), 1);
    for (char32_t c : {U'A', U'z', U'中', U'麻', U'将', U'发'})
        EXPECT_TRUE(font->HasGlyph(c)) << std::hex << static_cast<std::uint32_t>(c);
    const auto glyph = font->Rasterize(U'中', 24);
    ASSERT_TRUE(glyph);
    EXPECT_GT(glyph->metrics.width, 10);
}

TEST(FontTest, MissingDefaultFontSaysWhereAndWhat)
{
    // LoadDefault takes its path from this variable, so a path that does not exist forces the
    // failure. The message has to name both the path and the package to install.
    setenv("TILEHOST_DEFAULT_FONT", "/nonexistent/font.ttc", 1);
    try {
        Font::LoadDefault();
        ADD_FAILURE() << "loaded";
    } catch (const Error& error) {
        EXPECT_THAT(error.what(), HasSubstr("/nonexistent/font.ttc"));
        EXPECT_THAT(error.what(), HasSubstr("fonts-wqy-microhei"));
    }
    // The environment belongs to the whole process; left set, the variable would break later
    // LoadDefault calls in the same run.
    unsetenv("TILEHOST_DEFAULT_FONT");
}

TEST(FontTest, RefusesBytesThatAreNoFont)
{
    auto truncated = ReadFileBytes(kDejaVu);
    // Keeps the font's opening signature but cuts off its glyph data.
    truncated.resize(100);
    for (const auto& bytes :
         {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{'n', 'o', 'p', 'e'}, truncated}) {
        try {
            Font::Decode("broken.ttf", bytes);
            ADD_FAILURE() << "decoded " << bytes.size() << " bytes";
        } catch (const Error& error) {
            EXPECT_THAT(error.what(), HasSubstr("\"broken.ttf\""));
        }
    }
    // The file holds a single face, so index 5 does not exist. The two sizes below, 0 and 5000,
    // are refused as well.
    EXPECT_THROW(Font::Decode("face 5", ReadFileBytes(kDejaVu), 5), Error);
    EXPECT_THROW(DejaVu()->Metrics(0), Error);
    EXPECT_THROW(DejaVu()->Metrics(5000), Error);
}
