#pragma once
// What `tilehost run` shows: a window (`--window`) or nothing but the PNG files asked for
// (headless), the drawing flags that choose it, and the frame report's drawing figures.
#include "engine/render/FrameDrawer.h"
#include "engine/window/Window.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tilehost::app {

struct DisplayOptions {
    bool window = false;
    int width = 1280, height = 720; // --screen WxH
    bool drawEveryFrame = false;
    engine::ScreenshotPlan screenshots;
    long long every = 0;
    std::string everyDir;
};

// The usage lines of the drawing flags.
extern const char* const kDisplayUsage;

// Reads args[i] (and its value, moving i past it) when it is a drawing flag; false when it is
// another flag. Throws tilehost::Error for a bad value.
bool ParseDisplayFlag(const std::vector<std::string>& args, std::size_t& i, DisplayOptions& options);
// Checks the flags that go together, once all are read.
void FinishDisplayOptions(DisplayOptions& options);

class Display {
  public:
    // Opens the window or makes the headless renderer, and starts drawing the engine's frames.
    Display(engine::Engine& engine, const DisplayOptions& options, const std::string& title);
    ~Display();

    // Before each Step: the window's events (its close quits the game).
    void BeforeFrame();
    // After each Step: screenshots of the frame, and the frame shown in the window.
    void AfterFrame();
    // Writes the frame being stepped to `file` too.
    void Shoot(const std::filesystem::path& file) { m_drawer->ShootThisFrame(file); }
    // ", 3 frames drawn, last 12 draw calls, 230 triangles, texture memory 1.2 MiB"
    std::string Report() const;
    // "draw calls: 1200 in 40 frames drawn (30.0 a frame)"
    std::string DrawingReport() const;

  private:
    engine::Engine& m_engine;
    std::unique_ptr<engine::Window> m_window;
    std::unique_ptr<engine::FrameDrawer> m_drawer;
};

} // namespace tilehost::app
