/*
 * Plays pointer events against buttons, toggles and scroll views and checks their state, colours,
 * callbacks and movement. The tests run on a virtual clock that advances with each frame, so
 * glides and springs are tested by running a number of frames instead of waiting. Window
 * coordinates have y growing downwards while anchored positions have it growing upwards, so
 * dragging up lowers the event's y and raises the content's. The scroll tests share one fixture,
 * which builds the view and records the positions it reports.
 */
#include "engine/ui/UiFixture.h"
#include "engine/ui/canvas/CanvasGroup.h"
#include "engine/ui/canvas/Mask.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "engine/ui/widgets/Toggle.h"

#include <vector>

namespace tilehost::engine::testing {
namespace {

class WidgetsTest : public UiFixture {};

TEST_F(WidgetsTest, ButtonClicksTintsAndHonoursInteractable)
{
    GameObject& canvas = MakeCanvas();
    GameObject& go = Make("ok", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}});
    auto* image = go.AddComponent<Graphic>();
    auto* button = go.AddComponent<Button>();
    // Without a fade the tint reaches its target at once; with one, the checks after a single
    // frame would see a colour in between.
    button->colors.fadeDuration = 0;
    int clicks = 0;
    button->onClick().AddListener([&] { ++clicks; });
    Frame();
    Play(R"({"frame": 0, "type": "mousemove", "x": 400, "y": 300})", 1);
    EXPECT_EQ(button->CurrentSelectionState(), Selectable::SelectionState::Highlighted);
    EXPECT_EQ(image->Tint(), button->colors.highlightedColor);
    Play(R"({"frame": 0, "type": "mousedown", "x": 400, "y": 300})", 1);
    EXPECT_EQ(image->Tint(), button->colors.pressedColor);
    Play(R"({"frame": 0, "type": "mouseup", "x": 400, "y": 300})", 1);
    EXPECT_EQ(clicks, 1);
    // The pointer is still over the button, but being selected by the click outranks being
    // highlighted.
    EXPECT_EQ(button->CurrentSelectionState(), Selectable::SelectionState::Selected);

    // The group sits on the parent canvas and blocks the button although the button's own flag is
    // still set.
    canvas.AddComponent<CanvasGroup>()->interactable = false;
    Play(R"({"frame": 0, "type": "click", "x": 400, "y": 300})", 3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(image->Tint(), button->colors.disabledColor);
    // The group is opened again first, so that in the next click only the button's own flag can
    // stop it.
    canvas.GetComponent<CanvasGroup>()->interactable = true;
    button->SetInteractable(false);
    Play(R"({"frame": 0, "type": "click", "x": 400, "y": 300})", 3);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetsTest, ToggleGroupsWithAndWithoutSwitchingOff)
{
    GameObject& canvas = MakeCanvas();
    auto* group = Make("group", canvas).AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> log;
    for (int i = 0; i < 3; ++i) {
        // The three stand at -100, 0 and 100 from the centre, so a click at x = 400 hits the
        // middle one.
        auto* t = Make("t" + std::to_string(i), canvas,
                       {{0.5f, 0.5f}, {0.5f, 0.5f}, {i * 100.0f - 100, 0}, {50, 50}})
                      .AddComponent<Toggle>();
        t->GetGameObject().AddComponent<Graphic>();
        t->SetGroup(group);
        // The log is captured by reference because the test reads it later; i is captured by value
        // because it changes with each turn and is gone after the loop.
        t->onValueChanged().AddListener(
            [&log, i](bool on) { log.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(t);
    }
    Frame(); // the group's start turns the first one on
    EXPECT_TRUE(toggles[0]->GetIsOn());
    // Drops what the first frame reported, so that the log holds only the effects of the click.
    log.clear();
    Play(R"({"frame": 0, "type": "click", "x": 400, "y": 300})", 3); // the middle one
    // The order matters: the toggle that was on reports going off before the clicked one reports
    // going on.
    EXPECT_EQ(log, (std::vector<std::string>{"0-", "1+"}));
    log.clear();
    toggles[1]->SetIsOn(false); // the last one on stays on, and nothing is reported
    EXPECT_TRUE(toggles[1]->GetIsOn());
    EXPECT_TRUE(log.empty());

    group->allowSwitchOff = true;
    Play(R"({"frame": 0, "type": "click", "x": 400, "y": 300})", 3);
    // The same click on the toggle that is on now turns it off, and no other toggle takes its
    // place.
    EXPECT_EQ(log, (std::vector<std::string>{"1-"}));
    EXPECT_FALSE(group->AnyTogglesOn());
    // The group must see the new state although no callback runs: the log still holds its one
    // entry.
    toggles[2]->SetIsOnWithoutNotify(true);
    EXPECT_EQ(group->GetFirstActiveToggle(), toggles[2]);
    EXPECT_EQ(log.size(), 1u);
}

class ScrollTest : public UiFixture {
  protected:
    ScrollTest()
    {
        // A 200 x 300 viewport at the screen's centre, a 200 x 1000 content pinned to its top.
        GameObject& canvas = MakeCanvas();
        // The pivot (0, 1) puts the view's top left corner at the screen's centre, so it covers x
        // 400..600 and window y 300..600; the events below stay inside that area.
        GameObject& view = Make("view", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 300}, {0, 1}});
        view.AddComponent<Graphic>();
        view.AddComponent<RectMask2D>();
        scroll = view.AddComponent<ScrollRect>();
        content = &Rect(Make("content", view, {{0, 1}, {0, 1}, {0, 0}, {200, 1000}, {0, 1}}));
        scroll->content = content;
        scroll->horizontal = false;
        // Added before the first Frame(), so positions also holds whatever the view reports while
        // it settles.
        scroll->onValueChanged().AddListener([this](Vector2 p) { positions.push_back(p); });
        Frame();
    }
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    // Normalized positions in the order they were reported; y is 1 at the top and 0 at the bottom.
    std::vector<Vector2> positions;
};

TEST_F(ScrollTest, DraggedAndReleasedItGlidesAndSlowsOnTheVirtualClock)
{
    // Upwards by 20 pixels a frame for 5 frames (window y shrinks upwards).
    Play(R"(
        {"frame": 0, "type": "mousedown", "x": 500, "y": 400}
        {"frame": 1, "type": "mousemove", "x": 500, "y": 380}
        {"frame": 2, "type": "mousemove", "x": 500, "y": 360}
        {"frame": 3, "type": "mousemove", "x": 500, "y": 340}
        {"frame": 4, "type": "mousemove", "x": 500, "y": 320}
        {"frame": 5, "type": "mousemove", "x": 500, "y": 300}
        {"frame": 6, "type": "mouseup", "x": 500, "y": 300}
    )",
         7);
    // The drag starts once past the threshold (10 px), at the first move, and follows the
    // pointer from there: 80 px; the frame of the release already glides a little further.
    const float released = content->AnchoredPosition().y;
    EXPECT_GT(released, 80);
    // At the pointer's speed one more frame adds at most 20 px to the 80 of the drag.
    EXPECT_LT(released, 100);
    EXPECT_FALSE(scroll->IsDragging());
    const float speed = scroll->velocity().y;
    // 20 px a frame is 1200 px/s at 60 frames a second; the wide margin leaves room for the
    // smoothing.
    EXPECT_GT(speed, 600); // about 1200 px/s, smoothed
    ASSERT_FALSE(positions.empty());
    EXPECT_LT(positions.back().y, 1.0f); // scrolled away from the top (1)

