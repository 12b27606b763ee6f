/*
 * Feeds the engine's input into a Dear ImGui context, builds a GUI frame from the open layers in
 * the engine's Gui phase, and renders it through the attached drawer. Events arrive between GUI
 * passes through Offer, which writes them into the context's IO at once. Whether the GUI keeps an
 * event rests on what the last OnGui left behind: the window boxes and the two capture flags.
 * Attach and OnGui switch to the overlay's own context and put the previous one back before they
 * return. The constructor hooks the phase and the input filter, and the destructor unhooks both
 * before the context goes.
 */
#include "engine/overlay/Overlay.h"

#include "engine/assets/Font.h"
#include "engine/core/Log.h"
#include "engine/frame/Engine.h"
#include "engine/render/FrameDrawer.h"
#include "engine/ui/canvas/Screen.h"
#include "engine/ui/input/Input.h"

#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>
#include <imgui_internal.h>

#include <algorithm>
#include <filesystem>

namespace tilehost::engine {

namespace {

// One font atlas for every overlay of the process: building its CJK pages takes a while.
ImFontAtlas& SharedFonts()
{
    // Contexts only borrow an atlas that is handed to CreateContext, so destroying an overlay
    // leaves this one intact for the next.
    static ImFontAtlas atlas;
    static bool built = false;
    if (!built) {
        // Set before loading, so a failed attempt is not repeated: the fallback font then stays
        // for the whole process.
        built = true;
        const std::string path = Font::DefaultFontPath();
        std::error_code error;
        ImFontConfig config;
        config.SizePixels = Overlay::kFontSize;
        config.OversampleH = 1; // sharp enough at this size, and a third of the atlas
        // The file is checked first because ImGui asserts on a font file it cannot open. The
        // error_code overload turns a failed check into false instead of an exception.
        if (std::filesystem::is_regular_file(path, error) &&
            atlas.AddFontFromFileTTF(path.c_str(), Overlay::kFontSize, &config,
                                     atlas.GetGlyphRangesChineseSimplifiedCommon()) != nullptr)
            return atlas;
        LogWarning("overlay: no font at " + path + "; the GUI uses its built-in Latin font");
        atlas.AddFontDefault(&config);
    }
    return atlas;
}

// Our key codes (Input.h) are below 512, the size of the GUI's key table.
constexpr int kKeyTable = 512;
// Offer looks these up in KeysDown to derive the modifier flags, which ImGui takes apart from its
// named keys.
constexpr int kLeftShift = 304, kRightShift = 303, kRightCtrl = 305, kLeftCtrl = 306, kRightAlt = 307,
              kLeftAlt = 308;

// ImGui finds its named keys through KeyMap, so Offer can store our codes unchanged: code 276
// going down sets KeysDown[276], which ImGui reads as the left arrow. The letters serve its
// editing shortcuts, such as copy and paste.
void MapKeys(ImGuiIO& io)
{
    const std::pair<ImGuiKey_, int> keys[] = {
        {ImGuiKey_Tab, 9},        {ImGuiKey_LeftArrow, 276}, {ImGuiKey_RightArrow, 275},
        {ImGuiKey_UpArrow, 273},  {ImGuiKey_DownArrow, 274}, {ImGuiKey_PageUp, 280},
        {ImGuiKey_PageDown, 281}, {ImGuiKey_Home, 278},      {ImGuiKey_End, 279},
        {ImGuiKey_Insert, 277},   {ImGuiKey_Delete, 127},    {ImGuiKey_Backspace, 8},
        {ImGuiKey_Space, 32},     {ImGuiKey_Enter, 13},      {ImGuiKey_Escape, 27},
        {ImGuiKey_A, 'a'},        {ImGuiKey_C, 'c'},         {ImGuiKey_V, 'v'},
        {ImGuiKey_X, 'x'},        {ImGuiKey_Y, 'y'},         {ImGuiKey_Z, 'z'},
    };
    for (const auto& [key, code] : keys)
        io.KeyMap[key] = code;
}

bool IsPointer(const InputEvent& e)
{
    switch (e.type) {
    case InputEventType::MouseMove:
    case InputEventType::MouseDown:
    case InputEventType::MouseUp:
    case InputEventType::Scroll:
    case InputEventType::TouchBegan:
    case InputEventType::TouchMoved:
    case InputEventType::TouchEnded:
    case InputEventType::TouchCanceled:
        return true;
    default:
        return false;
    }
}

} // namespace

Overlay& Overlay::Install(Engine& engine)
{
    // A second overlay would add another GUI phase and replace the input filter of the first.
    if (Overlay* overlay = Of(engine)) return *overlay;
    auto overlay = std::make_shared<Overlay>(engine);
    // Taken before the move empties the local pointer; the object itself stays where it is.
    Overlay& ref = *overlay;
    engine.SetService(kServiceKey, std::move(overlay));
    return ref;
}

Overlay* Overlay::Of(const Engine& engine)
{
    // The cast is unchecked, so nothing but an Overlay may be registered under this key.
    return static_cast<Overlay*>(engine.Service(kServiceKey));
}

Overlay::Overlay(Engine& engine) : m_engine(engine)
{
    ImGuiContext* previous = ImGui::GetCurrentContext();
    m_context = ImGui::CreateContext(&SharedFonts());
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // nothing written next to the game
    io.LogFilename = nullptr;
    io.ConfigWindowsMoveFromTitleBarOnly = true;
    MapKeys(io);
    ImGui::StyleColorsDark();
    ImGui::SetCurrentContext(previous);
    m_phase = m_engine.AddPhase(FramePhase::Gui, [this] { OnGui(); });
    Input::SetEventFilter([this](const InputEvent& e) { return Offer(e); });
}

// The hooks hold a bare `this`, so they go first. Attach(nullptr) then shuts the render backend
// down, which needs both the context and the attached drawer's renderer still alive.
Overlay::~Overlay()
{
    Input::SetEventFilter(nullptr);
    m_engine.RemovePhase(m_phase);
    Attach(nullptr);
    ImGui::DestroyContext(m_context);
}

// Layers draw in the order they were added. Ids count up from 1 and are not reused, so a stale id
// cannot remove a newer layer.
Overlay::LayerId Overlay::AddLayer(Layer layer)
{
    m_layers.push_back({m_nextLayer, std::move(layer)});
    return m_nextLayer++;
}

void Overlay::RemoveLayer(LayerId id)
{
    std::erase_if(m_layers, [id](const Entry& e) { return e.id == id; });
}

// Runs for each input event as well as each GUI pass, so the `open` callbacks should be cheap and
// free of side effects.
bool Overlay::IsOpen() const
{
    return std::any_of(m_layers.begin(), m_layers.end(), [](const Entry& e) { return e.layer.open(); });
}

void Overlay::Attach(FrameDrawer* drawer)
{
    // Attaching the same drawer again keeps the backend and its font texture.
    if (drawer == m_drawer) return;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(m_context);
    if (m_drawer) ImGui_ImplSDLRenderer_Shutdown(); // frees the font texture while its renderer lives
    m_drawer = drawer;
    if (m_drawer) ImGui_ImplSDLRenderer_Init(m_drawer->GetRenderer().Native());
    ImGui::SetCurrentContext(previous);
}

bool Overlay::OverWindow(float x, float y) const
{
    // The right and bottom edges are outside: a window at x 100 with width 50 covers 100 up to,
    // but not including, 150.
    return std::any_of(m_windows.begin(), m_windows.end(),
                       [&](const Box& b) { return x >= b.x0 && y >= b.y0 && x < b.x1 && y < b.y1; });
}

// Keeps a drag with the GUI once it began there. Press over a window, move off it, release
// outside: `over` is false for the last two, yet both are taken, because the flag is cleared only
// after the answer is computed.
bool Overlay::TakePointer(bool over, bool press, bool release)
{
    if (press) m_pointerTaken = over;
    const bool taken = over || m_pointerTaken;
    if (release) m_pointerTaken = false;
    return taken;
}

bool Overlay::Offer(const InputEvent& e)
{
    // Reached through the pointer, without making the context current. The IO is updated even
    // while no layer is open; only the answer to the caller depends on that.
    ImGuiIO& io = m_context->IO;
    const bool open = IsOpen();
    switch (e.type) {
    case InputEventType::MouseMove:
    case InputEventType::MouseDown:
    case InputEventType::MouseUp:
        io.MousePos = {e.x, e.y};
        if (e.type != InputEventType::MouseMove && e.button >= 0 && e.button < 3)
            io.MouseDown[e.button] = e.type == InputEventType::MouseDown;
        break;
    case InputEventType::Scroll:
        // Added up, since several wheel events can come before the next GUI frame, which uses and
        // clears the sum.
        io.MouseWheelH += e.x;
        io.MouseWheel += e.y;
        break;
    case InputEventType::TouchBegan:
        if (m_touchFinger < 0) m_touchFinger = e.id;
        [[fallthrough]];
    case InputEventType::TouchMoved:
    case InputEventType::TouchEnded:
    case InputEventType::TouchCanceled:
        // With finger 4 down first, finger 7 leaves the GUI's mouse alone but still goes through
        // the window test below. When finger 4 lifts, only a new touch can become the driver.
        if (e.id != m_touchFinger) break;
        io.MousePos = {e.x, e.y};
        io.MouseDown[0] = e.type == InputEventType::TouchBegan || e.type == InputEventType::TouchMoved;
        if (!io.MouseDown[0]) m_touchFinger = -1;
        break;
    case InputEventType::KeyDown:
    case InputEventType::KeyUp:
        if (e.key >= 0 && e.key < kKeyTable) io.KeysDown[e.key] = e.type == InputEventType::KeyDown;
        // Both sides are checked, so letting go of one Shift while the other is held keeps the
        // modifier on.
        io.KeyShift = io.KeysDown[kLeftShift] || io.KeysDown[kRightShift];
        io.KeyCtrl = io.KeysDown[kLeftCtrl] || io.KeysDown[kRightCtrl];
        io.KeyAlt = io.KeysDown[kLeftAlt] || io.KeysDown[kRightAlt];
        return open && m_wantKeys;
    case InputEventType::Text:
        if (open && m_wantText) {
            io.AddInputCharactersUTF8(e.text.c_str());
            return true;
        }
        return false;
    default:
        return false;
    }
    if (!open || !IsPointer(e)) return false;
    const bool press = e.type == InputEventType::MouseDown || e.type == InputEventType::TouchBegan;
    const bool release = e.type == InputEventType::MouseUp || e.type == InputEventType::TouchEnded ||
                         e.type == InputEventType::TouchCanceled;
    // A wheel event carries scroll amounts in x and y, so the last pointer position is tested
    // instead.
    const float x = e.type == InputEventType::Scroll ? io.MousePos.x : e.x;
    const float y = e.type == InputEventType::Scroll ? io.MousePos.y : e.y;
    return TakePointer(OverWindow(x, y), press, release);
}

void Overlay::OnGui()
{
    m_windows.clear();
    if (!IsOpen()) {
        // Offer does not reach TakePointer while everything is closed, so a release would not
        // clear this flag and it would still be set when a layer opens again.
        m_pointerTaken = false;
        m_wantKeys = m_wantText = false;
        return;
    }
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(m_context);
    ImGuiIO& io = ImGui::GetIO();
    const bool drawing = m_drawer && m_drawer->IsDrawingThisFrame();
    const int width = m_drawer ? m_drawer->GetRenderer().Width() : Screen::Width();
    const int height = m_drawer ? m_drawer->GetRenderer().Height() : Screen::Height();
    io.DisplaySize = {static_cast<float>(width), static_cast<float>(height)};
    const double dt = m_engine.GetTime().UnscaledDeltaTime();
    // ImGui needs a positive time step, so a zero or negative one becomes a sixtieth of a second.
    io.DeltaTime = dt > 0 ? static_cast<float>(dt) : 1.0f / 60;
    if (m_drawer) {
        ImGui_ImplSDLRenderer_NewFrame(); // uploads the font atlas on first use
    } else if (!io.Fonts->IsBuilt()) {
        // NewFrame requires a built atlas. With no backend to do it, asking for the pixels builds
        // it as a side effect, and the pixels themselves are not used.
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ImGui::NewFrame();
    // A layer added during this loop first draws in the next pass; one removed by an earlier layer
    // is still asked, and drawn if open, in this pass.
    for (const Entry& entry : std::vector<Entry>(m_layers)) // a layer may remove itself
        if (entry.layer.open()) entry.layer.draw();
    ImGui::Render();
    // The context also keeps windows from earlier frames, so only those active in this one count.
    for (ImGuiWindow* window : m_context->Windows)
        if (window->Active && !window->Hidden && !(window->Flags & ImGuiWindowFlags_ChildWindow))
            m_windows.push_back({window->Pos.x, window->Pos.y, window->Pos.x + window->Size.x,
                                 window->Pos.y + window->Size.y});
    m_wantKeys = io.WantCaptureKeyboard;
    m_wantText = io.WantTextInput;
    ++m_builtFrames;
    // Without a drawer, or on a frame it does not draw, the GUI is still built and its layers run,
    // so the built count can run ahead of the drawn count.
    if (drawing) {
        ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
        ++m_drawnFrames;
    }
    ImGui::SetCurrentContext(previous);
}

} // namespace tilehost::engine
