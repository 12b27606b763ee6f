#pragma once
// The host with a canvas of 800 x 600 made from Lua, a helper `ui(name, parent, x, y, w, h)`
// that makes UI objects by anchored position and size, and scripted input on the virtual clock
// (60 frames a second). Window pixels: the canvas centre is (400, 300).
#include "host/HostFixture.h"
#include "lua/UiScriptHelpers.h"

#include "engine/render/FrameDrawer.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/canvas/Screen.h"
#include "engine/ui/input/Input.h"
#include "engine/ui/input/ScriptedInput.h"

namespace tilehost::test {

class UiScriptFixture : public HostFixture {
  protected:
    UiScriptFixture()
    {
        engine::Screen::SetSize(800, 600);
        engine::Input::Reset();
        WriteBootstrap();
        Env().Run(test::kUiScriptHelpers, "=fixture");
        Frames(1);
    }
    ~UiScriptFixture() override
    {
        engine::Screen::SetSize(1280, 720);
        engine::Input::Reset();
    }

    void Frames(int count) { Step(count, 1.0 / 60); }
    // Plays JSON lines of input (frames counted from the next step) for `frames` frames.
    void Play(const std::string& lines, int frames)
    {
        engine::UiSystem::Of(*engine)->SetScriptedInput(engine::ScriptedInput::Parse(lines, "test input"));
        Frames(frames);
    }
    static std::string ClickAt(int frame, int x, int y)
    {
        return R"({"frame": )" + std::to_string(frame) + R"(, "type": "click", "x": )" + std::to_string(x) +
               R"(, "y": )" + std::to_string(y) + "}\n";
    }
    std::string Eval(const std::string& expression)
    {
        return Env().Evaluate<std::string>("return tostring(" + expression + ")");
    }
    void Run(const std::string& code) { Env().Run(code, "=test"); }
    // Draws the next frame headless at 800 x 600 over a dark background and returns it.
    engine::Bitmap DrawFrame()
    {
        engine::FrameDrawerSettings settings;
        settings.drawEveryFrame = true;
        settings.background = {24, 28, 36, 255};
        engine::UiSystem& ui = *engine::UiSystem::Of(*engine);
        engine::FrameDrawer drawer(
            *engine, engine::Renderer::CreateHeadless(800, 600), [&ui] { return &ui.GetDrawList(); },
            settings);
        engine->Step(1.0 / 60);
        engine::Bitmap image = drawer.GetRenderer().ReadPixels();
        drawer.FinishFrame();
        return image;
    }
};

} // namespace tilehost::test
