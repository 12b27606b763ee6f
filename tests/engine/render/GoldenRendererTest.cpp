// A hand-made frame against its golden image: every kind of draw the UI hands over (solid,
// textured, tinted, gradient, clipped, each blend mode) in one picture.
#include "engine/render/Renderer.h"

#include "GoldenImage.h"
#include "QuadScene.h"

#include <gtest/gtest.h>

namespace tilehost::engine {
namespace {

std::shared_ptr<Texture> Checker()
{
    auto texture = Texture::Create("checker", 8, 8, FilterMode::Point);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            texture->SetPixel(x, y,
                              ((x / 2 + y / 2) % 2) ? Color32{240, 200, 40, 255} : Color32{40, 90, 200, 255});
    texture->SetPixel(0, 0, {255, 255, 255, 255});
    return texture;
}

TEST(GoldenRenderer, EveryKindOfDrawItem)
{
    auto checker = Checker();
    test::QuadScene scene;
    scene.Add(0, 0, 96, 64, {30, 60, 40, 255});
    scene.Add(4, 4, 16, 16, {220, 40, 40, 255});
    scene.Add(24, 4, 8, 8, {}, checker.get());                     // 1:1
    scene.Add(36, 4, 24, 24, {}, checker.get());                   // scaled
    scene.Add(64, 4, 24, 24, {255, 128, 128, 160}, checker.get()); // tinted, half transparent
    scene.AddGradient(4, 32, 40, 12,
                      {Color32{255, 0, 0, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}, {255, 0, 0, 255}});
    scene.Add(48, 32, 40, 24, {}, checker.get(), ClipRect{56, 36, 20, 14}); // masked
    scene.Add(4, 48, 12, 12, {120, 120, 0, 255}, nullptr, std::nullopt, BlendMode::Additive);
    scene.Add(20, 48, 12, 12, {255, 128, 128, 255}, nullptr, std::nullopt, BlendMode::Multiply);
    scene.Add(36, 48, 8, 12, {255, 255, 255, 60}, nullptr, std::nullopt, BlendMode::Alpha);

    auto renderer = Renderer::CreateHeadless(96, 64);
    renderer->Draw(scene.list);
    EXPECT_TRUE(test::MatchesGolden(renderer->ReadPixels(), "engine/render/golden/every-kind-of-item.png"));
}

} // namespace
} // namespace tilehost::engine
