/*
 * Checks the meshes that images build for each drawing type. The fixture makes one image from half
 * of a small texture; a test changes its settings, rebuilds it through Built() and reads positions
 * and uvs by vertex index, or sums the triangles with MeshArea to show that the shape is covered
 * without gaps or overlaps. Vertices come four to a quad, the first at the lower left and the
 * third at the upper right. The raw image test goes through a whole frame and reads the draw list
 * instead.
 */
#include "engine/ui/graphics/Image.h"
#include "engine/ui/UiFixture.h"
#include "engine/ui/graphics/RawImage.h"

#include <cmath>

namespace tilehost::engine::testing {
namespace {

using Type = Image::Type;
using Fill = Image::FillMethod;

// Halves the cross product of two edges of each triangle, in x and y only. The absolute value
// makes winding irrelevant, and an overlap is counted twice, so it shows as too much area.
double MeshArea(const UIMesh& mesh)
{
    double area = 0;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const Vector3 a = mesh.vertices[mesh.indices[i]].position,
                      b = mesh.vertices[mesh.indices[i + 1]].position,
                      c = mesh.vertices[mesh.indices[i + 2]].position;
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return area;
}

class ImageTest : public UiFixture {
  protected:
    ImageTest()
    {
        // A 64 x 32 texture; the sprite is its right half with an 8 pixel border all round.
        texture = Texture::Create("atlas", 64, 32);
        // In uvs the sprite runs from u 0.5 to 1 and v 0 to 1. At this setting one sprite pixel
        // comes out as one unit, so the border is 8 units wide.
        sprite = Sprite::Create("frame", texture, {32, 0, 32, 32}, {0.5f, 0.5f}, {8, 8, 8, 8}, 100);
        image = Make("image", MakeCanvas(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 60}, {0, 0}})
                    .AddComponent<Image>();
        image->SetSprite(sprite);
    }
    // Rebuilds at once, without a frame. Finish reading one result before the next call, since the
    // rebuild may change what an earlier reference shows.
    const UIMesh& Built()
    {
        image->Rebuild();
        return image->Mesh();
    }

    std::shared_ptr<Texture> texture;
    std::shared_ptr<Sprite> sprite;
    Image* image = nullptr;
};

TEST_F(ImageTest, SimpleStretchesTheSpriteAndKeepsItsAspectWhenAsked)
{
    const UIMesh& mesh = Built();
    ASSERT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.vertices[0].uv0, (Vector2{0.5f, 0}));
    EXPECT_EQ(mesh.vertices[2].uv0, (Vector2{1, 1}));
    EXPECT_EQ(mesh.vertices[2].position, (Vector3{100, 60, 0}));
    EXPECT_EQ(image->MainTexture(), texture.get());

    image->SetPreserveAspect(true); // a square sprite in 100 x 60: 60 x 60 from the pivot (0, 0)
    const UIMesh& kept = Built();
    EXPECT_EQ(kept.vertices[0].position, (Vector3{0, 0, 0}));
    EXPECT_EQ(kept.vertices[2].position, (Vector3{60, 60, 0}));

    image->SetNativeSize();
    EXPECT_EQ(Rect(image->GetGameObject()).SizeDelta(), (Vector2{32, 32}));
    EXPECT_FLOAT_EQ(image->PreferredWidth(), 32);
}

TEST_F(ImageTest, SlicedKeepsTheBorderAndShrinksItWhenItDoesNotFit)
{
    image->SetType(Type::Sliced);
    const UIMesh& mesh = Built();
    // Quad n starts at vertex 4 * n, so vertices 16 to 19 are the centre, the fifth of nine.
    ASSERT_EQ(mesh.vertices.size(), 36u); // nine quads
    // The lower-left corner quad: 8 x 8 units, uv over the border pixels.
    EXPECT_EQ(mesh.vertices[2].position, (Vector3{8, 8, 0}));
    // The sprite starts at pixel 32 of 64, so its left border ends at 32 + 8 = 40.
    EXPECT_EQ(mesh.vertices[2].uv0, (Vector2{40.0f / 64, 8.0f / 32}));
    // The centre quad spans the rest.
    EXPECT_EQ(mesh.vertices[16].position, (Vector3{8, 8, 0}));
    EXPECT_EQ(mesh.vertices[18].position, (Vector3{92, 52, 0}));
    EXPECT_FLOAT_EQ(image->MinWidth(), 16);

    image->SetFillCenter(false);
    EXPECT_EQ(Built().vertices.size(), 32u);

    Rect(image->GetGameObject()).SetSizeDelta({8, 60}); // borders 8 + 8 in 8 units: halved
    image->SetFillCenter(true);
    const UIMesh& narrow = Built();
    // Only the width is short: the borders scale by 8 / 16 across and keep their 8 units upwards.
    // The area below shows that they then meet without overlapping.
    EXPECT_EQ(narrow.vertices[2].position, (Vector3{4, 8, 0}));
    EXPECT_NEAR(MeshArea(narrow), 8 * 60, 1e-3);
}

