#pragma once
// The UI of one engine: each frame, in the input phase, it hands queued input to Input and runs
// the event system (making one when the scene has a raycaster but no event system); in the layout phase it
// fits root canvases to the screen, advances colour fades, rebuilds dirty layouts and meshes, and fills the
// frame's DrawList, which the renderer reads in the render phase.
//
//   UiSystem& ui = UiSystem::Install(engine); // once; InstallHost does it
//   const DrawList& list = UiSystem::Of(engine)->GetDrawList();
#include "engine/frame/Engine.h"
#include "engine/ui/canvas/DrawList.h"
#include "engine/ui/input/ScriptedInput.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tilehost::engine {

class ComponentRegistry;

class UiSystem {
  public:
    static constexpr const char* kServiceKey = "engine.ui";

    // The engine's UI, made on first call (registering its phases); later calls return it.
    static UiSystem& Install(Engine& engine);
    // nullptr when the engine has none.
    static UiSystem* Of(const Engine& engine);

    explicit UiSystem(Engine& engine);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // This frame's draw items (valid until the next layout phase).
    const DrawList& GetDrawList() const { return m_drawList; }

    // The layout phase's work, also callable by tests between frames.
    void Rebuild();

    // Events read from a file (tilehost run --input), queued at the start of their frames; frame
    // 0 is the next frame this UI runs.
    // The input ends the run (m_engine.Quit) when a quit step runs or a step fails.
    void SetScriptedInput(ScriptedInput input);
    ScriptedInput* GetScriptedInput() { return m_script ? &*m_script : nullptr; }
    // Frames whose input phase ran.
    std::int64_t Frame() const { return m_frame; }

  private:
    void RunInput();

    Engine& m_engine;
    Engine::PhaseId m_inputPhase = 0;
    Engine::PhaseId m_layoutPhase = 0;
    DrawList m_drawList;
    std::optional<ScriptedInput> m_script;
    // What the draw list was made from; an unchanged UI keeps it as it is.
    struct DrawKey {
        std::uint64_t transforms = ~0ull, hierarchy = 0, uiHierarchy = 0, draws = 0;
        int width = 0, height = 0;
        std::vector<const void*> canvases;
        friend bool operator==(const DrawKey&, const DrawKey&) = default;
    } m_drawKey;
    std::int64_t m_frame = 0;
};

// Registers every UI component class with its scene fields.
void RegisterUiComponents(ComponentRegistry& registry);

} // namespace tilehost::engine
