// A click made of real SDL mouse events in a window under Xvfb reaches a UI button, through the
// window's input bridge, Input and the event system.
#include "engine/window/Window.h"

#include "../render/UiScenes.h"
#include "XvfbDisplay.h"
#include "engine/ui/events/GraphicRaycaster.h"
#include "engine/ui/graphics/Image.h"
#include "engine/ui/input/Input.h"
#include "engine/ui/widgets/Button.h"

#include <SDL.h>

namespace tilehost::test {
namespace {

// One X server serves the whole suite, since starting a process per test would be slow. When it is
// unavailable SetUp skips the test body, yet TearDown still runs. Input is static state, so it is
// reset after each test to keep a held key or button from leaking into the next.
class WindowClick : public UiScene {
  protected:
    static void SetUpTestSuite() { s_display = new XvfbDisplay(); }
    static void TearDownTestSuite()
    {
        delete s_display;
        s_display = nullptr;
    }
    void SetUp() override
    {
        if (!s_display->Available()) GTEST_SKIP() << s_display->Why();
    }
    void TearDown() override { engine::Input::Reset(); }
    static XvfbDisplay* s_display;
};
XvfbDisplay* WindowClick::s_display = nullptr;

// Only queues the event; nothing reaches Input until the window's PumpEvents runs. The window id
// ties the event to the window under test, and the state field is derived from the type so the two
// agree.
void PushButtonEvent(Uint32 type, Uint32 window, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    e.button.windowID = window;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

TEST_F(WindowClick, AClickThroughSdlEventsReachesAButton)
{
    canvas->AddComponent<engine::GraphicRaycaster>();
    // Covers x 60 to 140 and y 40 to 70, so (20, 20) misses it and (100, 55) is its centre.
    auto& face = Place("button", *canvas, 60, 40, 80, 30);
    face.AddComponent<engine::Image>()->SetColor(engine::Color{0.9f, 0.6f, 0.2f, 1});
    int clicks = 0;
    face.AddComponent<engine::Button>()->onClick().AddListener([&] { ++clicks; });

    engine::Window window({"click test", kWidth, kHeight, false});
    const Uint32 id = SDL_GetWindowID(window.Native());
    // Pumping comes first so that the frame which follows already sees the queued input.
    auto frame = [&] {
        window.PumpEvents(engine);
        Frame();
    };
    frame();
    PushButtonEvent(SDL_MOUSEBUTTONDOWN, id, 20, 20); // outside: no click
    frame();
    PushButtonEvent(SDL_MOUSEBUTTONUP, id, 20, 20);
    frame();
    EXPECT_EQ(clicks, 0);

    // Press and release go into separate frames, which lets the held state be checked in between.
    PushButtonEvent(SDL_MOUSEBUTTONDOWN, id, 100, 55);
    frame();
    EXPECT_EQ(engine::Input::touchCount(), 1); // the mouse is touch 0 as well
    EXPECT_TRUE(engine::Input::GetMouseButton(0));
    PushButtonEvent(SDL_MOUSEBUTTONUP, id, 100, 55);
    frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(engine::Input::GetMouseButton(0));
}

TEST_F(WindowClick, KeysAndTheCloseButton)
{
    engine::Window window({"keys test", 64, 48, false});
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    window.PumpEvents(engine);
    Frame();
    // 27 is the ASCII code of Escape, which SDLK_ESCAPE also equals.
    EXPECT_TRUE(engine::Input::GetKeyDown(27));
    EXPECT_FALSE(engine.QuitRequested());

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(window.Native());
    SDL_PushEvent(&close);
    // No frame is stepped here: handling the close event is enough to request the quit.
    window.PumpEvents(engine);
    EXPECT_TRUE(engine.QuitRequested());
}

} // namespace
} // namespace tilehost::test