TEST_F(ImageTest, FilledCoversTheAmountForEachMethod)
{
    image->SetType(Type::Filled);
    struct Case {
        Fill method;
        int origin;
        bool clockwise;
        float amount;
    };
    const Case cases[] = {
        {Fill::Horizontal, 0, true, 0.25f}, {Fill::Horizontal, 1, true, 0.5f},
        {Fill::Vertical, 1, true, 0.3f},    {Fill::Radial90, 0, true, 0.5f},
        {Fill::Radial90, 2, false, 0.2f},   {Fill::Radial180, 0, true, 0.5f},
        {Fill::Radial180, 3, false, 0.75f}, {Fill::Radial360, 0, true, 0.25f},
        {Fill::Radial360, 2, false, 0.5f},  {Fill::Radial360, 1, true, 1.0f},
        {Fill::Radial360, 3, true, 0.0f},
    };
    // A square rect, so that equal angles cover equal areas for radial fills from the middle.
    Rect(image->GetGameObject()).SetSizeDelta({80, 80});
    for (const auto& k : cases) {
        image->SetFillMethod(k.method);
        image->SetFillOrigin(k.origin);
        image->SetFillClockwise(k.clockwise);
        image->SetFillAmount(k.amount);
        const UIMesh& mesh = Built();
        // On a square a radial sweep matches its share of the area only at certain angles. The
        // Radial360 amounts here are whole quarters, and half of a Radial90 or Radial180 is an
        // even split; the other amounts are built but not measured.
        const bool exactArea = k.method == Fill::Horizontal || k.method == Fill::Vertical ||
                               k.method == Fill::Radial360 || k.amount == 0.5f;
        if (exactArea) {
            EXPECT_NEAR(MeshArea(mesh), 6400.0 * k.amount, 0.5)
                << static_cast<int>(k.method) << " origin " << k.origin << " amount " << k.amount;
        }
    }
    // Horizontal from the right: the right half, with the matching uvs.
    image->SetFillMethod(Fill::Horizontal);
    image->SetFillOrigin(1);
    image->SetFillAmount(0.5f);
    const UIMesh& right = Built();
    EXPECT_EQ(right.vertices[0].position.x, 40);
    // The sprite's u range is 0.5 to 1, so its middle is 0.75.
    EXPECT_EQ(right.vertices[0].uv0.x, 0.75f);
    // Radial 360 from the bottom, clockwise, a quarter: the lower-left quarter of the square.
    image->SetFillMethod(Fill::Radial360);
    // Clockwise is still on from the last case of the table; the other direction would fill the
    // lower-right quarter.
    image->SetFillOrigin(0);
    image->SetFillAmount(0.25f);
    for (const auto& v : Built().vertices)
        EXPECT_TRUE(v.position.x <= 40.001f && v.position.y <= 40.001f)
            << v.position.x << "," << v.position.y;
    // NaN is ignored and the old amount stays, while a number above 1 is clamped.
    image->SetFillAmount(std::nanf(""));
    EXPECT_EQ(image->GetFillAmount(), 0.25f);
    image->SetFillAmount(3);
    EXPECT_EQ(image->GetFillAmount(), 1);
}

TEST_F(ImageTest, TiledRepeatsTheCentreAndBoundsTheTileCount)
{
    image->SetSprite(Sprite::Create("plain", texture, {0, 0, 16, 16}));
    image->SetType(Type::Tiled);
    Rect(image->GetGameObject()).SetSizeDelta({40, 16});
    const UIMesh& mesh = Built();
    EXPECT_EQ(mesh.vertices.size(), 12u);             // 16 + 16 + 8
    // Vertex 10 is the upper right of the third tile, which is 8 pixels wide: 8 / 64.
    EXPECT_FLOAT_EQ(mesh.vertices[10].uv0.x, 0.125f); // the last tile is cut: half of 16 px of 64
    EXPECT_NEAR(MeshArea(mesh), 40 * 16, 1e-3);

    image->SetPixelsPerUnitMultiplier(1000); // tiles of 0.016 units over 40 x 16
    // Uncapped, this would be 2500 x 1000 tiles. The count is held to 4096 quads, yet the area
    // check still finds the whole rect covered.
    EXPECT_LE(Built().vertices.size(), 4u * 4096);
    EXPECT_NEAR(MeshArea(image->Mesh()), 40 * 16, 1e-2);
}

TEST_F(ImageTest, RawImageDrawsItsUvRect)
{
    auto* raw = Make("raw", MakeCanvas("c2")).AddComponent<RawImage>();
    raw->SetTexture(texture);
    raw->SetUvRect({0.5f, 0, 0.5f, 1});
    // Counts only the part of the texture in the uv rect: 64 * 0.5 by 32 * 1.
    raw->SetNativeSize();
    Frame();
    EXPECT_EQ(Rect(raw->GetGameObject()).SizeDelta(), (Vector2{32, 32}));
    const DrawItem* item = nullptr;
    // The fixture's own image also starts at u 0.5, so more than one item can match; the last one
    // is kept.
    for (const auto& i : Drawn().items)
        if (i.vertices.size() == 4 && i.vertices[0].uv.x == 0.5f) item = &i;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->texture, texture.get());
    EXPECT_EQ(item->vertices[0].uv.y, 1.0f); // lower-left corner: v = 1 in draw-list uvs (top row 0)
}

} // namespace
} // namespace tilehost::engine::testing
