#pragma once
// Small UI scenes for golden images: a headless engine with the UI and a FrameDrawer, a screen
// of a few hundred pixels, pictures made in code, and placement by top-left pixel rects.
#include "GoldenImage.h"
#include "engine/render/FrameDrawer.h"
#include "engine/ui/UiFixture.h"

#include <memory>

namespace tilehost::test {

// A w x h texture painted by `paint(x, y)` (y from the top), sampled without filtering.
template <class Painter>
std::shared_ptr<engine::Texture> PaintTexture(const char* name, int w, int h, Painter paint)
{
    auto texture = engine::Texture::Create(name, w, h, engine::FilterMode::Point);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            texture->SetPixel(x, y, paint(x, y));
    return texture;
}

class UiScene : public engine::testing::UiFixture {
  protected:
    static constexpr int kWidth = 240, kHeight = 160;

    UiScene()
    {
        engine::Screen::SetSize(kWidth, kHeight);
        engine::FrameDrawerSettings settings;
        settings.drawEveryFrame = true;
        settings.background = {24, 28, 36, 255};
        drawer = std::make_unique<engine::FrameDrawer>(
            engine, engine::Renderer::CreateHeadless(kWidth, kHeight), [this] { return &ui.GetDrawList(); },
            settings);
        canvas = &MakeCanvas();
    }

    // A child of `parent` at a rect given from the screen's top-left, in pixels (the canvas is
    // the screen's size, so one unit is one pixel).
    engine::GameObject& Place(const std::string& name, engine::GameObject& parent, float x, float top,
                              float w, float h)
    {
        auto& go = Make(name, parent, {{0, 1}, {0, 1}, {x, -top}, {w, h}, {0, 1}});
        return go;
    }

    // One frame drawn, as a picture.
    engine::Bitmap Draw()
    {
        Frame();
        engine::Bitmap image = drawer->GetRenderer().ReadPixels();
        drawer->FinishFrame();
        return image;
    }

    std::unique_ptr<engine::FrameDrawer> drawer;
    engine::GameObject* canvas = nullptr;
};

} // namespace tilehost::test
