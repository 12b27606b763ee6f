/*
 * Drives sliders, scrollbars, scroll views and input fields both by recorded pointer and key
 * events and by direct setter calls, then compares the values, the rectangles they move and the
 * events they raise. Each test builds its widgets on a canvas, links the parts by hand and runs a
 * frame before it plays input. Event times in a script are frame numbers counted from the start of
 * that Play call, and its last argument is the number of frames to run.
 */
#include "engine/ui/UiFixture.h"
#include "engine/ui/widgets/InputField.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "engine/ui/widgets/Scrollbar.h"
#include "engine/ui/widgets/Slider.h"

#include <vector>

namespace tilehost::engine::testing {
namespace {

class ValueWidgetsTest : public UiFixture {};

TEST_F(ValueWidgetsTest, SliderFollowsThePointerInWholeNumbers)
{
    GameObject& canvas = MakeCanvas();
    // A 200-unit slider across the middle of the screen: x 300..500.
    GameObject& go = Make("slider", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 20}});
    go.AddComponent<Graphic>();
    GameObject& area = Make("area", go, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
    // Fill and handle get their place from the slider, which moves their anchors inside the area;
    // the anchors given here are only a start.
    GameObject& fill = Make("fill", area, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
    GameObject& handle = Make("handle", area, {{0, 0}, {0, 1}, {0, 0}, {10, 0}});
    auto* slider = go.AddComponent<Slider>();
    slider->fillRect = &Rect(fill);
    slider->handleRect = &Rect(handle);
    slider->SetMinValue(0);
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    std::vector<float> values;
    slider->onValueChanged().AddListener([&](float v) { values.push_back(v); });
    Frame();
    Play(R"(
        {"frame": 0, "type": "mousedown", "x": 351, "y": 300}
        {"frame": 1, "type": "mousemove", "x": 452, "y": 300}
        {"frame": 2, "type": "mouseup", "x": 452, "y": 300}
    )",
         3);
    // x = 351 is 51 / 200 of the way, or 2.55, rounded to 3; x = 452 gives 7.6, rounded to 8. The
    // release at the same place raises nothing more.
    EXPECT_EQ(values, (std::vector<float>{3, 8}));
    // The value 8 of 0..10 becomes the anchor fraction 0.8.
    EXPECT_FLOAT_EQ(Rect(fill).AnchorMax().x, 0.8f);
    EXPECT_FLOAT_EQ(Rect(handle).AnchorMin().x, 0.8f);
    slider->SetValue(42); // clamped
    EXPECT_EQ(slider->GetValue(), 10);
    slider->SetDirection(Slider::Direction::RightToLeft);
    // At the maximum the fraction is 1, and the reversed direction turns it into 1 - 1 = 0, the
    // left end.
    EXPECT_FLOAT_EQ(Rect(handle).AnchorMin().x, 0);
}

TEST_F(ValueWidgetsTest, ScrollbarAndScrollRectDriveEachOther)
{
    GameObject& canvas = MakeCanvas();
    GameObject& view = Make("view", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}, {0, 1}});
    view.AddComponent<Graphic>();
    auto* scroll = view.AddComponent<ScrollRect>();
    RectTransform& content = Rect(Make("content", view, {{0, 1}, {0, 1}, {0, 0}, {200, 800}, {0, 1}}));
    scroll->content = &content;
    scroll->horizontal = false;
    GameObject& barGo = Make("bar", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {300, 0}, {20, 200}});
    GameObject& handle = Make("handle", barGo, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
    auto* bar = barGo.AddComponent<Scrollbar>();
    bar->handleRect = &Rect(handle);
    // With this direction the bar's value 1 is at the top, which agrees with the scroll position,
    // where 1 is also the top.
    bar->SetDirection(Scrollbar::Direction::BottomToTop);
    scroll->verticalScrollbar = bar;
    Frame();
    Frame();
    // The bar's size is the visible share of the content: 200 / 800.
    EXPECT_FLOAT_EQ(bar->GetSize(), 0.25f);
    EXPECT_FLOAT_EQ(bar->GetValue(), 1);
    bar->SetValue(0); // to the bottom end
    Frame();
    // The content can travel 800 - 200 = 600 units; the bottom end is reached when it has moved up
    // by all of them.
    EXPECT_NEAR(content.AnchoredPosition().y, 600, 0.01f);
    content.SetAnchoredPosition({0, 300});
    Frame();
    // The other way round: 300 of 600 units is half way.
    EXPECT_NEAR(bar->GetValue(), 0.5f, 1e-4);
    bar->SetNumberOfSteps(3);
    // Three steps allow 0, 0.5 and 1, so the value is on a step already and stays.
    EXPECT_NEAR(bar->GetValue(), 0.5f, 1e-4);
}

