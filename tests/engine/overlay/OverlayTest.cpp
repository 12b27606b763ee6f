// The GUI overlay on its own: it builds a GUI frame only while a layer is open, draws it only on
// the frames the attached drawer draws, and takes pointer input over its windows before Input.
#include "engine/overlay/Overlay.h"
#include "engine/frame/Engine.h"
#include "engine/render/FrameDrawer.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/input/Input.h"

#include <gtest/gtest.h>
#include <imgui.h>

namespace tilehost::engine {
namespace {

class OverlayTest : public ::testing::Test {
  protected:
    OverlayTest()
    {
        Input::Reset();
        UiSystem::Install(engine);
        overlay.AddLayer({[this] { return open; },
                          [] {
                              ImGui::SetNextWindowPos({100, 100});
                              ImGui::SetNextWindowSize({200, 100});
                              ImGui::Begin("panel");
                              ImGui::TextUnformatted("hello");
                              ImGui::End();
                          }});
    }
    ~OverlayTest() override { Input::Reset(); }

    // A press and its release a frame later; whether the game saw the press.
    bool Click(float x, float y)
    {
        InputEvent event;
        event.type = InputEventType::MouseDown;
        event.x = x;
        event.y = y;
        Input::Queue(event);
        engine.Step(0.1);
        const bool seen = Input::GetMouseButtonDown(0);
        event.type = InputEventType::MouseUp;
        Input::Queue(event);
        engine.Step(0.1);
        return seen;
    }

    Engine engine;
    Overlay& overlay = Overlay::Install(engine);
    bool open = false;
};

TEST_F(OverlayTest, BuildsOnlyWhileALayerIsOpenAndDrawsOnlyOnDrawnFrames)
{
    FrameDrawerSettings settings;
    settings.screenshots.AddFrame("3:" + testing::TempDir() + "/overlay.png");
    FrameDrawer drawer(engine, Renderer::CreateHeadless(320, 240), nullptr, settings);
    overlay.Attach(&drawer);
    engine.Step(0.1);
    drawer.FinishFrame();
    EXPECT_EQ(overlay.BuiltFrames(), 0);
    open = true;
    for (int i = 0; i < 2; ++i) {
        engine.Step(0.1);
        drawer.FinishFrame();
    }
    EXPECT_EQ(overlay.BuiltFrames(), 2);
    EXPECT_EQ(overlay.DrawnFrames(), 1) << "headless, only the screenshot's frame is drawn";
    overlay.Attach(nullptr);
}

TEST_F(OverlayTest, AnOpenWindowTakesThePressesOverIt)
{
    EXPECT_TRUE(Click(150, 150)) << "closed";
    open = true;
    engine.Step(0.1); // the window appears
    EXPECT_FALSE(Click(150, 150)) << "over the window";
    EXPECT_TRUE(Click(20, 20)) << "beside it";
}

} // namespace
} // namespace tilehost::engine
