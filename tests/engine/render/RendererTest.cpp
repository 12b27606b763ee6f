// The renderer on SDL's software renderer: batching into geometry calls, what lands in the pixels
// (colours, textures, clip rects, blend modes), and the texture cache's uploads.
#include "engine/render/Renderer.h"

#include "QuadScene.h"
#include "engine/core/Error.h"

#include <gtest/gtest.h>

namespace tilehost::engine {
namespace {

using test::QuadScene;

// Draw items take a raw pointer to the texture, so the caller has to hold the returned shared_ptr
// for as long as it draws a list that uses it.
std::shared_ptr<Texture> Solid(const char* name, Color32 color, int w = 4, int h = 4)
{
    auto texture = Texture::Create(name, w, h, FilterMode::Point);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            texture->SetPixel(x, y, color);
    return texture;
}

// Only neighbours are joined, because painting order decides what ends up on top: the later quad
// with texture a stays apart from the first two, since the run with b lies between them.
TEST(DrawBatches, NeighboursSharingTextureClipAndBlendBecomeOneGeometryCall)
{
    auto a = Solid("a", {255, 0, 0, 255});
    auto b = Solid("b", {0, 255, 0, 255});
    const ClipRect clip{0, 0, 16, 32};
    QuadScene scene;
    // Runs: a a | b b b | a | (none) (none) | a clipped a clipped | a additive
    for (int i = 0; i < 2; ++i)
        scene.Add(float(i), 0, 4, 4, {}, a.get());
    for (int i = 0; i < 3; ++i)
        scene.Add(float(i), 8, 4, 4, {}, b.get());
    scene.Add(0, 16, 4, 4, {}, a.get());
    scene.AddMesh({}, {}, b.get()); // nothing to draw: splits no run
    scene.Add(0, 20, 4, 4);
    scene.Add(8, 20, 4, 4);
    scene.Add(0, 24, 4, 4, {}, a.get(), clip);
    scene.Add(4, 24, 4, 4, {}, a.get(), clip);
    scene.Add(0, 28, 4, 4, {}, a.get(), std::nullopt, BlendMode::Additive);

    std::vector<DrawBatch> batches;
    BuildDrawBatches(scene.list, batches);
    std::vector<std::size_t> vertices;
    for (const auto& batch : batches)
        vertices.push_back(batch.vertexCount);
    // Four vertices a quad: 2 quads give 8, 3 give 12, then 4 for the lone one, 8 without a
    // texture, 8 clipped and 4 additive.
    EXPECT_EQ(vertices, (std::vector<std::size_t>{8, 12, 4, 8, 8, 4}));

    auto renderer = Renderer::CreateHeadless(64, 64);
    renderer->Draw(scene.list);
    EXPECT_EQ(renderer->LastFrame().drawCalls, 6);
    // Eleven quads of two triangles each; the empty mesh adds none.
    EXPECT_EQ(renderer->LastFrame().triangles, 2 * 11);
    EXPECT_EQ(renderer->LastFrame().textures, 2u);
    // Two textures of 4 by 4 texels at 4 bytes each, 128 bytes, however many runs use them.
    EXPECT_EQ(renderer->LastFrame().textureBytes, 2 * 4 * 4 * 4);
}

TEST(Renderer, DrawsColoursTexturesAndGradientsWhereTheListSays)
{
    auto texture = Texture::Create("checker", 2, 2, FilterMode::Point);
    texture->SetPixel(0, 0, {255, 0, 0, 255}); // top left
    texture->SetPixel(1, 0, {0, 255, 0, 255});
    texture->SetPixel(0, 1, {0, 0, 255, 255});
    texture->SetPixel(1, 1, {255, 255, 255, 255});
    QuadScene scene;
    scene.Add(2, 2, 6, 6, {255, 255, 0, 255});
    // Two texels over 8 pixels make each texel 4 pixels wide: columns 10 to 13 show the left one,
    // 14 to 17 the right one, and rows split the same way at 4.
    scene.Add(10, 0, 8, 8, {255, 255, 255, 255}, texture.get());
    scene.Add(20, 0, 8, 8, {255, 255, 255, 128}, texture.get()); // half-transparent over black
    // Corners go top-left, top-right, bottom-right, bottom-left, so black at both ends of the list
    // means a black left edge.
    scene.AddGradient(0, 10, 30, 4,
                      {Color32{0, 0, 0, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}});

    auto renderer = Renderer::CreateHeadless(32, 16);
    renderer->Draw(scene.list, {0, 0, 0, 255});
    const Bitmap frame = renderer->ReadPixels();
    // An ASSERT ends the test here on a wrong size, so the pixel reads below stay inside the
    // bitmap.
    ASSERT_EQ(frame.width, 32);
    ASSERT_EQ(frame.height, 16);
    EXPECT_EQ(frame.At(0, 0), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(frame.At(4, 4), (Color32{255, 255, 0, 255}));
    // The quad starts at 2 and is 6 wide, so its last pixel is 7 in both directions.
    EXPECT_EQ(frame.At(8, 8), (Color32{0, 0, 0, 255})); // right and bottom edges are outside
    // v = 0 is the texture's top row, drawn at the top of the quad.
    EXPECT_EQ(frame.At(11, 1), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(frame.At(16, 1), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(frame.At(11, 6), (Color32{0, 0, 255, 255}));
    // White at alpha 128 over black gives 255 * 128 / 255 = 128; the tolerance leaves room for
    // rounding in the blend.
    EXPECT_NEAR(frame.At(21, 1).r, 128, 2);
    EXPECT_EQ(frame.At(21, 1).g, 0);
    // The gradient runs from black at the left to white at the right.
    EXPECT_LT(frame.At(2, 12).r, 40);
    // Pixel 27 has its centre at 27.5 of 30, about 234 of 255, while pixel 2 comes to about 21.
    EXPECT_GT(frame.At(27, 12).r, 215);
    EXPECT_LT(frame.At(10, 12).r, frame.At(20, 12).r);
}

// All quads lie over one blue background, and later ones paint over earlier ones, so each check
// reads a column where only the quad it is about can have changed the blue.
TEST(Renderer, ClipRectsAndBlendModes)
{
    auto texel = Solid("texel", {0, 255, 0, 255}, 1, 1);
    QuadScene scene;
    scene.Add(0, 0, 32, 8, {0, 0, 200, 255});
    // The clip is x, y, width, height: it leaves columns 4 to 11 and rows 2 to 5. The checks take
    // the last pixel inside and the first one outside on each axis.
    scene.Add(0, 0, 32, 8, {255, 0, 0, 255}, nullptr, ClipRect{4, 2, 8, 4});
    scene.Add(16, 0, 4, 8, {100, 100, 0, 255}, nullptr, std::nullopt, BlendMode::Additive);
    scene.Add(24, 0, 4, 8, {128, 128, 128, 255}, nullptr, std::nullopt, BlendMode::Multiply);
    scene.Add(28, 0, 4, 8, {10, 20, 30, 0}, nullptr, std::nullopt, BlendMode::None);
    scene.Add(0, 0, 32, 8, {255, 255, 255, 255}, nullptr, ClipRect{0, 0, 0, 0});      // clipped away
    scene.Add(0, 0, 32, 8, {255, 255, 255, 255}, texel.get(), ClipRect{13, 6, 2, 2}); // stretched, clipped

    auto renderer = Renderer::CreateHeadless(32, 8);
    renderer->Draw(scene.list);
    const Bitmap frame = renderer->ReadPixels();
    EXPECT_EQ(frame.At(1, 1), (Color32{0, 0, 200, 255}));
    EXPECT_EQ(frame.At(4, 2), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(frame.At(11, 5), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(frame.At(12, 5), (Color32{0, 0, 200, 255}));
    EXPECT_EQ(frame.At(11, 6), (Color32{0, 0, 200, 255}));
    // Additive sums the channels: 0 + 100, 0 + 100, 200 + 0.
    EXPECT_EQ(frame.At(17, 3), (Color32{100, 100, 200, 255}));
    // Multiply scales what is there: 200 * 128 / 255 is about 100.
    EXPECT_NEAR(frame.At(25, 3).b, 100, 2);
    EXPECT_EQ(frame.At(29, 3).r, 10); // no blending: the colour replaces what was there
    EXPECT_EQ(frame.At(13, 6), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(frame.At(14, 7), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(frame.At(12, 6), (Color32{0, 0, 200, 255}));
    // Seven quads were added, but the one with the empty clip makes no call.
    EXPECT_EQ(renderer->LastFrame().drawCalls, 6);
}

// A broken mesh is left out whole and counted, without stopping the items after it. Pixel (1, 1)
// lies inside the red triangle, so black there shows that no part of it was drawn.
TEST(Renderer, MeshesWithIndicesOutsideTheirVerticesAreSkipped)
{
    QuadScene scene;
    const std::vector<DrawVertex> triangle{
        {{0, 0}, {255, 0, 0, 255}, {}}, {{8, 0}, {255, 0, 0, 255}, {}}, {{0, 8}, {255, 0, 0, 255}, {}}};
    // With three vertices the valid indices are 0 to 2, so 3 is one too far and -1 below is one
    // too low.
    scene.AddMesh(triangle, {0, 1, 3});
    scene.AddMesh(triangle, {0, 1, -1});
    // Every index is in range here, but four of them do not make whole triangles.
    scene.AddMesh(triangle, {0, 1, 2, 0});
    scene.Add(4, 4, 4, 4, {0, 255, 0, 255});

    auto renderer = Renderer::CreateHeadless(8, 8);
    renderer->Draw(scene.list);
    EXPECT_EQ(renderer->LastFrame().skippedItems, 3);
    EXPECT_EQ(renderer->LastFrame().drawCalls, 1);
    const Bitmap frame = renderer->ReadPixels();
    EXPECT_EQ(frame.At(1, 1), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(frame.At(5, 5), (Color32{0, 255, 0, 255}));
}

TEST(TextureCache, UploadsOnceReuploadsChangesAndDropsReleasedTextures)
{
    auto renderer = Renderer::CreateHeadless(8, 8);
    auto texture = Solid("tile", {255, 0, 0, 255});
    QuadScene scene;
    scene.Add(0, 0, 8, 8, {}, texture.get());

    renderer->Draw(scene.list);
    renderer->Draw(scene.list);
    EXPECT_EQ(renderer->Textures().Uploads(), 1);
    EXPECT_EQ(renderer->ReadPixels().At(3, 3), (Color32{255, 0, 0, 255}));

    // A script changes a pixel: drawn the same frame.
    texture->SetPixel(1, 1, {0, 0, 255, 255});
    renderer->Draw(scene.list);
    EXPECT_EQ(renderer->Textures().Uploads(), 2);
    EXPECT_EQ(renderer->ReadPixels().At(3, 3), (Color32{0, 0, 255, 255}));
    // Still one texture's worth: the new upload takes the place of the old one in the count.
    EXPECT_EQ(renderer->LastFrame().textureBytes, 4 * 4 * 4);

    texture.reset();
    // The scene's item still points at the released texture, so its list must not be drawn again;
    // an empty one gives the cache its chance to drop the copy.
    renderer->Draw(QuadScene{}.list);
    EXPECT_EQ(renderer->LastFrame().textures, 0u);
    EXPECT_EQ(renderer->LastFrame().textureBytes, 0);
}

// Opaque textures in opaque colours are copied, not blended; whatever is translucent still blends,
// also once a texture that was opaque gets a transparent texel. What is fully transparent is skipped.
TEST(Renderer, OnlyOpaqueTexturesInOpaqueColoursSkipBlending)
{
    auto texture = Texture::Create("felt", 4, 4, FilterMode::Bilinear);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texture->SetPixel(x, y, {255, 0, 0, 255});
    QuadScene scene;
    scene.Add(0, 0, 16, 8, {255, 255, 255, 255}, texture.get()); // stretched 4x
    // Without this quad between them the opaque and the translucent one would share texture, clip
    // and blend, and so become one run.
    scene.Add(0, 0, 1, 1, {0, 255, 0, 255});                     // a run of its own for each
    scene.Add(16, 0, 16, 8, {255, 255, 255, 128}, texture.get()); // half transparent
    scene.Add(0, 0, 32, 8, {255, 255, 255, 0});                   // invisible: not drawn at all
    const Color32 blue{0, 0, 200, 255};

    auto renderer = Renderer::CreateHeadless(32, 8);
    renderer->Draw(scene.list, blue);
    Bitmap frame = renderer->ReadPixels();
    EXPECT_EQ(frame.At(7, 3), (Color32{255, 0, 0, 255}));
    EXPECT_NEAR(frame.At(23, 3).r, 128, 2);
    // The blue background keeps the rest of the weight: 200 * 127 / 255 is about 100.
    EXPECT_NEAR(frame.At(23, 3).b, 100, 2);
    EXPECT_EQ(renderer->LastFrame().drawCalls, 3);

    // Four texel rows over 8 pixels put row 1 at about y 2 to 3, so (7, 3) turns mostly
    // see-through while (7, 0) keeps the red of row 0. The limits are wide because bilinear
    // sampling mixes in the next row.
    for (int x = 0; x < 4; ++x)
        texture->SetPixel(x, 1, {255, 0, 0, 0});
    renderer->Draw(scene.list, blue);
    frame = renderer->ReadPixels();
    EXPECT_EQ(frame.At(7, 0), (Color32{255, 0, 0, 255}));
    EXPECT_LT(frame.At(7, 3).r, 128) << "the transparent row shows what is under it";
    EXPECT_GT(frame.At(7, 3).b, 100);
}

TEST(Renderer, RefusesScreenSizesOutsideTheLimits)
{
    // One valid side does not make up for the other: the first size fails on its width alone, the
    // second on its height.
    EXPECT_THROW(Renderer::CreateHeadless(0, 10), tilehost::Error);
    EXPECT_THROW(Renderer::CreateHeadless(10, 20000), tilehost::Error);
}

} // namespace
} // namespace tilehost::engine

namespace tilehost::engine {
namespace {

// Columns of a frame's row as run lengths of equal colours.
std::vector<int> Runs(const Bitmap& frame, int y, int from, int to)
{
    std::vector<int> runs;
    for (int x = from; x < to; ++x) {
        // The first column always opens a run, which keeps the comparison from reading left of the
        // range and back() from being called on an empty vector.
        if (x == from || frame.At(x, y) != frame.At(x - 1, y))
            runs.push_back(1);
        else
            ++runs.back();
    }
    return runs;
}

// The same 1:1 picture is given with three vertex and index orders, one below the other in bands
// of 4 rows, so a texel shifted by any of them shows as a stripe of the wrong width.
TEST(Renderer, TexelsLandExactlyWhateverOrderAQuadComesIn)
{
    // 16 texels in stripes of 4, drawn 1:1: every stripe must be 4 pixels wide.
    auto strip = Texture::Create("strip", 16, 1, FilterMode::Point);
    for (int x = 0; x < 16; ++x)
        strip->SetPixel(x, 0, (x / 4) % 2 ? Color32{255, 255, 255, 255} : Color32{255, 0, 0, 255});
    const Color32 white{255, 255, 255, 255};
    const DrawVertex bl{{0, 4}, white, {0, 1}}, br{{16, 4}, white, {1, 1}}, tr{{16, 0}, white, {1, 0}},
        tl{{0, 0}, white, {0, 0}};
    // Takes the vertex by value, so the shared corners stay in place for the next band.
    auto shifted = [](DrawVertex v, float dy) {
        v.position.y += dy;
        return v;
    };
    test::QuadScene scene;
    scene.AddMesh({bl, tl, tr, br}, {0, 1, 2, 2, 3, 0}, strip.get()); // bottom-up, shared
    scene.AddMesh(
        {shifted(bl, 4), shifted(tl, 4), shifted(tr, 4), shifted(tr, 4), shifted(br, 4), shifted(bl, 4)},
        {0, 1, 2, 3, 4, 5}, strip.get()); // a triangle stream
    scene
        .AddMesh({shifted(tl, 8), shifted(tr, 8), shifted(br, 8), shifted(bl, 8)}, {0, 1, 2, 0, 2, 3},
                 strip.get())
        .clip = ClipRect{2, 8, 12, 4}; // clipped at 1:1

    auto renderer = Renderer::CreateHeadless(16, 12);
    renderer->Draw(scene.list);
    const Bitmap frame = renderer->ReadPixels();
    EXPECT_EQ(Runs(frame, 1, 0, 16), (std::vector<int>{4, 4, 4, 4}));
    EXPECT_EQ(Runs(frame, 5, 0, 16), (std::vector<int>{4, 4, 4, 4}));
    // The clip leaves columns 2 to 13: 2 of background, 2 red, 4 white, 4 red, 2 white, 2 of
    // background. The outer stripes are cut, not squeezed.
    EXPECT_EQ(Runs(frame, 9, 0, 16), (std::vector<int>{2, 2, 4, 4, 2, 2}));
    EXPECT_EQ(frame.At(1, 9), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(frame.At(2, 9), (Color32{255, 0, 0, 255}));
    // Two for each of the three quads; clipping does not change the count.
    EXPECT_EQ(renderer->LastFrame().triangles, 6);
}

} // namespace
} // namespace tilehost::engine
