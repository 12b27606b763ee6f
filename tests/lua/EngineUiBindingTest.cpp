/*
 * Builds UI objects from Lua, plays scripted pointer input into the engine and checks that the
 * components' events reach Lua listeners. Scripts make the objects with a shared helper and keep
 * components, counters and lists in globals; C++ then steps frames and reads them back. Layout
 * results are read through the same bindings. Screen size and input state are set through static
 * calls, so the fixture sets them before each test and restores them after it.
 */
#include "LuaFixture.h"

#include "UiScriptHelpers.h"
#include "lua/BindEngine.h"

#include "engine/frame/Engine.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/canvas/Screen.h"
#include "engine/ui/input/Input.h"
#include "engine/ui/input/ScriptedInput.h"

#include <gmock/gmock.h>

namespace tilehost::lua {
namespace {

class EngineUiBindingTest : public LuaFixture {
  protected:
    void SetUp() override
    {
        engine::RegisterUiComponents(engine.GetWorld().Registry());
        // With 800 by 600, the middle of the screen is (400, 300) in the input's coordinates,
        // whose y grows downwards, while anchored positions grow upwards. The click points in the
        // tests are worked out from this.
        engine::Screen::SetSize(800, 600);
        engine::Input::Reset();
        Bind(BindEngine);
        // A canvas and a helper that makes UI objects by anchored position and size.
        Run(tilehost::test::kUiScriptHelpers);
    }
    void TearDown() override
    {
        engine::Screen::SetSize(1280, 720);
        engine::Input::Reset();
    }
    void Play(const std::string& lines, int frames)
    {
        // Frame numbers in a script count from the moment it is set, so successive calls can each
        // begin at frame 0.
        engine::UiSystem::Of(engine)->SetScriptedInput(engine::ScriptedInput::Parse(lines, "test input"));
        for (int i = 0; i < frames; ++i)
            engine.Step(1.0 / 60);
    }
    engine::Engine engine;
    // Declared after the engine because it is initialised from it; members are constructed in the
    // order of their declaration.
    engine::UiSystem& ui = engine::UiSystem::Install(engine);
};

TEST_F(EngineUiBindingTest, ButtonListenersAreAddedAndRemovedFromLua)
{
    Run(R"(
        local go = ui('ok', canvas, 0, 0, 100, 40)
        local image = go:AddComponent('UI.Image')
        image.color = E.Color(1, 0, 0)
        button = go:AddComponent('UI.Button')
        clicks, others = 0, 0
        onClick = function() clicks = clicks + 1 end
        button.onClick:AddListener(onClick)
        button.onClick:AddListener(function() others = others + 1 end)
    )");
    engine.Step(1.0 / 60);
    Play(R"({"frame": 0, "type": "click", "x": 400, "y": 300})", 3);
    EXPECT_EQ(Global<int>("clicks"), 1);
    // Removal goes by the function itself, which is why the script kept it in a global. The second
    // listener was added as an anonymous function and stays, so it counts both clicks.
    Run("button.onClick:RemoveListener(onClick)");
    Play(R"({"frame": 0, "type": "click", "x": 400, "y": 300})", 3);
    EXPECT_EQ(Global<int>("clicks"), 1);
    EXPECT_EQ(Global<int>("others"), 2);
    EXPECT_EQ(Eval<int>("button.onClick:GetListenerCount()"), 1);
    EXPECT_TRUE(Eval<bool>("button.interactable and button:IsInteractable()"));
    // The list is a Lua table, so the first hit is at index 1. Having no children, it fits the
    // button's object.
    EXPECT_EQ(
        Eval<int>("E.EventSystem.current:RaycastAll(E.Vector2(400, 300))[1].gameObject.transform.childCount"),
        0);
}

TEST_F(EngineUiBindingTest, TogglesScrollRectsGridsAndTexts)
{
    Run(R"(
        local groupGo = ui('group', canvas)
        group = groupGo:AddComponent('UI.ToggleGroup')
        changes = {}
        toggles = {}
        for i = 1, 2 do
            local go = ui('t' .. i, canvas, i * 100 - 150, 200, 50, 50)
            go:AddComponent('UI.Image')
            local t = go:AddComponent('UI.Toggle')
            t.group = group
            t.onValueChanged:AddListener(function(on) changes[#changes + 1] = i .. tostring(on) end)
            toggles[i] = t
        end

        local view = ui('view', canvas, 0, -100, 200, 200)
        view:AddComponent('UI.Image')
        view:AddComponent('UI.RectMask2D')
        scroll = view:AddComponent('UI.ScrollRect')
        local content = ui('content', view, 0, 0, 200, 600)
        local grid = content:AddComponent('UI.GridLayoutGroup')
        grid.cellSize = E.Vector2(90, 90)
        grid.spacing = E.Vector2(10, 10)
        grid.constraint = E.GridLayoutGroup.Constraint.FixedColumnCount
        grid.constraintCount = 2
        grid.startCorner = E.GridLayoutGroup.Corner.UpperRight
        for i = 1, 5 do ui('cell' .. i, content, 0, 0, 10, 10):AddComponent('UI.Image') end
        scroll.content = content.transform
        scroll.horizontal = false
        scroll.movementType = E.ScrollRect.MovementType.Clamped
        moves = 0
        scroll.onValueChanged:AddListener(function(p) moves = moves + 1; lastY = p.y end)

        label = ui('label', canvas, 0, 250, 300, 40):AddComponent('UI.Text')
        label.text = '<color=#00ff00>你好</color> world'
        label.fontSize = 20
        label.alignment = E.TextAnchor.MiddleCenter
    )");
    engine.Step(1.0 / 60);
    EXPECT_EQ(Eval<std::string>("table.concat(changes, ',')"), "1true"); // the group's start
    Run("changes = {}");
    // The second toggle sits at (50, 200) from the centre, which is (400 + 50, 300 - 200) on the
    // screen. The group switches the first one off before the second reports that it is on.
    Play(R"({"frame": 0, "type": "click", "x": 450, "y": 100})", 3);
    EXPECT_EQ(Eval<std::string>("table.concat(changes, ',')"), "1false,2true");
    EXPECT_TRUE(Eval<bool>("group:GetFirstActiveToggle() == toggles[2]"));
    // Grid cells from the upper right: the first cell in the right column (of a block of
    // 190 aligned to the left).
    EXPECT_NEAR(Eval<double>("E.GameObject.Find('cell1').transform.anchoredPosition.x"), 145, 1e-3);
    // Positions are those of the cells' centres: half of 90 is 45 for the left column, and 90 + 10
    // + 45 = 145 for the right one.
    EXPECT_NEAR(Eval<double>("E.GameObject.Find('cell2').transform.anchoredPosition.x"), 45, 1e-3);
    EXPECT_GT(Eval<double>("label.preferredWidth"), 50);

    // Drag the list up by 60 pixels.
    Play(R"(
        {"frame": 0, "type": "mousedown", "x": 400, "y": 450}
        {"frame": 1, "type": "mousemove", "x": 400, "y": 420}
        {"frame": 2, "type": "mousemove", "x": 400, "y": 360}
        {"frame": 3, "type": "mouseup", "x": 400, "y": 360}
    )",
         4);
    EXPECT_GT(Global<int>("moves"), 0);
    // A normalised position of 1 is the top of the list, so anything below 1 means the drag moved
    // it towards its end.
    EXPECT_LT(Global<double>("lastY"), 1);
    // The position takes effect without another frame. The view is 200 high, so its top lies 100
    // above its centre, and 100 - 300 = -200.
    Run("scroll:StopMovement() scroll.verticalNormalizedPosition = 1");
    // The content's top at the view's top: its centre 300 below it.
    EXPECT_NEAR(Eval<double>("scroll.content.anchoredPosition.y"), -200, 0.01);
}

TEST_F(EngineUiBindingTest, SliderAndInputFieldChangesReachLua)
{
    Run(R"(
        local go = ui('volume', canvas, 0, 0, 200, 20)
        slider = go:AddComponent('UI.Slider')
        slider.maxValue = 10
        slider.wholeNumbers = true
        got = {}
        slider.onValueChanged:AddListener(function(v) got[#got + 1] = v end)
        slider.value = 3.4
        slider:SetValueWithoutNotify(7)
        slider.normalizedValue = 0.5

        local f = ui('name', canvas, 0, 100, 200, 30)
        field = f:AddComponent('UI.InputField')
        field.characterLimit = 3
        field.contentType = E.InputField.ContentType.IntegerNumber
        edits = {}
        field.onValueChanged:AddListener(function(t) edits[#edits + 1] = t end)
        field.text = '12a345'
    )");
    // 3.4 becomes 3 because of wholeNumbers, and half of the range up to 10 is 5. The 7 set
    // without notice must not appear. The values are floats, hence the ".0".
    EXPECT_EQ(Eval<std::string>("table.concat(got, ',')"), "3.0,5.0");
    // The letter is dropped before the limit of three applies: '12a345' becomes 12345 and then
    // 123. Cutting first would have left only 12. The listener hears of the assignment once, with
    // the final text.
    EXPECT_EQ(Eval<std::string>("field.text"), "123");
    EXPECT_EQ(Eval<std::string>("table.concat(edits, ',')"), "123");
}

} // namespace
} // namespace tilehost::lua
