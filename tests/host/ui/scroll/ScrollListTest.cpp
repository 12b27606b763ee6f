/*
 * Exercises a scroll list that shows long data through a small pool of item objects, moving rows
 * that leave one edge to the other. A list test builds the list, gives it data and steps two
 * frames, because the set-up waits for a later frame; some tests act inside that gap on purpose.
 * Drags run frame by frame, mostly with Invariants called after each one, while Shown and
 * SelectedItems report what the pool displays. The last tests check the item's toggle and the
 * driver that owns a rect.
 */
#include "host/ui/scroll/ScrollListFixture.h"

#include "host/ui/scroll/TransformDriver.h"

#include <random>

namespace tilehost::test {
namespace {

using engine::Vector2;

class ScrollListTest : public ScrollListFixture {};

struct Orientation {
    const char* name;
    bool vertical;
    Vector2 drag; // window pixels that scroll toward later rows (columns)
};
class ScrollListOrientationTest : public ScrollListFixture,
                                  public ::testing::WithParamInterface<Orientation> {};

TEST_P(ScrollListOrientationTest, TenItemsRecycleOneRowForwardAndBackAgain)
{
    const Orientation o = GetParam();
    Build(o.vertical);
    SetData(10);
    Step(2, 1.0 / 60);
    // Nine objects serve ten items: three columns times two visible rows plus one spare row.
    EXPECT_EQ(list->ViewCount(), 9);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(list->RealIndex(), 8);
    EXPECT_EQ(list->SelectedIndex(), 0);
    Invariants(3, "set up");

    Drag(o.drag * 2, 10, 120, [&] { Invariants(3, "dragging forward"); });
    // One row of three moved from front to back, so RealIndex, the data index of the pool's last
    // slot, goes from 8 to 11. It counts slots, not data: 10 and 11 lie past the last item and
    // show as -1.
    EXPECT_EQ(list->RealIndex(), 11);
    EXPECT_EQ(Shown(), (std::vector<int>{3, 4, 5, 6, 7, 8, 9, -1, -1}));

    // This is twice the way back, so the drag runs past the start; after the settling frames the
    // list must rest on row 0 with no row recycled too far.
    Drag(o.drag * -4, 10, 120, [&] { Invariants(3, "dragging back"); });
    EXPECT_EQ(list->RealIndex(), 8);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

INSTANTIATE_TEST_SUITE_P(Both, ScrollListOrientationTest,
                         ::testing::Values(Orientation{"vertical", true, {0, 60}},
                                           Orientation{"horizontal", false, {60, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollListTest, AFlingAcrossManyRowsInOneFrameIsCaughtUpInThatFrame)
{
    Build(true, 3, 4);
    SetData(1000);
    Step(2, 1.0 / 60);
    scroll->movementType = engine::ScrollRect::MovementType::Unrestricted;
    // Twelve rows in one frame, as a script or a fast fling may move the content.
    auto& content = static_cast<engine::RectTransform&>(list->GetTransform());
    content.SetAnchoredPosition(content.AnchoredPosition() + Vector2{0, 12 * kCellH + 10});
    // Only one frame is stepped: recycling one row per frame would leave the list eleven rows
    // behind. Twelve rows of three make index 36 the first.
    Step(1, 1.0 / 60);
    Invariants(3, "after the jump");
    // The first row shown is the one the viewport's top now crosses.
    EXPECT_EQ(list->RealIndex() - list->ViewCount() + 1, 36);
    Drag({0, 400}, 20, 200, [&] { Invariants(3, "fling"); });
}

TEST_F(ScrollListTest, DataShrinkingUnderAScrolledListNeverShowsAnIndexPastIt)
{
    Build(true);
    SetData(100);
    Step(2, 1.0 / 60);
    Drag({0, 300}, 10, 60);
    ASSERT_GT(list->RealIndex(), 20);
    SetData(5);
    // Scrolling before the pending set-up runs binds nothing past the new data.
    scroll->OnValueChangedEvent()->Invoke({0, 0});
    Step(2, 1.0 / 60);
    EXPECT_EQ(list->ViewRowOrCol(), 2);
    // Five items fill five of the 3 * (2 + 1) = 9 slots, starting at index 0 again although the
    // list was scrolled before.
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4, -1, -1, -1, -1}));
    Invariants(3, "after the shrink");
    Drag({0, 300}, 10, 60, [&] { Invariants(3, "dragging the short list"); });
}

TEST_F(ScrollListTest, SelectionFollowsTheDataIndexAndATapAfterAResetIsHeard)
{
    Build(true, 3, 2);
    SetData(60);
    Step(2, 1.0 / 60);
    std::vector<int> changes;
    list->OnChange()->AddListener([&](int i) { changes.push_back(i); });
    // Cells are 100 by 50 window pixels from the viewport's corner at (250, 200), so the offset
    // (150, 25) hits the middle of the cell.
    const Vector2 second = {250 + 150, 200 + 25}; // item 1: second column, first row
    Tap(second);
    EXPECT_EQ(list->SelectedIndex(), 1);
    EXPECT_EQ(changes, (std::vector<int>{1}));
    Drag({0, 400}, 10, 120, [&] { Invariants(3, "away"); });
    // The selection belongs to the data index, not to an item object: once index 1 has left the
    // pool, the object that showed it must not carry the mark to its new index.
    EXPECT_EQ(SelectedItems(), 0);
    Drag({0, -800}, 10, 120, [&] { Invariants(3, "back"); });
    EXPECT_EQ(SelectedItems(), 1);
    EXPECT_TRUE(list->GetScrollItemByIndex(1)->IsSelected());

    // The reset selects 0; the item tapped before must hear the next tap again.
    list->ResetAll();
    EXPECT_EQ(list->SelectedIndex(), 0);
    EXPECT_FALSE(list->GetScrollItemByIndex(1)->toggle()->GetIsOn());
    Tap(second);
    EXPECT_EQ(list->SelectedIndex(), 1);
    EXPECT_EQ(SelectedItems(), 1);
    // Selecting the index already selected reports nothing, so the expected list has no entry for
    // this call; -1 clears the selection and is reported.
    list->SetSelectedIndex(1);
    list->SetSelectedIndex(-1);
    EXPECT_EQ(SelectedItems(), 0);
    EXPECT_EQ(changes, (std::vector<int>{1, 0, 1, -1}));
}

TEST_F(ScrollListTest, AnIndexNotShownMarksNoItemNotEvenAnInactiveOneThatShowedIt)
{
    Build(true);
    SetData(10);
    Step(2, 1.0 / 60);
    Drag({0, 120}, 10, 120);
    ASSERT_EQ(Shown(), (std::vector<int>{3, 4, 5, 6, 7, 8, 9, -1, -1}));
    list->SetSelectedIndex(1); // the inactive items last showed 1 and 2
    EXPECT_EQ(SelectedItems(), 0);
    EXPECT_EQ(list->GetScrollItemByIndex(1), nullptr);
}

TEST_F(ScrollListTest, ReCreationKeepsOneHandlerOneHighlightAndNoRecycleOnDeadItems)
{
    Build(true);
    SetData(40);
    Step(2, 1.0 / 60);
    // Runs the creation a second time by hand; one that added its scroll handler without removing
    // the former would raise the listener count checked below.
    list->StartDoInitChildren();
    Step(2, 1.0 / 60);
    list->SetViewRowOrCol(3); // re-creates; the set-up is pending
    // The old items are gone and the new ones not yet made, so a scroll event in this gap must
    // find no children and recycle nothing.
    scroll->OnValueChangedEvent()->Invoke({0, 0});
    EXPECT_TRUE(list->Children().empty());
    Step(2, 1.0 / 60);
    EXPECT_EQ(scroll->OnValueChangedEvent()->GetListenerCount(), 1);
    EXPECT_EQ(list->ViewCount(), 12);
    EXPECT_EQ(list->SelectedIndex(), 0);
    EXPECT_EQ(SelectedItems(), 1); // the new item 0, not an item of before
    Tap({250 + 250, 200 + 25});
    EXPECT_EQ(list->SelectedIndex(), 2);
    EXPECT_EQ(SelectedItems(), 1);
    Invariants(3, "re-created");
}

TEST_F(ScrollListTest, RowsFollowSmallDataButALargerSetNeverPassesTheScenesCount)
{
    Build(true, 3, 5);
    list->mDefaultViewRowOrCol = 5;
    struct Case {
        int count, rows;
    };
    // Up to the cap of 5, rows are one less than the count: 3 gives 2, 4 gives 3 and 0 gives -1.
    // The pool adds a spare row, so no data means 3 * (-1 + 1) = 0 children. Small counts follow
    // the large one, so the list must also shrink again.
    for (const Case c : {Case{3, 2}, Case{4, 3}, Case{100000, 5}, Case{2, 1}, Case{0, -1}}) {
        SetData(c.count);
        Step(2, 1.0 / 60);
        EXPECT_EQ(list->ViewRowOrCol(), c.rows) << c.count;
        EXPECT_EQ(list->GetTransform().ChildCount(), 3 * (c.rows + 1)) << c.count;
        if (c.count > 0) Invariants(3, "count " + std::to_string(c.count));
    }
    EXPECT_EQ(list->ContentSize().y, 0);
    // ScrollSize covers one row less than ContentSize, so without data it falls below zero.
    EXPECT_LT(list->ScrollSize().y, 0);
}

TEST_F(ScrollListTest, ATemplateWithoutItemComponentLeavesNoCloneAnywhere)
{
    Build(true);
    SetData(10);
    Step(2, 1.0 / 60);
    const int roots = static_cast<int>(World().RootObjects().size());
    auto& bad = World().CreateGameObject("Bad", nullptr, true);
    bad.SetActive(false);
    list->SetItemRender(&bad);
    EXPECT_TRUE(Logged("Error ScrollList:Item must has SelectableItem Component!"));
    EXPECT_EQ(list->ItemRender(), nullptr);
    EXPECT_EQ(list->GetTransform().ChildCount(), 0);
    Step(3, 1.0 / 60);
    EXPECT_EQ(static_cast<int>(World().RootObjects().size()), roots + 1);
    EXPECT_TRUE(list->Children().empty());
}

TEST_F(ScrollListTest, TheDriverSizesTheContentAndLeavesAnEmptySizeAlone)
{
    Build(true, 3, 2, {10, 6});
    SetData(50);
    Step(2, 1.0 / 60);
    auto& content = static_cast<engine::RectTransform&>(list->GetTransform());
    // Width is 3 * (100 + 10) = 330 and height 3 * (50 + 6) = 168: spacing follows the last cell
    // too, and the height covers the pool's three rows, not those of all 50 items.
    EXPECT_EQ(list->ContentSize(), (Vector2{330, 168}));
    EXPECT_EQ(content.Size(), list->ContentSize());
    EXPECT_EQ(content.Pivot(), (Vector2{0, 1}));
    EXPECT_EQ(list->ScrollSize(), (Vector2{330, 112}));
    SetData(0);
    Step(2, 1.0 / 60);
    EXPECT_EQ(content.Size(), (Vector2{330, 168})); // (x, 0) keeps the previous size
}

// Random drags of random lengths and speeds, data resets and selections, on the virtual clock:
// the invariants hold after every frame.
TEST_F(ScrollListTest, InvariantsHoldThroughARandomisedScrollSequence)
{
    Build(true, 3, 3, {4, 4});
    SetData(500);
    Step(2, 1.0 / 60);
    std::mt19937 random(20261225);
    std::uniform_real_distribution<float> length(-900, 900);
    std::uniform_int_distribution<int> steps(1, 12), settle(0, 40), action(0, 9), count(0, 600);
    int frames = 0;
    for (int round = 0; round < 60; ++round) {
        const int a = action(random);
        if (a == 0) {
            // Adding 1 keeps the data between 1 and 601 items; an empty list would make the
            // remainder below divide by zero.
            SetData(count(random) + 1);
            Step(2, 1.0 / 60);
        } else if (a == 1) {
            list->SetSelectedIndex(count(random) % list->mItemCount);
        }
        Drag({0, length(random)}, steps(random), settle(random), [&] {
            ++frames;
            Invariants(3, "round " + std::to_string(round) + " frame " + std::to_string(frames));
        });
        if (HasFailure()) break;
    }
    EXPECT_LE(SelectedItems(), 1);
}

} // namespace
} // namespace tilehost::test

namespace tilehost::test {
namespace {

TEST_F(ScrollListTest, AnItemKeepsItsToggleQuietAndReportsOnlyTurningOn)
{
    auto& go = World().CreateGameObject("Item", nullptr, true);
    auto* own = go.AddComponent<engine::Toggle>();
    auto* group = World().CreateGameObject("Group").AddComponent<engine::ToggleGroup>();
    group->allowSwitchOff = true;
    auto* item = go.AddComponent<host::ScrollListItem>();
    std::vector<int> reports;
    item->SetIndex(7);
    item->Initialize(group, [&](int index) { reports.push_back(index); });
    // Had the first callback stayed beside this one, turning on once would report 7 twice.
    item->Initialize(group, [&](int index) { reports.push_back(index); }); // a second set-up
    EXPECT_EQ(item->toggle(), own);
    EXPECT_EQ(go.GetComponents<engine::Toggle>().size(), 1u);
    EXPECT_EQ(own->transition, engine::Selectable::Transition::None);
    EXPECT_EQ(own->GetGroup(), group);
    own->SetIsOn(true);
    own->SetIsOn(false);
    EXPECT_EQ(reports, (std::vector<int>{7}));
    item->SetIsSelected(true); // the toggle follows without a report
    EXPECT_TRUE(own->GetIsOn());
    EXPECT_EQ(reports, (std::vector<int>{7}));
}

// Counts its changes and changes its own size inside each.
class ResizingDriver : public host::TransformDriver {
  public:
    int changes = 0;

  protected:
    void OnChange() override
    {
        ++changes;
        // Each call really changes the driven rect, so a driver that answered its own changes
        // would call itself without end.
        rectTransform().SetSizeDelta(rectTransform().SizeDelta() + Vector2{1, 0});
    }
};

TEST_F(ScrollListTest, ADriverOwnsItsRectAndItsOwnResizeDoesNotRunItAgain)
{
    auto& go = World().CreateGameObject("Driven", nullptr, true);
    auto* driver = go.AddComponent<ResizingDriver>();
    auto& rect = Rect(go);
    EXPECT_EQ(rect.Driver(), driver);
    Step(1, 1.0 / 60); // the change at the end of the enabling frame
    EXPECT_EQ(driver->changes, 1);
    // The first change waited for the end of a frame, but this resize reaches the driver at once:
    // no frame is stepped before the count is 2.
    rect.SetSizeDelta({50, 50});
    EXPECT_EQ(driver->changes, 2);
    driver->SetEnabled(false);
    EXPECT_EQ(rect.Driver(), nullptr);
    rect.SetSizeDelta({60, 60});
    EXPECT_EQ(driver->changes, 2);
}

} // namespace
} // namespace tilehost::test
