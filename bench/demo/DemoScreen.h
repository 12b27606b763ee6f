#pragma once
// The packaged demo running its own scene, scripts and art headless at 1280x720, with a stand-in
// for its game-server client (the demo's session bookkeeping over no socket: the benchmark hands
// in what a server would answer and push), drawn the way `tilehost run --screenshot` draws: the
// UI's draw list through SDL's software renderer, here every frame or never.
#include "scripthost/PackagedDemo.h"

#include "engine/core/Log.h"
#include "engine/render/FrameDrawer.h"
#include "host/bridge/CSLuaBridge.h"

#include <memory>
#include <string>

namespace tilehost::bench {

class DemoScreen {
  public:
    explicit DemoScreen(bool drawEveryFrame);
    ~DemoScreen();
    DemoScreen(const DemoScreen&) = delete;
    DemoScreen& operator=(const DemoScreen&) = delete;

    // One frame of 1/60 s: the engine's step and, when drawing, the frame rendered.
    void Frame();
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Writes the next frame drawn to a PNG file as well.
    void ShootNextFrame(const std::filesystem::path& file) { m_drawer->ShootThisFrame(file); }
    // Runs Lua in the game's script environment, where `Net` is the stand-in client
    // (Net.Push(route, body), Net.Answer(route, function(msg) return reply end)) and `App`
    // the demo's screens.
    void Run(const std::string& lua);
    template <class T> T Lua(const std::string& expression)
    {
        return host::CSLuaBridge::LuaEnv().Evaluate<T>("return " + expression);
    }

    engine::Engine& GetEngine() { return *m_engine; }
    // Errors and exceptions the engine logged, script errors among them.
    int Errors() const { return m_errors; }
    std::string FirstError() const { return m_firstError; }

  private:
    std::unique_ptr<engine::Engine> m_engine;
    std::unique_ptr<engine::FrameDrawer> m_drawer;
    engine::EngineLog::ListenerId m_logListener = 0;
    int m_errors = 0;
    std::string m_firstError;
};

// The packaged demo, made once per process (its art is drawn at packaging time).
const PackagedDemo& Demo();

// The table in the middle of a round: 14 tiles in the player's hand (the player to discard),
// discards on every seat, 13 backs on each other seat, the wall's count.
void ShowMidRoundTable(DemoScreen& screen);
// The lobby listing `rooms` rooms, none selected.
void ShowLobby(DemoScreen& screen, int rooms);

} // namespace tilehost::bench