    Frame();
    const float after1 = content->AnchoredPosition().y;
    EXPECT_GT(after1, released);
    EXPECT_LT(scroll->velocity().y, speed); // decelerating
    // Ten seconds at that rate. The speed must then be exactly 0, so the slowing has to end in a
    // full stop and not just shrink for ever.
    for (int i = 0; i < 600; ++i)
        Frame();
    EXPECT_EQ(scroll->velocity().y, 0); // stopped
    const float rest = content->AnchoredPosition().y;
    EXPECT_GT(rest, after1);
    EXPECT_LE(rest, 700.001f); // never beyond the bottom end (1000 - 300)
    // Counted after the content has come to rest, so a report raised in an idle frame would show
    // up as a difference.
    const auto count = positions.size();
    Frame();
    EXPECT_EQ(positions.size(), count); // nothing moved, nothing raised
}

TEST_F(ScrollTest, ElasticSpringsBackClampedStopsAndNormalizedPositionMoves)
{
    // Pulled down past the top by 100 px: stretched less than that, then back to 0.
    Play(R"(
        {"frame": 0, "type": "mousedown", "x": 500, "y": 350}
        {"frame": 1, "type": "mousemove", "x": 500, "y": 360}
        {"frame": 2, "type": "mousemove", "x": 500, "y": 460}
        {"frame": 3, "type": "mouseup", "x": 500, "y": 460}
    )",
         3); // still held
    // Only frames 0 to 2 have run. The first move, of 10 px, starts the drag and the second pulls
    // by 100, so an unstretched drag would stand at -100.
    const float stretched = content->AnchoredPosition().y;
    EXPECT_LT(stretched, 0);
    EXPECT_GT(stretched, -100);
    // Two seconds for the spring to bring the content back to within half a unit of the top.
    for (int i = 0; i < 120; ++i)
        Frame();
    EXPECT_NEAR(content->AnchoredPosition().y, 0, 0.5f);

    scroll->movementType = ScrollRect::MovementType::Clamped;
    Play(R"(
        {"frame": 0, "type": "mousedown", "x": 500, "y": 350}
        {"frame": 1, "type": "mousemove", "x": 500, "y": 360}
        {"frame": 2, "type": "mousemove", "x": 500, "y": 460}
        {"frame": 3, "type": "mouseup", "x": 500, "y": 460}
    )",
         4);
    // The same pull, now with its release, must leave the content at the top, because Clamped
    // allows no stretch at all.
    EXPECT_NEAR(content->AnchoredPosition().y, 0, 0.01f);

    scroll->SetVerticalNormalizedPosition(0); // the bottom end
    // The content's travel is 1000 - 300 = 700 units.
    EXPECT_NEAR(content->AnchoredPosition().y, 700, 0.01f);
    EXPECT_NEAR(scroll->GetVerticalNormalizedPosition(), 0, 1e-4);
    scroll->SetVelocity({0, 500});
    scroll->StopMovement();
    EXPECT_EQ(scroll->velocity(), (Vector2{}));

    // For a scroll event x and y are the wheel's movement, not a place. The pointer is still at
    // (500, 460) from the last script, which is over the view, and 700 - 30 gives 670.
    Play(R"({"frame": 0, "type": "scroll", "x": 0, "y": 30})", 1); // wheel up: towards the top
    EXPECT_NEAR(content->AnchoredPosition().y, 670, 0.01f);
}

} // namespace
} // namespace tilehost::engine::testing
