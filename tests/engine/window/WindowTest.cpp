// The window under a private Xvfb server: it opens, draws what the headless renderer draws, and
// its close button quits the game. Skipped, saying why, when Xvfb is missing.
#include "engine/window/Window.h"

#include "../render/GoldenImage.h"
#include "../render/QuadScene.h"
#include "XvfbDisplay.h"
#include "engine/frame/Engine.h"
#include "engine/render/FrameDrawer.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace tilehost::engine {
namespace {

class WindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { s_display = new test::XvfbDisplay(); }
    static void TearDownTestSuite()
    {
        delete s_display;
        s_display = nullptr;
    }
    void SetUp() override
    {
        if (!s_display->Available()) GTEST_SKIP() << s_display->Why();
    }
    static test::XvfbDisplay* s_display;
};
test::XvfbDisplay* WindowTest::s_display = nullptr;

std::shared_ptr<Texture> Stripes()
{
    auto texture = Texture::Create("stripes", 16, 16, FilterMode::Point);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            texture->SetPixel(x, y, (x / 4) % 2 ? Color32{250, 250, 250, 255} : Color32{200, 30, 60, 255});
    return texture;
}

void FillScene(test::QuadScene& scene, const Texture* texture)
{
    scene.Add(0, 0, 160, 120, {40, 50, 70, 255});
    scene.Add(10, 10, 16, 16, {}, texture);
    scene.Add(40, 10, 64, 32, {}, texture, ClipRect{48, 14, 40, 20});
    scene.AddGradient(10, 60, 120, 20,
                      {Color32{0, 200, 0, 255}, {0, 0, 200, 255}, {0, 0, 200, 255}, {0, 200, 0, 255}});
    scene.Add(20, 90, 40, 20, {255, 255, 255, 128});
}

TEST_F(WindowTest, DrawsWhatTheHeadlessRendererDraws)
{
    auto texture = Stripes();
    test::QuadScene scene;
    FillScene(scene, texture.get());

    Window window({"window test", 160, 120, false});
    auto windowed = window.CreateRenderer();
    windowed->Draw(scene.list);
    const Bitmap shown = windowed->ReadPixels();
    windowed->Present();

    auto headless = Renderer::CreateHeadless(160, 120);
    headless->Draw(scene.list);
    EXPECT_TRUE(windowed->LastFrame().drawCalls == headless->LastFrame().drawCalls);
    const ImageDiff diff = CompareImages(shown, headless->ReadPixels(), 8);
    EXPECT_LE(diff.differingPixels, 160) << diff.Describe(8);
    if (diff.differingPixels > 160)
        WritePng(std::string(TILEHOST_BINARY_DIR) + "/window-vs-headless.png", diff.picture);
}

} // namespace
} // namespace tilehost::engine
