/*
 * Runs the packaged demo without a window or a server, one fixed step at a time. Demo() builds the
 * package once, with a Lua client that queues answers and pushes until its Update hands them over.
 * Each DemoScreen starts an engine from that package, loads the main scene and steps it until
 * scripts can be run; from then on Run feeds the client and Frame moves the game on. The log
 * listener counts errors throughout, so a caller can tell whether a screen came up cleanly.
 */
#include "demo/DemoScreen.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/canvas/Screen.h"
#include "host/bridge/CSLuaBridge.h"

#include <SDL.h>

#include <thread>

namespace tilehost::bench {

namespace {

// Used for both the UI's screen size and the renderer, which have to agree for the layout to fill
// the picture.
constexpr int kWidth = 1280, kHeight = 720;

// game.net.Client as the benchmarks have it: the session is up at once, answers come from
// Net.Answer's functions and pushes from Net.Push, both handed over in Update, after what came
// before them and not while a screen is being shown (Hold), as from the real socket.
const char* kStandInClient = R"(
local Session = require("game.net.Session")
local Client = {DISCONNECT = "disconnect", timeout = 10}
local answers, arrived, holding, lastId = {}, {}, false, 0
local session
session = Session.new({
    request = function(route, msg)
        lastId = lastId + 1
        local id, answer = lastId, answers[route]
        if answer then
            arrived[#arrived + 1] = function() session:Answer(id, answer(msg)) end
        end
        return id
    end,
    notify = function() end,
}, Client.timeout)
session:Opened()

function Client.Address() return "127.0.0.1", 0 end
function Client.State() return "up" end
function Client.Connect(done) if done then done(true, {}) end end
function Client.Request(route, msg, cb) session:Request(route, msg, cb) end
function Client.Notify(route, msg) session:Notify(route, msg) end
function Client.On(route, fn) return session:On(route, fn) end
function Client.Off(handle) return session:Off(handle) end
function Client.Hold(on) holding = on and true or false end
function Client.Update(now)
    while not holding and #arrived > 0 do
        table.remove(arrived, 1)()
    end
    session:Tick(now)
end
function Client.Answer(route, fn) answers[route] = fn end
function Client.Push(route, body) arrived[#arrived + 1] = function() session:Push(route, body) end end
return Client
)";

} // namespace

const PackagedDemo& Demo()
{
    struct WithStandIn {
        PackagedDemo demo{PackagedDemo::Contents::Whole};
        WithStandIn() { demo.AddModule("game/net/Client.lua", kStandInClient); }
    };
    static const WithStandIn made;
    return made.demo;
}

DemoScreen::DemoScreen(bool drawEveryFrame)
{
    const PackagedDemo& demo = Demo();
    host::Encrypt::key = "318527";
    engine::EngineLog::Instance().SetMainThread(std::this_thread::get_id());
    // Added before the engine is made, so errors during start-up count too. Only the first message
    // is kept: three errors leave m_errors at 3 and m_firstError at the first. The lambda holds
    // `this`, so the destructor must remove it.
    m_logListener = engine::EngineLog::Instance().AddListener([this](const engine::LogEntry& e) {
        if (e.type != engine::LogType::Error && e.type != engine::LogType::Exception) return;
        if (m_errors++ == 0) m_firstError = e.message;
    });
    m_engine = demo.MakeBareEngine();
    m_engine->Settings().fps = 0; // stepped as fast as it goes
    engine::Screen::SetSize(kWidth, kHeight);
    engine::AudioSettings audio;
    audio.output = engine::AudioSettings::Output::Null; // as a run: mixed on a thread of its own
    engine::AudioSystem::Install(*m_engine, audio);
    engine::FrameDrawerSettings settings;
    settings.drawEveryFrame = drawEveryFrame;
    engine::Engine& engine = *m_engine;
    // Looks the UI system up on each call and gives null when there is none, so the drawer does
    // not depend on it existing yet.
    auto source = [&engine]() -> const engine::DrawList* {
        const engine::UiSystem* ui = engine::UiSystem::Of(engine);
        return ui ? &ui->GetDrawList() : nullptr;
    };
    m_drawer = std::make_unique<engine::FrameDrawer>(
        engine, engine::Renderer::CreateHeadless(kWidth, kHeight), source, settings);
    m_engine->GetWorld().LoadScene("Main");
    Frames(3); // the framework has started and shown its first screen
    // Globals, so that later Run calls see them. Lua's require returns the module already loaded,
    // so Net is the same table the game's scripts use.
    Run("Net = require('game.net.Client') App = require('game.App')");
}

DemoScreen::~DemoScreen()
{
    // The drawer goes first, as it and its draw source refer to the engine. The listener goes
    // last, so that errors logged during shutdown still find this object's members in place.
    m_drawer.reset();
    m_engine.reset();
    host::CSLuaBridge::Dispose();
    engine::EngineLog::Instance().RemoveListener(m_logListener);
}

void DemoScreen::Frame()
{
    m_engine->Step(1.0 / 60);
    // SDL batches its drawing commands; flushing carries them out here, so that their cost falls
    // within this frame.
    if (m_drawer->IsDrawingThisFrame()) SDL_RenderFlush(m_drawer->GetRenderer().Native());
    m_drawer->FinishFrame();
}

void DemoScreen::Run(const std::string& lua)
{
    host::CSLuaBridge::LuaEnv().Run(lua, "=bench");
}

} // namespace tilehost::bench
