/*
 * Checks decoding, refusal and editing of textures held as four bytes per pixel with the top row
 * first. Valid input comes from a PNG fixture and from a JPEG encoded in memory; bad input is
 * built from hand-made PNG headers, a cut fixture and raw bytes. The editing test follows the
 * version number, which has to grow after a change to the pixels. The last test shows that a
 * `Handle` notices when its texture is gone.
 */
#include "engine/assets/Texture.h"
#include "engine/assets/Fixtures.h"
#include "engine/core/Error.h"
#include "engine/scene/Handle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstring>

using ::testing::HasSubstr;
using tilehost::Error;
using tilehost::engine::Color32;
using tilehost::engine::FilterMode;
using tilehost::engine::Handle;
using tilehost::engine::Texture;
using tilehost::test::Fixture;

namespace {

// Encodes a plain image of one colour at quality 95. JPEG has no alpha channel, so `colour.a` is
// dropped and three bytes per pixel go in.
std::vector<std::uint8_t> Jpeg(int width, int height, Color32 colour)
{
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < width * height; ++i)
        rgb.insert(rgb.end(), {colour.r, colour.g, colour.b});
    std::vector<std::uint8_t> out;
    // The writer may hand over its output in several pieces, so the callback appends. It captures
    // nothing because a C function pointer is needed; the vector travels through the context
    // pointer instead.
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
            bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data),
                          static_cast<std::uint8_t*>(data) + size);
        },
        &out, width, height, 3, rgb.data(), 95);
    return out;
}

// A PNG signature and IHDR chunk claiming the given size, without any image data.
std::vector<std::uint8_t> PngHeader(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                       0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // PNG stores numbers with the high byte first: 100000 becomes 00 01 86 a0.
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<std::uint8_t>(v >> shift));
    // Eight bits per channel, colour type 6 (RGBA), three zero method bytes, then four zero bytes
    // in the place of the chunk's CRC.
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return bytes;
}

} // namespace

TEST(TextureTest, DecodesPngPixelsTopRowFirst)
{
    const auto texture = Texture::Decode("ui/pixels", Fixture("pixels4x4.png"));
    ASSERT_EQ(texture->Width(), 4);
    ASSERT_EQ(texture->Height(), 4);
    EXPECT_EQ(texture->Name(), "ui/pixels");
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Every pixel differs, so swapped rows or columns show up: (3, 2) is 240, 160, 21,
            // 155. Alpha falls from row to row, so colours multiplied by alpha would not match
            // either.
            const Color32 expected{static_cast<std::uint8_t>(x * 80), static_cast<std::uint8_t>(y * 80),
                                   static_cast<std::uint8_t>(10 + x + 4 * y),
                                   static_cast<std::uint8_t>(255 - y * 50)};
            EXPECT_EQ(texture->GetPixel(x, y), expected) << x << "," << y;
            // Rows are packed without padding: the blue byte of (3, 2) is at (2 * 4 + 3) * 4 + 2 =
            // 46.
            EXPECT_EQ(texture->Pixels()[(y * 4 + x) * 4 + 2], expected.b);
        }
}

TEST(TextureTest, DecodesJpeg)
{
    const auto texture = Texture::Decode("photo", Jpeg(8, 4, {200, 100, 50, 255}));
    EXPECT_EQ(texture->Width(), 8);
    EXPECT_EQ(texture->Height(), 4);
    const Color32 pixel = texture->GetPixel(3, 2);
    // JPEG is lossy, so the colours may be off by a few steps, while alpha is filled in and must
    // be exactly 255.
    EXPECT_NEAR(pixel.r, 200, 4);
    EXPECT_NEAR(pixel.g, 100, 4);
    EXPECT_NEAR(pixel.b, 50, 4);
    EXPECT_EQ(pixel.a, 255);
}

