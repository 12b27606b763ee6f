/*
 * Drives the frame loop and owns what it runs on: the world, the dispatcher, the registered phases
 * and the attached services. Step calls the world's stages in a fixed order and runs the
 * registered callbacks between them through RunPhase, which logs what they throw so that the frame
 * goes on. Constructing an engine makes it the current one, and destroying the current one
 * restores its predecessor.
 */
#include "engine/frame/Engine.h"

#include "engine/core/Error.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/http/HttpClient.h"
#include "engine/platform/NativeMessages.h"

#include <algorithm>
#include <filesystem>

namespace tilehost::engine {

namespace {
Engine* g_current = nullptr;
}

Engine::Engine(EngineSettings settings) : m_settings(std::move(settings)), m_previous(g_current)
{
    // The lambda keeps this engine's address, which stays valid because the engine cannot be
    // copied or moved and the world is its member.
    m_world.SetSceneSource([this](const std::string& name) { return ReadSceneFile(name); });
    g_current = this;
}

Engine::~Engine()
{
    // Newest first, each while the others made before it still exist.
    while (!m_services.empty()) {
        // The entry leaves the list before its service is released, so a service destructor that
        // calls back into Service or SetService finds a consistent list.
        auto service = std::move(m_services.back().second);
        m_services.pop_back();
        service.reset();
    }
    if (g_current == this) g_current = m_previous;
}

Engine* Engine::Current()
{
    return g_current;
}

HttpClient* Engine::GetHttp()
{
    if (!m_http) m_http = std::make_unique<HttpClient>(m_dispatcher);
    return m_http.get();
}

void Engine::SetService(const std::string& key, std::shared_ptr<void> service)
{
    auto it =
        std::find_if(m_services.begin(), m_services.end(), [&](const auto& s) { return s.first == key; });
    if (it != m_services.end()) {
        auto old = std::move(it->second); // the old one goes after the slot is emptied
        m_services.erase(it);
        old.reset();
    }
    // A null service only removes the key. A replacement goes to the end of the list, so teardown
    // releases it before the services already there.
    if (service) m_services.emplace_back(key, std::move(service));
}

void* Engine::Service(const std::string& key) const
{
    for (const auto& [name, service] : m_services)
        if (name == key) return service.get();
    return nullptr;
}

World::SceneText Engine::ReadSceneFile(const std::string& name) const
{
    // Without this check the path would begin at "/Scenes", in the root of the file system.
    if (m_settings.gameDir.empty()) throw Error("cannot load scene '" + name + "': no game folder is set");
    const std::string path = m_settings.gameDir + "/Scenes/" + name + ".json";
    try {
        return {ReadFileText(path), std::filesystem::path(path).lexically_normal().string()};
    } catch (const Error& e) {
        throw Error("cannot load scene '" + name + "': " + e.what());
    }
}

Engine::PhaseId Engine::AddPhase(FramePhase phase, PhaseCallback callback)
{
    if (!callback) throw Error("a frame phase needs a callback");
    m_phases.push_back({m_nextPhaseId, phase, std::move(callback)});
    return m_nextPhaseId++;
}

void Engine::RemovePhase(PhaseId id)
{
    std::erase_if(m_phases, [id](const Phase& p) { return p.id == id; });
}

void Engine::RunPhase(FramePhase phase)
{
    // Callbacks may add or remove phases; ids keep the walk safe.
    std::vector<PhaseId> ids;
    // A phase added by a callback is not in this list and waits for the next run; one removed
    // meanwhile is no longer found and is skipped.
    for (const auto& p : m_phases)
        if (p.phase == phase) ids.push_back(p.id);
    for (PhaseId id : ids) {
        auto it = std::find_if(m_phases.begin(), m_phases.end(), [id](const Phase& p) { return p.id == id; });
        if (it == m_phases.end()) continue;
        // Runs a copy, since a callback that removes itself or adds a phase may destroy or move
        // the stored one during the call.
        auto callback = it->callback;
        try {
            callback();
        } catch (const std::exception& e) {
            LogException(e.what(), "frame phase");
        } catch (...) {
            LogException("unknown error", "frame phase");
        }
    }
}

void Engine::Step(double dt, double realDt)
{
    m_frameStart = std::chrono::steady_clock::now();
    m_world.BeginFrame(dt, realDt < 0 ? dt : realDt);
    m_dispatcher.RunPending();
    NativeMessages::DeliverPending(m_world);
    EngineLog::Instance().Flush();
    RunPhase(FramePhase::Input);
    m_world.RunStarts();
    m_world.RunUpdates();
    m_world.RunResumedTasks();
    m_world.RunTimers();
    RunPhase(FramePhase::Layout);
    RunPhase(FramePhase::Render);
    RunPhase(FramePhase::Gui);
    m_world.RunEndOfFrameTasks();
    m_world.RunDeferredDestruction();
    m_world.EndFrame();
    RunPhase(FramePhase::Idle);
}

double Engine::FrameSpareSeconds() const
{
    if (m_settings.fps <= 0) return 0;
    const double used =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_frameStart).count();
    // At 60 fps a frame lasts about 16.7 ms: 10 ms used leaves about 6.7 ms, and 20 ms used gives
    // 0.
    return std::max(0.0, 1.0 / m_settings.fps - used);
}

void Engine::SetPaused(bool paused)
{
    if (m_paused == paused) return;
    // Set before the broadcast, so a behaviour that asks IsPaused in its handler gets the new
    // state.
    m_paused = paused;
    m_world.BroadcastApplicationPause(paused);
}

} // namespace tilehost::engine
