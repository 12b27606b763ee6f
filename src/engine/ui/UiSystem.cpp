/*
 * Ties the UI into the engine's frame through two phase callbacks. The input callback feeds
 * scripted events, begins the input frame and runs the event system; the layout callback sizes the
 * root canvases, updates layouts and meshes, and refills the draw list when its key has changed.
 * Install stores the instance as an engine service, where Of finds it again.
 */
#include "engine/ui/UiSystem.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/canvas/Canvas.h"
#include "engine/ui/canvas/CanvasScaler.h"
#include "engine/ui/canvas/CanvasUpdateRegistry.h"
#include "engine/ui/canvas/Graphic.h"
#include "engine/ui/canvas/Screen.h"
#include "engine/ui/events/EventSystem.h"
#include "engine/ui/events/GraphicRaycaster.h"
#include "engine/ui/input/Input.h"
#include "engine/ui/layout/LayoutRebuilder.h"

namespace tilehost::engine {

UiSystem& UiSystem::Install(Engine& engine)
{
    if (UiSystem* ui = Of(engine)) return *ui;
    auto ui = std::make_shared<UiSystem>(engine);
    UiSystem& ref = *ui;
    engine.SetService(kServiceKey, std::move(ui));
    return ref;
}

UiSystem* UiSystem::Of(const Engine& engine)
{
    return static_cast<UiSystem*>(engine.Service(kServiceKey));
}

UiSystem::UiSystem(Engine& engine) : m_engine(engine)
{
    LayoutRebuilder::Install();
    m_inputPhase = engine.AddPhase(FramePhase::Input, [this] { RunInput(); });
    m_layoutPhase = engine.AddPhase(FramePhase::Layout, [this] { Rebuild(); });
}

// Both phase callbacks capture `this`, so they have to be removed before the object goes.
UiSystem::~UiSystem()
{
    m_engine.RemovePhase(m_inputPhase);
    m_engine.RemovePhase(m_layoutPhase);
}

void UiSystem::SetScriptedInput(ScriptedInput input)
{
    m_script = std::move(input);
    m_frame = 0;
}

void UiSystem::RunInput()
{
    if (m_script) {
        // Fed before Input::BeginFrame, so that the events are already queued when the frame
        // begins; m_frame still holds this frame's number here.
        m_script->Feed(m_frame, m_engine.GetWorld(), Screen::Height());
        if (m_script->QuitAsked() || !m_script->Steps().Failure().empty()) m_engine.Quit();
    }
    ++m_frame;
    Input::BeginFrame(Screen::Height());
    World& world = m_engine.GetWorld();
    EventSystem* system = EventSystem::current();
    // An event system of another world must not process this world's input, so it counts as none.
    if (system != nullptr && &system->GetWorld() != &world) system = nullptr;
    if (system == nullptr && !BaseRaycaster::All(world).empty()) {
        GameObject& go = world.CreateGameObject("EventSystem");
        world.DontDestroyOnLoad(go);
        system = go.AddComponent<EventSystem>();
    }
    if (system != nullptr && system->IsActiveAndEnabled())
        system->Process(m_engine.GetTime().RealTimeSinceStartup());
}

void UiSystem::Rebuild()
{
    const Time& time = m_engine.GetTime();
    Graphic::AdvanceFades(static_cast<float>(time.DeltaTime()), static_cast<float>(time.UnscaledDeltaTime()));
    const int width = Screen::Width(), height = Screen::Height();
    auto canvases = Canvas::RootCanvases(m_engine.GetWorld());
    // The scale comes first because FitToScreen divides the screen size by it.
    for (Canvas* canvas : canvases) {
        if (auto* scaler = canvas->GetGameObject().GetComponent<CanvasScaler>(); scaler && scaler->Enabled())
            canvas->SetScaleFactor(scaler->ComputeScaleFactor(width, height));
        canvas->FitToScreen(width, height);
    }
    // Runs once the canvases have their size, and before the key is read, so that the counters
    // include what the update itself changed.
    CanvasUpdateRegistry::PerformUpdate();
    DrawKey key{Transform::ChangeCount(),
                Transform::HierarchyChangeCount(),
                CanvasUpdateRegistry::HierarchyVersion(),
                Graphic::DrawChangeCount(),
                width,
                height,
                {}};
    // Order matters in the comparison: two canvases trading places through sortingOrder change the
    // key even if no counter moved.
    for (Canvas* canvas : canvases)
        key.canvases.push_back(canvas);
    if (key == m_drawKey) return; // nothing drawn changed: the items still point at the same meshes
    m_drawKey = std::move(key);
    m_drawList.Clear();
    for (Canvas* canvas : canvases)
        canvas->AppendDrawItems(m_drawList, height);
}

} // namespace tilehost::engine
