// The open console drawn headless over the demo's first scene (a copy of its canvases and titles,
// without its scripts), against a golden image: entries of every type in their colours, an error's stack
// trace under its message, Chinese text, the toolbar.
#include "ConsoleFixture.h"
#include "engine/core/Files.h"
#include "engine/overlay/Overlay.h"
#include "engine/render/FrameDrawer.h"
#include "engine/render/GoldenImage.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/canvas/Screen.h"

namespace tilehost::test {
namespace {

// The demo's Main scene as it was when the golden image was made, with the components and
// children of "DOV" left out (no scripts run): a copy, so that work on the demo does not move it.
std::string DemoSceneWithoutScripts()
{
    return engine::ReadFileText(TILEHOST_SOURCE_DIR "/tests/host/diagnostics/console/demo-scene.json");
}

class GoldenConsole : public ConsoleFixture {
  protected:
    GoldenConsole() { engine::Screen::SetSize(640, 360); }
    ~GoldenConsole() override { engine::Screen::SetSize(1280, 720); }
};

TEST_F(GoldenConsole, OpenOverTheDemoScene)
{
    WriteScene("Main", DemoSceneWithoutScripts());
    engine->GetWorld().LoadScene("Main");
    engine::FrameDrawerSettings settings;
    settings.drawEveryFrame = true;
    settings.background = {24, 64, 40, 255};
    engine::FrameDrawer drawer(
        *engine, engine::Renderer::CreateHeadless(640, 360),
        [this] { return &engine::UiSystem::Of(*engine)->GetDrawList(); }, settings);
    engine::Overlay::Install(*engine).Attach(&drawer);
    Step();
    Console::GetInstance();
    Console::AddLog("24/03/05 14:07:09[Lobby]lobby started", "", 3, 0);
    Console::AddLog("24/03/05 14:07:09[Net]connecting to ws://127.0.0.1:3010", "", 3, 0);
    Console::AddLog("24/03/05 14:07:10[Sound]clip 'deal' is missing", "", 2, 0);
    Console::AddLog("24/03/05 14:07:11[Net]boom", "stack traceback:\n\tgame.NetClient:42: in Start", 0, 0);
    Console::AddLog("\u724c\u684c\u5df2\u5c31\u7eea \u00b7 table ready", "", 3, 0);
    Console::AddLog("attempt to index a nil value", "game.Lobby:17: in Update", 4, 0);
    PressKey(96);
    Step(2);
    ASSERT_TRUE(Console::GetInstance()->m_isVisible);
    EXPECT_TRUE(MatchesGolden(drawer.GetRenderer().ReadPixels(),
                              "host/diagnostics/console/golden/console-over-demo.png", {2, 40}));
    engine::Overlay::Of(*engine)->Attach(nullptr);
}

} // namespace
} // namespace tilehost::test