TEST(TextureTest, RefusesBadImagesNamingThem)
{
    auto claimsTooMuch = PngHeader(4, 4); // an image chunk stating 1 GiB, with 3 bytes of it there
    claimsTooMuch.insert(claimsTooMuch.end(), {0x3f, 0xff, 0xff, 0xff, 'I', 'D', 'A', 'T', 1, 2, 3});
    auto lastClaimsTooMuch = PngHeader(4, 4); // the same as the file's last 8 bytes
    lastClaimsTooMuch.insert(lastClaimsTooMuch.end(), {0x3f, 0xff, 0xff, 0xff, 'I', 'D', 'A', 'T'});
    // The closing IEND chunk takes 12 bytes, so cutting 30 also removes 18 bytes of what stands
    // before it.
    auto truncated = Fixture("pixels4x4.png");
    truncated.resize(truncated.size() - 30);
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"empty", {}},
        {"not an image", {'h', 'e', 'l', 'l', 'o'}},
        {"truncated", truncated},
        // Header claims 100000 x 100000: refused before anything is allocated for the pixels.
        {"huge", PngHeader(100000, 100000)},
        {"too many pixels", PngHeader(8192, 8192)},
        {"chunk past the end", claimsTooMuch},
        {"last chunk past the end", lastClaimsTooMuch},
        // Huffman table counts summing past 256 symbols (found by fuzzing; wrote out of bounds).
        {"huffman", {0xff, 0xd8, 0xff, 0xc4, 0xc4, 0x2f, 0,    0,    0,    0,    0,
                     0,    0,    0xc4, 0xc4, 0xc4, 0xc4, 0xc4, 0xc4, 0xc4, 0xc4, 0xc4,
                     0xc4, 0xc4, 0xc4, 0xc4, 0xc4, 0xc4, 0xc4, 0x88, 0x9e, 0xa3, 0x31}},
    };
    for (const auto& [label, bytes] : cases) {
        try {
            // The label becomes part of the texture name, which the error must repeat in quotes.
            // An exception of another type is not caught here and fails the test.
            Texture::Decode(std::string("bad/") + label, bytes);
            ADD_FAILURE() << label << " decoded";
        } catch (const Error& error) {
            EXPECT_THAT(error.what(), HasSubstr(std::string("\"bad/") + label + "\"")) << label;
        }
    }
    EXPECT_THROW(Texture::Create("zero", 0, 4), Error);
    // A 2x2 texture needs 2 * 2 * 4 = 16 bytes, so 15 is one short.
    EXPECT_THROW(Texture::FromPixels("short", 2, 2, std::vector<std::uint8_t>(15)), Error);
}

TEST(TextureTest, PixelWritesBumpTheVersion)
{
    const auto texture = Texture::Create("page", 4, 2, FilterMode::Point);
    EXPECT_EQ(texture->Filter(), FilterMode::Point);
    // A created texture starts out transparent black.
    EXPECT_EQ(texture->GetPixel(1, 1), (Color32{0, 0, 0, 0}));
    auto version = texture->Version();

    texture->SetPixel(1, 1, {1, 2, 3, 4});
    EXPECT_EQ(texture->GetPixel(1, 1), (Color32{1, 2, 3, 4}));
    EXPECT_GT(texture->Version(), version);
    version = texture->Version();

    const std::vector<std::uint8_t> block(2 * 2 * 4, 9);
    // The block covers columns 2..3 and rows 0..1, so (3, 1) changes and its neighbour (1, 1)
    // keeps the value written above.
    texture->SetPixels(2, 0, 2, 2, block);
    EXPECT_EQ(texture->GetPixel(3, 1), (Color32{9, 9, 9, 9}));
    EXPECT_EQ(texture->GetPixel(1, 1), (Color32{1, 2, 3, 4}));
    EXPECT_GT(texture->Version(), version);
    // Columns 3..4 would be needed, but the last one is 3. The write is refused, not clipped.
    EXPECT_THROW(texture->SetPixels(3, 0, 2, 2, block), Error);

    version = texture->Version();
    // The version is compared after both the raw write and `Apply()`, so the test does not say
    // which of the two raises it.
    texture->MutablePixels()[0] = 7;
    texture->Apply();
    EXPECT_EQ(texture->GetPixel(0, 0).r, 7);
    EXPECT_GT(texture->Version(), version);
}

TEST(TextureTest, HandleReportsAReleasedTexture)
{
    auto texture = Texture::Create("temp", 1, 1);
    const Handle<Texture> handle(texture.get());
    EXPECT_EQ(handle.Get(), texture.get());
    // The handle holds no share of the texture, so dropping the last `shared_ptr` destroys it and
    // the handle must turn null.
    texture.reset();
    EXPECT_TRUE(handle.IsNull());
}
