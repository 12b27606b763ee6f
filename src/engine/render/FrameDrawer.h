#pragma once
// Draws an engine's frames. In the render phase it hands the frame's DrawList to the Renderer, when
// the frame is to be drawn: every frame into a window; headless only the frames a screenshot asks
// for, or every frame when told to (drawing a full screen in software costs tens of milliseconds,
// which headless play must not pay each frame). After the frame (FinishFrame) it writes the
// screenshots of that frame and shows it in the window.
#include "engine/render/Renderer.h"
#include "engine/render/ScreenshotPlan.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace tilehost::engine {

class Engine;

struct FrameDrawerSettings {
    bool drawEveryFrame = false; // headless: draw frames no screenshot asks for as well
    ScreenshotPlan screenshots;
    Color32 background{0, 0, 0, 255};
};

class FrameDrawer {
  public:
    // Where the frame's draw list comes from (the UI's, once it has built the frame); nullptr
    // draws an empty frame.
    using DrawListSource = std::function<const DrawList*()>;

    FrameDrawer(Engine& engine, std::unique_ptr<Renderer> renderer, DrawListSource source,
                FrameDrawerSettings settings = {});
    ~FrameDrawer();
    FrameDrawer(const FrameDrawer&) = delete;
    FrameDrawer& operator=(const FrameDrawer&) = delete;

    // After Engine::Step: writes this frame's screenshots and presents it. Throws tilehost::Error
    // when a screenshot cannot be written.
    void FinishFrame();
    // Writes the frame being stepped to `file` as well (asked during the frame, before its
    // render phase: by scripted input, say).
    void ShootThisFrame(std::filesystem::path file) { m_extraShots.push_back(std::move(file)); }
    // Whether the current frame is (being) drawn: other drawing that shares the frame (the GUI)
    // draws only then.
    bool IsDrawingThisFrame() const { return m_drawing; }

    Renderer& GetRenderer() { return *m_renderer; }
    const FrameDrawerSettings& Settings() const { return m_settings; }
    std::int64_t DrawnFrames() const { return m_drawnFrames; }
    std::int64_t TotalDrawCalls() const { return m_totalDrawCalls; }
    std::int64_t TotalTriangles() const { return m_totalTriangles; }

  private:
    void OnRender();

    Engine& m_engine;
    std::unique_ptr<Renderer> m_renderer;
    DrawListSource m_source;
    FrameDrawerSettings m_settings;
    std::uint64_t m_phase = 0;
    bool m_drawing = false;
    std::int64_t m_frame = 0;
    std::int64_t m_drawnFrames = 0;
    std::int64_t m_totalDrawCalls = 0;
    std::int64_t m_totalTriangles = 0;
    std::vector<std::filesystem::path> m_extraShots;
};

} // namespace tilehost::engine
