/*
 * Turns the display flags into options and runs the drawing side of a game. ParseDisplayFlag takes
 * one flag at a time, FinishDisplayOptions joins those that depend on each other, and Display then
 * builds a window or headless renderer and hands it to a frame drawer, which also serves the GUI
 * overlay. Around each engine frame the caller runs BeforeFrame, for window events, and
 * AfterFrame, which finishes the drawing. The engine is held by reference and must outlive the
 * Display.
 */
#include "app/Display.h"

#include "engine/core/Error.h"
#include "engine/frame/Engine.h"
#include "engine/overlay/Overlay.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/canvas/Screen.h"

#include <charconv>
#include <cstdio>

namespace tilehost::app {

const char* const kDisplayUsage = R"(  --screen WxH        the screen size in pixels (default 1280x720)
  --window            show the game in a window of the screen size (resizable; needs a display),
                      heard on the sound card unless --audio or --audio-out says otherwise
  --screenshot FRAME:FILE
                      write frame FRAME (counted from 1) as a PNG file; repeatable
  --screenshot-every N --screenshot-dir DIR
                      write every Nth frame as DIR/frame-000120.png
  --draw-every-frame  headless, draw every frame, also those no screenshot asks for (to measure);
                      otherwise a headless run draws only the frames it writes
)";

namespace {

// from_chars skips no spaces and takes no plus sign, and the end check refuses leftovers: "12a"
// stops at the a and throws. A number too big for long long sets the error code and throws too.
long long ParseWhole(const std::string& flag, const std::string& text, long long min, long long max)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < min ||
        value > max)
        throw Error(flag + " needs a whole number from " + std::to_string(min) + " to " +
                    std::to_string(max) + ", got '" + text + "'");
    return value;
}

} // namespace

// Returns false with i untouched when the flag is not a display flag, so the caller can try it
// elsewhere. For a flag with a value, i is left on the value, and the caller's own step moves past
// it.
bool ParseDisplayFlag(const std::vector<std::string>& args, std::size_t& i, DisplayOptions& options)
{
    const std::string& arg = args[i];
    auto value = [&]() -> const std::string& {
        if (i + 1 >= args.size()) throw Error(arg + " needs a value");
        return args[++i];
    };
    if (arg == "--window") {
        options.window = true;
    } else if (arg == "--draw-every-frame") {
        options.drawEveryFrame = true;
    } else if (arg == "--screen") {
        const std::string& size = value();
        // Splits at the first x: "1280x720" gives 1280 and 720, while "1280x720x2" leaves "720x2"
        // for the height, which ParseWhole refuses.
        const auto x = size.find('x');
        if (x == std::string::npos) throw Error("--screen needs WIDTHxHEIGHT, got '" + size + "'");
        options.width = static_cast<int>(ParseWhole("--screen width", size.substr(0, x), 16, 8192));
        options.height = static_cast<int>(ParseWhole("--screen height", size.substr(x + 1), 16, 8192));
    } else if (arg == "--screenshot") {
        options.screenshots.AddFrame(value());
    } else if (arg == "--screenshot-every") {
        options.every = ParseWhole(arg, value(), 1, 1'000'000'000);
    } else if (arg == "--screenshot-dir") {
        options.everyDir = value();
    } else {
        return false;
    }
    return true;
}

// Call once after the last flag, since --screenshot-every and --screenshot-dir may come in either
// order.
void FinishDisplayOptions(DisplayOptions& options)
{
    if (options.every > 0 || !options.everyDir.empty()) {
        // Zero can only mean the flag was not given, because the parser accepts nothing below 1.
        if (options.every == 0) throw Error("--screenshot-dir needs --screenshot-every N");
        options.screenshots.SetEvery(options.every, options.everyDir);
    }
}

Display::Display(engine::Engine& engine, const DisplayOptions& options, const std::string& title)
    : m_engine(engine)
{
    engine::Screen::SetSize(options.width, options.height);
    std::unique_ptr<engine::Renderer> renderer;
    if (options.window) {
        // Paced by --fps, not by the display's refresh.
        m_window = std::make_unique<engine::Window>(
            engine::WindowSettings{title, options.width, options.height, false});
        renderer = m_window->CreateRenderer();
    } else {
        renderer = engine::Renderer::CreateHeadless(options.width, options.height);
    }
    engine::FrameDrawerSettings settings;
    settings.drawEveryFrame = options.drawEveryFrame;
    settings.screenshots = options.screenshots;
    // The UI's list of the frame, once it built it (a run without UI draws an empty screen).
    auto source = [&engine]() -> const engine::DrawList* {
        const engine::UiSystem* ui = engine::UiSystem::Of(engine);
        return ui ? &ui->GetDrawList() : nullptr;
    };
    // The drawer takes over the renderer, which Report later reaches through it. The source is a
    // callback because the UI system may not exist yet, so it is looked up again on each call.
    m_drawer =
        std::make_unique<engine::FrameDrawer>(engine, std::move(renderer), source, std::move(settings));
    // The GUI overlay (the console) draws over the game on the same frames.
    engine::Overlay::Install(engine).Attach(m_drawer.get());
}

Display::~Display()
{
    // The overlay holds a plain pointer to the drawer. Members are destroyed after this body, so
    // detaching here happens while the drawer still exists. The overlay is looked up again because
    // it may be gone by now.
    if (engine::Overlay* overlay = engine::Overlay::Of(m_engine)) overlay->Attach(nullptr);
}

void Display::BeforeFrame()
{
    if (m_window) m_window->PumpEvents(m_engine);
}

void Display::AfterFrame()
{
    m_drawer->FinishFrame();
}

std::string Display::Report() const
{
    // Draw calls, triangles and texture memory describe the last frame alone, while the frame
    // count covers the whole run. The text opens with a comma so that it can be appended to a
    // sentence; 1536 bytes read as 1.5 KiB.
    const auto& last = m_drawer->GetRenderer().LastFrame();
    char text[200];
    std::snprintf(text, sizeof text,
                  ", %lld frames drawn, last %d draw calls, %lld triangles, texture memory %.1f KiB",
                  static_cast<long long>(m_drawer->DrawnFrames()), last.drawCalls,
                  static_cast<long long>(last.triangles), static_cast<double>(last.textureBytes) / 1024.0);
    return text;
}

std::string Display::DrawingReport() const
{
    // The average guards against a run that drew nothing, which reports 0.0 instead of dividing by
    // zero; 150 calls in 60 frames give 2.5.
    const auto drawn = m_drawer->DrawnFrames();
    char text[160];
    std::snprintf(text, sizeof text, "draw calls: %lld in %lld frames drawn (%.1f a frame)",
                  static_cast<long long>(m_drawer->TotalDrawCalls()), static_cast<long long>(drawn),
                  drawn ? static_cast<double>(m_drawer->TotalDrawCalls()) / static_cast<double>(drawn) : 0.0);
    return text;
}

} // namespace tilehost::app
