#pragma once
// The engine: one World, the main-thread dispatcher, and the frame loop. Step(dt) runs one frame:
//
//   time advances → dispatched work → native messages → engine log flush → input and UI events → starts →
//   updates → resumed tasks → timers → layout → render → GUI → end-of-frame tasks → deferred destruction (and
//   a scene load asked for during the frame) → memory of destroyed objects freed → idle work
//
// Input, layout, render, GUI and idle are phases that other parts of the engine register on. Idle
// work comes after everything the frame shows (the script collector's steps), and may use the
// time left before the runner's next frame.
#include "engine/core/Dispatcher.h"
#include "engine/scene/World.h"

#include <rapidjson/document.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tilehost::engine {

class HttpClient;
class PackagedResources;
class Storage;

enum class FramePhase { Input, Layout, Render, Gui, Idle };

// Settings given on the command line or in the game's game.json.
struct EngineSettings {
    std::string gameDir;       // the game folder; scenes are read from gameDir/Scenes/<name>.json
    std::string persistentDir; // --persistent; empty: the storage layer's default
    double fps = 60;           // pacing of real frames by the runner
    std::string gameName;      // game.json "name"
    std::string firstScene;    // game.json "firstScene"
    rapidjson::Document game{rapidjson::kObjectType}; // the whole game.json, unknown keys included
};

class Engine {
  public:
    using PhaseCallback = std::function<void()>;
    using PhaseId = std::uint64_t;

    explicit Engine(EngineSettings settings = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    World& GetWorld() { return m_world; }
    const Time& GetTime() const { return m_world.GetTime(); }
    Dispatcher& GetDispatcher() { return m_dispatcher; }
    EngineSettings& Settings() { return m_settings; }
    // The game's folders; none until the runner (or a test) sets them.
    Storage* GetStorage() const { return m_storage.get(); }
    void SetStorage(std::shared_ptr<Storage> storage) { m_storage = std::move(storage); }
    // The game's packaged resources (GAME_DIR/Resources); nullptr until set.
    PackagedResources* GetResources() const { return m_resources.get(); }
    void SetResources(std::shared_ptr<PackagedResources> resources) { m_resources = std::move(resources); }
    // The engine's HTTP client, made on first use; finish handlers run in the dispatch step.
    HttpClient* GetHttp();
    // Services that other engine parts attach (the audio system), one per key. They are
    // destroyed first when the engine goes, while the world and the phases still exist.
    void SetService(const std::string& key, std::shared_ptr<void> service);
    void* Service(const std::string& key) const;

    // The most recently made Engine that still exists; nullptr when there is none.
    static Engine* Current();

    // One frame of `dt` game seconds (before the time scale); real time advances by `realDt`,
    // or by dt when it is negative.
    void Step(double dt, double realDt = -1);
    // During a frame: the real seconds left until the next frame at the paced rate (Settings().fps),
    // 0 when the frame has used its period or frames are unpaced.
    double FrameSpareSeconds() const;

    // Phases run in registration order; a throwing callback is logged as an exception.
    PhaseId AddPhase(FramePhase phase, PhaseCallback callback);
    void RemovePhase(PhaseId id);

    // OnApplicationPause(paused) to every live behaviour, once per change.
    void SetPaused(bool paused);
    bool IsPaused() const { return m_paused; }

    // The game asked to stop; the runner ends after the current frame.
    void Quit() { m_quit = true; }
    bool QuitRequested() const { return m_quit; }

    // Reads the scene of that name from gameDir/Scenes (the default scene source).
    World::SceneText ReadSceneFile(const std::string& name) const;

  private:
    void RunPhase(FramePhase phase);

    EngineSettings m_settings;
    std::shared_ptr<Storage> m_storage;
    std::shared_ptr<PackagedResources> m_resources;
    Engine* m_previous = nullptr; // the Current() this one replaced
    Dispatcher m_dispatcher;
    World m_world;
    std::unique_ptr<HttpClient> m_http; // after the dispatcher: destroyed before it
    struct Phase {
        PhaseId id;
        FramePhase phase;
        PhaseCallback callback;
    };
    std::vector<Phase> m_phases;
    PhaseId m_nextPhaseId = 1;
    std::chrono::steady_clock::time_point m_frameStart;
    bool m_paused = false;
    bool m_quit = false;
    std::vector<std::pair<std::string, std::shared_ptr<void>>> m_services;
};

} // namespace tilehost::engine
