// What a script changes during a frame's updates shows in that very frame's picture: colours,
// sprites swapped by frame animations, and pixels written into a texture.
#include "UiScenes.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/graphics/Image.h"

namespace tilehost::test {
namespace {

using engine::Color32;

// Stands in for a script: runs `change` in the Update of one chosen frame.
class ChangeOnFrame : public engine::Behaviour {
  public:
    std::int64_t frame = 0;
    std::function<void()> change;
    void Update() override
    {
        if (engine::Engine::Current()->GetTime().FrameCount() == frame) change();
    }
};

class SameFrame : public UiScene {};

TEST_F(SameFrame, ChangesMadeInUpdateAreDrawnTheFrameTheyHappen)
{
    auto red = PaintTexture("red", 4, 4, [](int, int) { return Color32{255, 0, 0, 255}; });
    auto blue = PaintTexture("blue", 4, 4, [](int, int) { return Color32{0, 0, 255, 255}; });
    auto redSprite = engine::Sprite::WholeTexture("red", red),
         blueSprite = engine::Sprite::WholeTexture("blue", blue);

    auto* tinted = Place("tinted", *canvas, 0, 0, 20, 20).AddComponent<engine::Image>();
    auto* animated = Place("animated", *canvas, 30, 0, 20, 20).AddComponent<engine::Image>();
    animated->SetSprite(redSprite);
    auto* painted = Place("painted", *canvas, 60, 0, 20, 20).AddComponent<engine::Image>();
    painted->SetSprite(redSprite);
    auto* script = canvas->AddComponent<ChangeOnFrame>();
    script->frame = 3;
    script->change = [&] {
        tinted->SetColor(engine::Color{0, 1, 0, 1});
        animated->SetSprite(blueSprite); // the next frame of a sprite animation
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                red->SetPixel(x, y, {255, 255, 0, 255});
    };

    for (int i = 0; i < 2; ++i)
        Draw();
    const engine::Bitmap third = Draw(); // frame 3, drawn after its updates
    EXPECT_EQ(third.At(10, 10), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(third.At(40, 10), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(third.At(70, 10), (Color32{255, 255, 0, 255}));
}

} // namespace
} // namespace tilehost::test
