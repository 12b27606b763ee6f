/*
 * Registers a render-phase callback that decides whether a frame is drawn and draws it;
 * FinishFrame, called after that phase, reads the pixels, writes files and presents. The decision
 * passes between them in m_drawing and m_frame.
 */
#include "engine/render/FrameDrawer.h"

#include "engine/frame/Engine.h"

namespace tilehost::engine {

FrameDrawer::FrameDrawer(Engine& engine, std::unique_ptr<Renderer> renderer, DrawListSource source,
                         FrameDrawerSettings settings)
    : m_engine(engine), m_renderer(std::move(renderer)), m_source(std::move(source)),
      m_settings(std::move(settings))
{
    m_phase = m_engine.AddPhase(FramePhase::Render, [this] { OnRender(); });
}

FrameDrawer::~FrameDrawer()
{
    // The callback holds this, so it must go before the object does.
    m_engine.RemovePhase(m_phase);
}

void FrameDrawer::OnRender()
{
    m_frame = m_engine.GetTime().FrameCount();
    m_drawing = !m_renderer->IsHeadless() || m_settings.drawEveryFrame ||
                m_settings.screenshots.Wants(m_frame) || !m_extraShots.empty();
    if (!m_drawing) return;
    static const DrawList kEmpty;
    const DrawList* list = m_source ? m_source() : nullptr;
    m_renderer->Draw(list ? *list : kEmpty, m_settings.background);
    ++m_drawnFrames;
    m_totalDrawCalls += m_renderer->LastFrame().drawCalls;
    m_totalTriangles += m_renderer->LastFrame().triangles;
}

void FrameDrawer::FinishFrame()
{
    if (!m_drawing) return;
    // Cleared first, as are the extra shots before writing, so a second call does not retry a
    // write that threw.
    m_drawing = false;
    auto files = m_settings.screenshots.FilesFor(m_frame);
    files.insert(files.end(), m_extraShots.begin(), m_extraShots.end());
    m_extraShots.clear();
    if (!files.empty()) {
        // Read before Present, after which SDL leaves the back buffer undefined.
        const Bitmap frame = m_renderer->ReadPixels();
        for (const auto& file : files)
            WritePng(file, frame);
    }
    m_renderer->Present();
}

} // namespace tilehost::engine
