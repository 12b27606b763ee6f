/*
 * Checks how sprites are cut from a texture, either as one sprite over the whole image or as named
 * rectangles listed in JSON. Each test decodes the same 16x8 image through `Sheet()` and hands it
 * to `Sprite::WholeTexture` or `SpriteSheet::Parse`. The JSON counts rows from the image's top
 * while `GetRect()` counts them from the bottom, so the expected numbers differ between the two.
 * The last test feeds broken JSON and looks only at the text of the error.
 */
#include "engine/assets/Fixtures.h"
#include "engine/assets/SpriteSheet.h"
#include "engine/core/Error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using tilehost::Error;
using tilehost::engine::FilterMode;
using tilehost::engine::Rect;
using tilehost::engine::Sprite;
using tilehost::engine::SpriteBorder;
using tilehost::engine::SpriteSheet;
using tilehost::engine::Texture;
using tilehost::engine::Vector2;
using tilehost::test::Fixture;

namespace {

std::shared_ptr<Texture> Sheet()
{
    return Texture::Decode("ui/sheet", Fixture("sheet16x8.png"));
}

} // namespace

TEST(SpriteTest, LoneImageIsOneSprite)
{
    const auto sprite = Sprite::WholeTexture("ui/sheet", Sheet());
    EXPECT_EQ(sprite->GetRect(), (Rect{0, 0, 16, 8}));
    EXPECT_EQ(sprite->Pivot(), (Vector2{0.5f, 0.5f}));
    EXPECT_EQ(sprite->Border(), SpriteBorder{});
    const auto uv = sprite->Uv();
    EXPECT_FLOAT_EQ(uv.u0, 0);
    EXPECT_FLOAT_EQ(uv.v0, 0);
    EXPECT_FLOAT_EQ(uv.u1, 1);
    EXPECT_FLOAT_EQ(uv.v1, 1);
}

TEST(SpriteTest, SheetCutsNamedSpritesFromTheTopLeft)
{
    // The filter is given in the sheet's JSON but is read back from the texture, so parsing has to
    // pass it on.
    const auto sheet = SpriteSheet::Parse(R"({"filter": "point", "pixelsPerUnit": 32, "sprites": [
        {"name": "white", "rect": [0, 0, 8, 8], "border": [1, 2, 3, 4]},
        {"name": "blue-top", "rect": [8, 0, 8, 2], "pivot": [0, 1]}]})",
                                          Sheet(), "ui/sheet");
    ASSERT_EQ(sheet.Sprites().size(), 2u);
    EXPECT_EQ(sheet.GetTexture()->Filter(), FilterMode::Point);
    const auto white = sheet.Find("white");
    ASSERT_TRUE(white);
    EXPECT_EQ(white->Border(), (SpriteBorder{1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(white->PixelsPerUnit(), 32);

    const auto blue = sheet.Find("blue-top");
    ASSERT_TRUE(blue);
    // Two rows from the image's top are rows 6..7 counted from its bottom.
    EXPECT_EQ(blue->GetRect(), (Rect{8, 6, 8, 2}));
    EXPECT_EQ(blue->Pivot(), (Vector2{0, 1}));
    // UVs run down from the top, unlike the rect: u0 = 8/16, v0 = 0/8 and v1 = 2/8.
    const auto uv = blue->Uv();
    EXPECT_FLOAT_EQ(uv.u0, 0.5f);
    EXPECT_FLOAT_EQ(uv.v0, 0.0f);
    EXPECT_FLOAT_EQ(uv.v1, 0.25f);
    // The texel under the sprite's top-left UV is blue.
    EXPECT_EQ(blue->GetTexture()->GetPixel(static_cast<int>(uv.u0 * 16), static_cast<int>(uv.v0 * 8)).b, 255);
    EXPECT_EQ(sheet.Find("missing"), nullptr);
}

TEST(SpriteTest, BadSheetsNameTheFileAndSprite)
{
    // Pairs a bad sheet with text its error must contain. A sprite without a name is reported by
    // its index from 0. "wide" ends at column 10 + 8 = 18 of 16, and the border of "b" needs 3 + 3
    // = 6 pixels of a sprite 4 across.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"{", "invalid JSON"},
        {"[]", "JSON object"},
        {R"({"sprites": 3})", "\"sprites\""},
        {R"({"sprites": [{"rect": [0, 0, 1, 1]}]})", "sprite #0"},
        {R"({"sprites": [{"name": "a", "rect": [0, 0, 1]}]})", "sprite \"a\" \"rect\""},
        {R"({"sprites": [{"name": "a", "rect": [0, 0, 1, 1]}, {"name": "a", "rect": [0, 0, 1, 1]}]})",
         "listed twice"},
        {R"({"sprites": [{"name": "wide", "rect": [10, 0, 8, 8]}]})", "not inside"},
        {R"({"sprites": [{"name": "b", "rect": [0, 0, 4, 4], "border": [3, 0, 3, 0]}]})", "border"},
        {R"({"filter": "fancy", "sprites": []})", "\"filter\""},
    };
    for (const auto& [json, expected] : cases) {
        try {
            SpriteSheet::Parse(json, Sheet(), "ui/bad");
            ADD_FAILURE() << json << " parsed";
        } catch (const Error& error) {
            // The asset name must be in the message as well as the detail, or a bad sheet could
            // not be found among many.
            EXPECT_THAT(error.what(), HasSubstr("ui/bad")) << json;
            EXPECT_THAT(error.what(), HasSubstr(expected)) << json;
        }
    }
}
