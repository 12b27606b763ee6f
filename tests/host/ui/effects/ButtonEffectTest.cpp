// The button look from Lua with scripted presses: normal, pressed and disabled children, the
// label on all three texts, and the disabled look following the button one frame later.
#include "../common/UiScriptFixture.h"

namespace tilehost::test {
namespace {

// Builds buttons with the five named children the effect switches between. `look` lists the active
// ones in a fixed order, so a whole look compares as one string.
class ButtonEffectTest : public UiScriptFixture {
  protected:
    ButtonEffectTest()
    {
        // The children exist before the effect is added. SetActive comes before the components, so
        // a button made with false has an effect that has not woken yet. There is no pressed
        // image: a press changes only the text.
        Run(R"(
            function makeButton(name, active)
                local b = ui(name, canvas, 0, 0, 120, 40)
                b:SetActive(active)
                b:AddComponent('UI.Image')
                b:AddComponent('UI.Button')
                for _, child in ipairs({'Image_Normal', 'Image_Disabled'}) do
                    ui(child, b, 0, 0, 120, 40):AddComponent('UI.Image')
                end
                for _, child in ipairs({'Text_Normal', 'Text_Press', 'Text_Disabled'}) do
                    ui(child, b, 0, 0, 120, 40):AddComponent('UI.Text')
                end
                return b, b:AddComponent('Components.ButtonEffect')
            end
            function look(b)
                local on = {}
                for _, child in ipairs({'Image_Normal', 'Image_Disabled', 'Text_Normal', 'Text_Press', 'Text_Disabled'}) do
                    if b.transform:Find(child).gameObject.activeSelf then table.insert(on, child) end
                end
                return table.concat(on, ',')
            end
            btn, effect = makeButton('play', true)
        )");
        Frames(1);
    }
    // (400, 300) is the canvas centre, where the button lies. Frame 0 is the next step, so playing
    // a single frame is enough to deliver the event.
    static std::string Press(const char* type)
    {
        return std::string(R"({"frame": 0, "type": ")") + type + R"(", "x": 400, "y": 300})";
    }
};

TEST_F(ButtonEffectTest, PressesShowThePressedLookAndADisabledButtonIgnoresThem)
{
    EXPECT_EQ(Eval("look(btn)"), "Image_Normal,Text_Normal");
    EXPECT_EQ(Eval("type(Host.KSV.UIEventListener.Get(btn).onDown)"), "function"); // the effect's own
    // The disabled image is as large as the button. As a raycast target it could take pointer
    // events meant for the button itself.
    EXPECT_EQ(Eval("btn.transform:Find('Image_Disabled').gameObject:GetComponent('UI.Image').raycastTarget"),
              "false");
    Play(Press("mousedown"), 1);
    EXPECT_EQ(Eval("look(btn)"), "Image_Normal,Text_Press");
    Play(Press("mouseup"), 1);
    EXPECT_EQ(Eval("look(btn)"), "Image_Normal,Text_Normal");

    Run("effect:SetInteractable(false)");
    EXPECT_EQ(Eval("look(btn)"), "Image_Normal,Text_Normal"); // follows on the next frame
    Frames(1);
    EXPECT_EQ(Eval("look(btn)"), "Image_Disabled,Text_Disabled");
    // A press on the disabled button must not bring up Text_Press.
    Play(Press("mousedown"), 1);
    EXPECT_EQ(Eval("look(btn)"), "Image_Disabled,Text_Disabled");
    // Releases the pointer before the button is enabled again, so the last check does not start
    // with a press still held.
    Play(Press("mouseup"), 1);
    // This sets the button directly and goes around the effect. The look still follows after one
    // frame, so the effect takes its state from the button and not just from SetInteractable.
    Run("btn:GetComponent('UI.Button').interactable = true");
    Frames(1);
    EXPECT_EQ(Eval("look(btn)"), "Image_Normal,Text_Normal");
}

TEST_F(ButtonEffectTest, TheLabelReachesAllThreeTextsAlsoBeforeTheButtonWakes)
{
    // No frame runs between the call and the checks: the label must reach the texts at once,
    // including Text_Disabled, which is inactive at this point.
    Run("effect:SetLabel('Play')");
    EXPECT_EQ(Eval("effect.label"), "Play");
    EXPECT_EQ(Eval("btn.transform:Find('Text_Disabled').gameObject:GetComponent('UI.Text').text"), "Play");
    // The button is inactive from the start, so SetLabel has to find the texts without relying on
    // setup done at waking.
    Run("sleeper, sleepy = makeButton('later', false) sleepy:SetLabel('Soon')");
    EXPECT_EQ(Eval("sleeper.transform:Find('Text_Press').gameObject:GetComponent('UI.Text').text"), "Soon");
}

} // namespace
} // namespace tilehost::test
