/*
 * Opens an SDL window and holds the SDL video subsystem from constructor to destructor. A failing
 * constructor gives back what it has already taken before it throws, since the destructor does not
 * run for an object that was never fully built. While the window lives, PumpEvents drains SDL's
 * queue and sends each event either to Engine::Quit or to QueueWindowInput.
 */
#include "engine/window/Window.h"

#include "engine/core/Error.h"
#include "engine/frame/Engine.h"
#include "engine/window/WindowInput.h"

#include <SDL.h>

#include <cstdlib>

namespace tilehost::engine {

Window::Window(WindowSettings settings) : m_settings(std::move(settings))
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw Error(std::string("cannot open a window (no display?): ") + SDL_GetError());
    // Without a display SDL falls back to drivers that show nothing; a window nobody can see is
    // refused unless SDL_VIDEODRIVER asked for such a driver.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // With SDL_VIDEODRIVER unset, "dummy" is refused; with it set to exactly "dummy", the window
    // opens.
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw Error("cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set); "
                    "run without --window to play headless");
    }
    m_window = SDL_CreateWindow(m_settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                m_settings.width, m_settings.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!m_window) {
        // Copied before the cleanup, because further SDL calls may replace the error text.
        const std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw Error("cannot open a " + std::to_string(m_settings.width) + "x" +
                    std::to_string(m_settings.height) + " window: " + reason);
    }
    SDL_StartTextInput();
}

Window::~Window()
{
    SDL_StopTextInput();
    SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<Renderer> Window::CreateRenderer()
{
    return Renderer::CreateForWindow(m_window, m_settings.width, m_settings.height, m_settings.vsync);
}

void Window::PumpEvents(Engine& engine)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Closing the last window normally makes SDL send both events, so Quit may be called twice
        // in one pass; the loop still empties the queue.
        const bool closed = event.type == SDL_QUIT ||
                            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
        if (closed)
            engine.Quit();
        else
            QueueWindowInput(event);
    }
}

} // namespace tilehost::engine
