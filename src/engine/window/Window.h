#pragma once
// The desktop window a game is played in: an SDL window of the game's screen size, resizable (the
// frame keeps its size in logical pixels and SDL scales it to the window), its renderer for the
// FrameDrawer, and its events: the close button quits the game, mouse and keys go to `Input`.
//
// Opening one needs a display (X11 or Wayland; Xvfb serves for tests). Headless runs never make
// one, so nothing else depends on a display.
#include "engine/render/Renderer.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace tilehost::engine {

class Engine;

struct WindowSettings {
    std::string title = "tilehost";
    int width = 1280;
    int height = 720;
    bool vsync = true;
};

class Window {
  public:
    // Opens the window; throws tilehost::Error saying why when there is no display.
    explicit Window(WindowSettings settings);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // A renderer drawing into this window at the window's logical size. One per window.
    std::unique_ptr<Renderer> CreateRenderer();

    // Handles every event SDL has queued: a close asks `engine` to quit; mouse, keys, text and
    // the wheel are queued on Input (WindowInput.h) for the next frame. Call before each Step.
    void PumpEvents(Engine& engine);

    SDL_Window* Native() const { return m_window; }
    const WindowSettings& Settings() const { return m_settings; }

  private:
    WindowSettings m_settings;
    SDL_Window* m_window = nullptr;
};

} // namespace tilehost::engine
