/*
 * Loads a whole screen from a JSON template, runs a frame and reads the components back through
 * their getters, which shows that plain values, enum numbers, nested blocks and references all
 * arrive. It then clones a part of the live tree and checks that a reference inside the clone
 * points to the clone's own child.
 */
#include "engine/scene/ObjectTemplate.h"
#include "engine/ui/UiFixture.h"
#include "engine/ui/graphics/Image.h"
#include "engine/ui/layout/GridLayoutGroup.h"
#include "engine/ui/text/Text.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "engine/ui/widgets/Toggle.h"

namespace tilehost::engine::testing {
namespace {

// Enums are written as numbers, which the test below pairs with their names: image type 3 is
// Filled, movementType 2 is Clamped, constraint 1 is FixedColumnCount, startCorner 3 is LowerRight
// and text alignment 4 is MiddleCenter. An "id" may sit on an object or on a component, and a
// "ref" may come before its target: "content" and "check" are used by a parent before the child
// that carries the id.
const char* kScreen = R"({"object": {"name": "Root", "components": [
    {"type": "UI.Canvas"}, {"type": "UI.GraphicRaycaster"},
    {"type": "UI.ToggleGroup", "id": "group", "fields": {"allowSwitchOff": true}}],
  "children": [
    {"name": "List", "rectTransform": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                                       "sizeDelta": [200, 300], "anchoredPosition": [10, -10]},
     "components": [
       {"type": "UI.Image", "fields": {"color": [1, 0, 0, 0.5], "type": 3, "fillMethod": 0, "fillAmount": 0.5}},
       {"type": "UI.RectMask2D"},
       {"type": "UI.ScrollRect", "fields": {"content": {"ref": "content"}, "horizontal": false, "movementType": 2}}],
     "children": [
       {"name": "Content", "id": "content", "components": [
         {"type": "UI.GridLayoutGroup", "fields": {"cellSize": [50, 50], "spacing": [2, 2], "constraint": 1,
          "constraintCount": 3, "padding": [1, 2, 3, 4], "childAlignment": 4, "startCorner": 3}}]}]},
    {"name": "Option", "components": [
       {"type": "UI.Image"},
       {"type": "UI.Toggle", "fields": {"group": {"ref": "group"}, "isOn": true, "graphic": {"ref": "check"},
                                         "colors": {"normalColor": [0, 1, 0, 1], "fadeDuration": 0.5}}}],
     "children": [{"name": "Check", "id": "check", "components": [{"type": "UI.Image"}]}]},
    {"name": "Label", "components": [
       {"type": "UI.Text", "fields": {"text": "hi", "fontSize": 30, "alignment": 4, "color": [0, 0, 1]}}]}]}})";

class SceneFieldsTest : public UiFixture {};

TEST_F(SceneFieldsTest, UiComponentsLoadTheirFieldsAndClonesKeepTheirReferences)
{
    const auto screen = ObjectTemplate::Parse(kScreen, "screen.json");
    GameObject& root = world.Instantiate(screen);
    Frame();
    GameObject& list = *world.Find("Root/List");
    auto* image = list.GetComponent<Image>();
    EXPECT_EQ(image->GetColor(), (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(image->GetType(), Image::Type::Filled);
    EXPECT_EQ(image->GetFillAmount(), 0.5f);
    EXPECT_EQ(Rect(list).SizeDelta(), (Vector2{200, 300}));
    auto* scroll = list.GetComponent<ScrollRect>();
    GameObject& content = *world.Find("Root/List/Content");
    // The id belongs to the object, but the field holds its RectTransform, so loading has to go
    // from the one to the other.
    EXPECT_EQ(scroll->content.Get(), &Rect(content));
    EXPECT_EQ(scroll->movementType, ScrollRect::MovementType::Clamped);
    auto* grid = content.GetComponent<GridLayoutGroup>();
    EXPECT_EQ(grid->GetConstraint(), GridLayoutGroup::Constraint::FixedColumnCount);
    EXPECT_EQ(grid->GetConstraintCount(), 3);
    // The padding is given as [1, 2, 3, 4], and the bottom is the last of the four.
    EXPECT_EQ(grid->GetPadding().bottom, 4);
    EXPECT_EQ(grid->GetStartCorner(), GridLayoutGroup::Corner::LowerRight);
    auto* toggle = world.Find("Root/Option")->GetComponent<Toggle>();
    EXPECT_TRUE(toggle->GetIsOn());
    EXPECT_EQ(toggle->colors.normalColor, (Color{0, 1, 0, 1}));
    EXPECT_EQ(toggle->colors.fadeDuration, 0.5f);
    // The template sets just two members of the colour block; those it leaves out keep their
    // defaults.
    EXPECT_EQ(toggle->colors.pressedColor, ColorBlock{}.pressedColor);
    EXPECT_EQ(toggle->GetGroup(), root.GetComponent<ToggleGroup>());
    // Here the id sits on an object as well, and the reference resolves to the Image on it.
    EXPECT_EQ(toggle->GetGraphic(), world.Find("Root/Option/Check")->GetComponent<Image>());
    auto* text = world.Find("Root/Label")->GetComponent<Text>();
    EXPECT_EQ(text->GetText(), "hi");
    EXPECT_EQ(text->GetFontSize(), 30);
    EXPECT_EQ(text->GetAlignment(), TextAnchor::MiddleCenter);
    // Content carries only a layout group and so adds no item of its own.
    EXPECT_EQ(Drawn().items.size(), 4u); // the list, the option, its check mark, the label

    // The source is the live object, not the template, so the copy starts from the values and
    // references the components hold now.
    GameObject& copy = world.Instantiate(list, &root.GetTransform());
    auto* copiedScroll = copy.GetComponent<ScrollRect>();
    // The original's reference led to Root/List/Content. The copy must refer to its own child;
    // otherwise scrolling the copy would move the original's content.
    EXPECT_EQ(copiedScroll->content.Get(), copy.GetTransform().GetChild(0));
    EXPECT_EQ(copy.GetComponent<Image>()->GetFillAmount(), 0.5f);
}

} // namespace
} // namespace tilehost::engine::testing
