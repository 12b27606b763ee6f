// A large opaque run (a background) kept from frame to frame: copied pixel for pixel as drawing it
// would give, drawn again once anything about it changes, and never kept when its triangles leave
// part of its box uncovered.
#include "engine/render/Renderer.h"

#include "QuadScene.h"

#include <gtest/gtest.h>

namespace tilehost::engine {
namespace {

using test::QuadScene;

constexpr int kW = 64, kH = 32;
const Color32 kClear{0, 0, 90, 255};

// A 4x4 gradient, so a stretch shows how it was sampled.
std::shared_ptr<Texture> Felt()
{
    auto texture = Texture::Create("felt", 4, 4, FilterMode::Bilinear);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texture->SetPixel(
                x, y, {static_cast<std::uint8_t>(x * 80), static_cast<std::uint8_t>(y * 80), 100, 255});
    return texture;
}

// Each frame drawn by a fresh renderer, which keeps nothing from before.
Bitmap Fresh(const DrawList& list)
{
    auto renderer = Renderer::CreateHeadless(kW, kH);
    renderer->Draw(list, kClear);
    return renderer->ReadPixels();
}

TEST(OpaqueRunCache, AnUnchangedBackgroundIsCopiedAsDrawingItWouldGive)
{
    auto felt = Felt();
    QuadScene scene;
    scene.Add(-2, -1, kW + 4, kH + 2, {255, 255, 255, 255}, felt.get()); // past the edges
    scene.Add(10, 10, 8, 8, {255, 255, 255, 128});                       // drawn over it every frame

    auto renderer = Renderer::CreateHeadless(kW, kH);
    const int expected[] = {0, 1, 1}; // first seen: drawn; seen unchanged: kept
    for (int kept : expected) {
        renderer->Draw(scene.list, kClear);
        EXPECT_EQ(renderer->LastFrame().keptRuns, kept);
        EXPECT_EQ(renderer->ReadPixels().rgba, Fresh(scene.list).rgba);
    }

    // New texels show on the next frame.
    felt->SetPixel(0, 0, {255, 0, 0, 255});
    renderer->Draw(scene.list, kClear);
    EXPECT_EQ(renderer->LastFrame().keptRuns, 0);
    EXPECT_EQ(renderer->ReadPixels().rgba, Fresh(scene.list).rgba);

    // So does the background moved.
    QuadScene moved;
    moved.Add(0, 0, kW, kH, {255, 255, 255, 255}, felt.get());
    renderer->Draw(moved.list, kClear);
    renderer->Draw(moved.list, kClear);
    EXPECT_EQ(renderer->LastFrame().keptRuns, 1);
    EXPECT_EQ(renderer->ReadPixels().rgba, Fresh(moved.list).rgba);
}

TEST(OpaqueRunCache, RunsThatLeaveTheirBoxUncoveredOrAreSmallAreDrawnEveryFrame)
{
    auto felt = Felt();
    QuadScene scene;
    // A triangle over half of the frame: what it leaves shows the clear colour.
    scene.AddMesh({{{0, 0}, {255, 255, 255, 255}, {0, 0}},
                   {{kW, 0}, {255, 255, 255, 255}, {1, 0}},
                   {{0, kH}, {255, 255, 255, 255}, {0, 1}}},
                  {0, 1, 2}, felt.get());
    QuadScene small;
    small.Add(0, 0, kW / 2, kH / 2 - 1, {255, 255, 255, 255}, felt.get()); // under a quarter

    for (const DrawList* list : {&scene.list, &small.list}) {
        auto renderer = Renderer::CreateHeadless(kW, kH);
        for (int frame = 0; frame < 3; ++frame)
            renderer->Draw(*list, kClear);
        EXPECT_EQ(renderer->LastFrame().keptRuns, 0);
        EXPECT_EQ(renderer->ReadPixels().rgba, Fresh(*list).rgba);
    }
    auto renderer = Renderer::CreateHeadless(kW, kH);
    renderer->Draw(scene.list, kClear);
    renderer->Draw(scene.list, kClear);
    EXPECT_EQ(renderer->ReadPixels().At(kW - 2, kH - 2), kClear);
}

} // namespace
} // namespace tilehost::engine
