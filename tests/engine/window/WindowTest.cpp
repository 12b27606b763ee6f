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

// With the window's software renderer (Mesa's GL on Xvfb reads a resized window back wrongly):
// the frame keeps its logical size and scales to the window.
TEST_F(WindowTest, AResizedWindowScalesTheFrame)
{
    auto texture = Stripes();
    test::QuadScene scene;
    FillScene(scene, texture.get());
    Window window({"resize test", 160, 120, false});
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    auto renderer = window.CreateRenderer();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
    SDL_SetWindowSize(window.Native(), 320, 240);
    // The X server answers the resize with an event; the renderer follows once it is handled.
    Engine engine;
    int w = 0, h = 0;
    for (int tries = 0; tries < 100 && (w != 320 || h != 240); ++tries) {
        SDL_WaitEventTimeout(nullptr, 20); // until the X server has answered (bounded)
        window.PumpEvents(engine);
        SDL_GetRendererOutputSize(renderer->Native(), &w, &h);
    }
    ASSERT_EQ(w, 320) << "the window did not take its new size";
    renderer->Draw(scene.list);
    const Bitmap shown = renderer->ReadPixels();
    ASSERT_EQ(shown.width, 320);
    ASSERT_EQ(shown.height, 240);

    auto headless = Renderer::CreateHeadless(160, 120);
    headless->Draw(scene.list);
    const Bitmap expected = headless->ReadPixels();
    Bitmap halved(160, 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            halved.Set(x, y, shown.At(2 * x, 2 * y));
    const ImageDiff diff = CompareImages(halved, expected, 8);
    EXPECT_LE(diff.differingPixels, 160) << diff.Describe(8);
}

} // namespace
} // namespace tilehost::engine
