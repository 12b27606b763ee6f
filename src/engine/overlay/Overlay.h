#pragma once
// The immediate-mode GUI drawn over the game (Dear ImGui): each GUI pass it builds one GUI frame
// from the layers that are open (the in-game console is one), and draws it through the SDL
// renderer of the attached FrameDrawer after the game's canvases, in the same frame, headless
// and in a window alike. While a layer is open, pointer, touch and wheel input over its windows,
// and keys the GUI asks for, are taken before the game's event system sees them.
//
//   Overlay& overlay = Overlay::Install(engine);          // once per engine
//   overlay.Attach(&drawer);                               // draws on drawer's frames
//   auto id = overlay.AddLayer({[&] { return open; }, [&] { ImGui::Begin("x"); ... ImGui::End(); }});
#include <cstdint>
#include <functional>
#include <vector>

struct ImGuiContext;

namespace tilehost::engine {

class Engine;
class FrameDrawer;
struct InputEvent;

class Overlay {
  public:
    static constexpr const char* kServiceKey = "engine.overlay";
    // The text size of the GUI's font, in pixels.
    static constexpr float kFontSize = 20.0f;

    // The engine's overlay, made on first call; later calls return it.
    static Overlay& Install(Engine& engine);
    // nullptr when the engine has none.
    static Overlay* Of(const Engine& engine);

    explicit Overlay(Engine& engine);
    ~Overlay();
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    // A part of the GUI: `draw` runs inside the GUI frame (ImGui calls) while `open` says so.
    struct Layer {
        std::function<bool()> open;
        std::function<void()> draw;
    };
    using LayerId = std::uint64_t;
    LayerId AddLayer(Layer layer);
    void RemoveLayer(LayerId id);
    // Whether a layer is open (the GUI is built and takes input only then).
    bool IsOpen() const;

    // Draws on the frames `drawer` draws; nullptr detaches. Detach before the drawer goes.
    void Attach(FrameDrawer* drawer);

    // The input filter: hands the event to the GUI and says whether the GUI takes it.
    bool Offer(const InputEvent& event);

    std::int64_t BuiltFrames() const { return m_builtFrames; }
    std::int64_t DrawnFrames() const { return m_drawnFrames; }

  private:
    void OnGui();
    bool OverWindow(float x, float y) const;
    bool TakePointer(bool over, bool press, bool release);

    Engine& m_engine;
    ImGuiContext* m_context = nullptr;
    FrameDrawer* m_drawer = nullptr;
    std::uint64_t m_phase = 0;
    struct Entry {
        LayerId id;
        Layer layer;
    };
    std::vector<Entry> m_layers;
    LayerId m_nextLayer = 1;
    struct Box {
        float x0, y0, x1, y1;
    };
    std::vector<Box> m_windows;  // where the last GUI frame's windows were (top-left origin)
    bool m_pointerTaken = false; // a press the GUI took: its release is the GUI's too
    int m_touchFinger = -1;      // the finger that drives the GUI's pointer
    bool m_wantKeys = false, m_wantText = false;
    std::int64_t m_builtFrames = 0, m_drawnFrames = 0;
};

} // namespace tilehost::engine