TEST_F(ValueWidgetsTest, InputFieldTakesTypedTextWithLimitsAndTypes)
{
    GameObject& canvas = MakeCanvas();
    GameObject& go = Make("field", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 30}});
    go.AddComponent<Graphic>();
    auto* label = Make("label", go, {{0, 0}, {1, 1}, {0, 0}, {0, 0}}).AddComponent<Text>();
    auto* hint = Make("hint", go, {{0, 0}, {1, 1}, {0, 0}, {0, 0}}).AddComponent<Text>();
    auto* field = go.AddComponent<InputField>();
    field->textComponent = label;
    field->placeholder = hint;
    field->SetCharacterLimit(4);
    std::vector<std::string> changes, ends;
    field->onValueChanged().AddListener([&](const std::string& t) { changes.push_back(t); });
    field->onEndEdit().AddListener([&](const std::string& t) { ends.push_back(t); });
    Frame();
    EXPECT_TRUE(hint->Enabled());
    // The typing starts at frame 2, after the click has given the field its focus.
    Play(R"(
        {"frame": 0, "type": "click", "x": 400, "y": 300}
        {"frame": 2, "type": "text", "text": "你好ab"}
        {"frame": 3, "type": "text", "text": "cd"}
        {"frame": 4, "type": "keydown", "key": "backspace"}
        {"frame": 5, "type": "keyup", "key": "backspace"}
        {"frame": 5, "type": "keydown", "key": "return"}
        {"frame": 6, "type": "keyup", "key": "return"}
    )",
         7);
    // The limit counts characters, not bytes: the first text has four and fills it, so "cd"
    // changes nothing and raises no event. Backspace then removes one whole character.
    EXPECT_EQ(changes, (std::vector<std::string>{"你好ab", "你好a"}));
    // Return ends the edit and reports the text once.
    EXPECT_EQ(ends, (std::vector<std::string>{"你好a"}));
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(label->GetText(), "你好a");
    EXPECT_FALSE(hint->Enabled());

    field->SetContentType(InputField::ContentType::IntegerNumber);
    // The new type also filters the text already there, and none of "你好a" is allowed in an
    // integer.
    EXPECT_EQ(field->GetText(), "");
    field->SetText("-1a2-3");
    // The letter is dropped, and so is the second minus, since a minus counts only at the start.
    // The four characters left just fit the limit set above.
    EXPECT_EQ(field->GetText(), "-123");
    field->SetContentType(InputField::ContentType::Password);
    // Only the label is masked, one star for each character; GetText() still gives the real text,
    // as the checks below rely on.
    EXPECT_EQ(label->GetText(), "****");
    // Escape ends an edit with the text it had.
    Play(R"(
        {"frame": 0, "type": "click", "x": 400, "y": 300}
        {"frame": 2, "type": "keydown", "key": "backspace"}
        {"frame": 3, "type": "keyup", "key": "backspace"}
        {"frame": 3, "type": "keydown", "key": "escape"}
    )",
         5);
    // The backspace altered the text first, so getting "-123" back shows that Escape restored it,
    // and the end event carries the restored text.
    EXPECT_EQ(field->GetText(), "-123");
    EXPECT_EQ(ends.back(), "-123");
}

} // namespace
} // namespace tilehost::engine::testing
