/*
 * Gives each UI test its own engine and drives it frame by frame: a test builds a canvas, puts
 * objects under it, steps the engine and reads the draw list. Screen size and input are static
 * state shared between tests, so the constructor sets them and the destructor puts them back.
 */
#pragma once
// A headless engine with the UI installed, a screen of 800 x 600 and helpers to build UI
// objects by anchors, position and size.
#include "engine/frame/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/canvas/Canvas.h"
#include "engine/ui/canvas/Screen.h"
#include "engine/ui/events/GraphicRaycaster.h"
#include "engine/ui/input/Input.h"
#include "engine/ui/input/ScriptedInput.h"

#include <gtest/gtest.h>

namespace tilehost::engine::testing {

// Callers fill this by position in braces, so the order of the fields matters to them. The
// defaults anchor a 100 by 100 rect to the middle of its parent.
struct RectLayout {
    Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vector2 position;
    Vector2 size{100, 100};
    Vector2 pivot{0.5f, 0.5f};
};

class UiFixture : public ::testing::Test {
  protected:
    UiFixture()
    {
        RegisterUiComponents(world.Registry());
        Screen::SetSize(800, 600);
        Input::Reset();
    }
    ~UiFixture() override
    {
        Screen::SetSize(1280, 720);
        Input::Reset();
    }

    GameObject& MakeCanvas(const std::string& name = "Canvas")
    {
        GameObject& go = world.CreateGameObject(name, nullptr, true);
        go.AddComponent<Canvas>();
        go.AddComponent<GraphicRaycaster>();
        return go;
    }

    GameObject& Make(const std::string& name, GameObject& parent, const RectLayout& layout = {})
    {
        // The true asks for a RectTransform; with a plain Transform the cast in Rect() would
        // throw.
        GameObject& go = world.CreateGameObject(name, &parent.GetTransform(), true);
        auto& rect = Rect(go);
        rect.SetAnchorMin(layout.anchorMin);
        rect.SetAnchorMax(layout.anchorMax);
        rect.SetPivot(layout.pivot);
        rect.SetSizeDelta(layout.size);
        rect.SetAnchoredPosition(layout.position);
        return go;
    }

    static RectTransform& Rect(GameObject& go) { return dynamic_cast<RectTransform&>(go.GetTransform()); }

    void Frame(double dt = 1.0 / 60) { engine.Step(dt); }
    // Runs `frames` frames with input from JSON lines (frames counted from the next one).
    void Play(const std::string& lines, int frames, double dt = 1.0 / 60)
    {
        ui.SetScriptedInput(ScriptedInput::Parse(lines, "test input"));
        for (int i = 0; i < frames; ++i)
            Frame(dt);
    }
    const DrawList& Drawn() const { return ui.GetDrawList(); }

    // The world and the UI are initialised from the engine, so it has to be declared before them.
    Engine engine;
    World& world = engine.GetWorld();
    UiSystem& ui = UiSystem::Install(engine);
};

} // namespace tilehost::engine::testing
