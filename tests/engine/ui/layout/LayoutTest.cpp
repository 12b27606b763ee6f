/*
 * Checks where layout groups put their children and how large they make them. A test builds a
 * container with a group, adds plain children, changes settings and runs a frame, because layout
 * happens in the frame and not in the setters. Grid results are turned back from positions into
 * column and row numbers, so they can be compared with small tables. The later tests cover how a
 * row shares its width and how a size fitter follows its content. Where a setting is refused or
 * two components compete, a log listener collects the warnings.
 */
#include "engine/core/Log.h"
#include "engine/ui/UiFixture.h"
#include "engine/ui/layout/ContentSizeFitter.h"
#include "engine/ui/layout/GridLayoutGroup.h"
#include "engine/ui/layout/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/layout/LayoutElement.h"

#include <utility>
#include <vector>

namespace tilehost::engine::testing {
namespace {

using Corner = GridLayoutGroup::Corner;
using GridAxis = GridLayoutGroup::Axis;
using Constraint = GridLayoutGroup::Constraint;
using Cell = std::pair<int, int>; // column, row from the upper left

// Collects the text of warnings logged while it is alive, so declare it just before the step that
// should warn. The listener holds this object's address, so it must not be copied or moved.
struct Warnings {
    Warnings()
    {
        id = EngineLog::Instance().AddListener([this](const LogEntry& e) {
            if (e.type == LogType::Warning) lines.push_back(e.message);
        });
    }
    // Runs before the members are destroyed, so no entry can reach a list that is already gone.
    ~Warnings() { EngineLog::Instance().RemoveListener(id); }
    std::vector<std::string> lines;
    EngineLog::ListenerId id;
};

class LayoutTest : public UiFixture {
  protected:
    // The pivot is the upper-left corner, so a change of size moves the right and lower edges and
    // leaves that corner in place.
    GameObject& Container(Vector2 size)
    {
        return Make("container", MakeCanvas(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size, {0, 1}});
    }
    // The children start at 7 x 7, a size no group here uses, so a child that was not resized
    // stands out.
    std::vector<RectTransform*> Children(GameObject& parent, int n)
    {
        std::vector<RectTransform*> out;
        for (int i = 0; i < n; ++i)
            out.push_back(&Rect(Make("c" + std::to_string(i), parent, {{0, 0}, {0, 0}, {0, 0}, {7, 7}})));
        return out;
    }
    // The cell of an item of a 10 x 10 grid with spacing 2, from the container's upper left.
    static Cell CellOf(const RectTransform& r, Vector2 start = {}, Vector2 cell = {10, 10})
    {
        // The position is the item's centre, with y negative downwards. Half a cell is taken off
        // and the rest divided by the step of 10 + 2: x 17 gives (17 - 5) / 12 = column 1.
        // Rounding absorbs float error. The 12 is fixed, so another cell size or spacing needs its
        // own step.
        const Vector2 p = r.AnchoredPosition();
        return {static_cast<int>(std::lround((p.x - cell.x / 2 - start.x) / 12)),
                static_cast<int>(std::lround((-p.y - cell.y / 2 - start.y) / 12))};
    }
};

TEST_F(LayoutTest, GridCellsForEveryCornerAxisAndConstraint)
{
    // Five cells in a 40 x 40 container: as laid out from the upper left, with the column and row
    // counts they occupy.
    struct Base {
        GridAxis axis;
        Constraint constraint;
        std::vector<Cell> cells;
        int columns, rows;
    };
    // The flexible rows follow from the container: 40 units hold three cells (34) but not four
    // (46). The count of 2 set below matters only to the fixed constraints.
    const Base bases[] = {
        {GridAxis::Horizontal, Constraint::FixedColumnCount, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}}, 2, 3},
        {GridAxis::Vertical, Constraint::FixedColumnCount, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}}, 2, 3},
        {GridAxis::Horizontal, Constraint::FixedRowCount, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}, 3, 2},
        {GridAxis::Vertical, Constraint::FixedRowCount, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}, 3, 2},
        {GridAxis::Horizontal, Constraint::Flexible, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}, 3, 2},
        {GridAxis::Vertical, Constraint::Flexible, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}}, 2, 3},
    };
    GameObject& container = Container({40, 40});
    auto* grid = container.AddComponent<GridLayoutGroup>();
    grid->SetCellSize({10, 10});
    grid->SetSpacing({2, 2});
    grid->SetConstraintCount(2);
    const auto children = Children(container, 5);
    for (const auto& base : bases) {
        for (Corner corner : {Corner::UpperLeft, Corner::UpperRight, Corner::LowerLeft, Corner::LowerRight}) {
            grid->SetStartAxis(base.axis);
            grid->SetConstraint(base.constraint);
            grid->SetStartCorner(corner);
            // The same children are used for all combinations, so this frame has to move them from
            // the previous arrangement.
            Frame();
            const bool flipX = corner == Corner::UpperRight || corner == Corner::LowerRight;
            const bool flipY = corner == Corner::LowerLeft || corner == Corner::LowerRight;
            for (std::size_t i = 0; i < children.size(); ++i) {
                Cell expected = base.cells[i];
                // Another start corner mirrors the layout inside the block of used cells, not
                // inside the container. In the first base, the item at (0, 2) goes to (1, 0) from
                // the lower right: 2 - 1 - 0 and 3 - 1 - 2.
                if (flipX) expected.first = base.columns - 1 - expected.first;
                if (flipY) expected.second = base.rows - 1 - expected.second;
                EXPECT_EQ(CellOf(*children[i]), expected)
                    << "axis " << static_cast<int>(base.axis) << " constraint "
                    << static_cast<int>(base.constraint) << " corner " << static_cast<int>(corner)
                    << " child " << i;
                EXPECT_EQ(children[i]->SizeDelta(), (Vector2{10, 10}));
                EXPECT_EQ(children[i]->Driver(), grid);
            }
        }
    }
}

TEST_F(LayoutTest, GridPaddingAlignmentPreferredSizeAndBadSettings)
{
    GameObject& container = Container({100, 100});
    auto* grid = container.AddComponent<GridLayoutGroup>();
    grid->SetCellSize({10, 10});
    grid->SetSpacing({2, 2});
    grid->SetConstraint(Constraint::FixedColumnCount);
    grid->SetConstraintCount(3);
    // Left 4 and top 6, as the start below shows; the other two sides have none.
    grid->SetPadding({4, 0, 6, 0});
    grid->SetChildAlignment(TextAnchor::MiddleCenter);
    const auto children = Children(container, 4);
    Frame();
    // 3 columns take 34, 2 rows 22: centred in 100 x 100 less padding.
    const Vector2 start{4 + (100 - 4 - 34) / 2.0f, 6 + (100 - 6 - 22) / 2.0f};
    EXPECT_EQ(CellOf(*children[3], start), (Cell{0, 1}));
    // Three steps of 12 less the spacing after the last cell; the height counts its two rows the
    // same way.
    EXPECT_FLOAT_EQ(grid->PreferredWidth(), 4 + 36 - 2);
    EXPECT_FLOAT_EQ(grid->PreferredHeight(), 6 + 24 - 2);

    Warnings warnings;
    // A count below 1 is raised to 1, while a negative cell size is dropped and the old one stays.
    // Each call warns once and names the object.
    grid->SetConstraintCount(0);
    grid->SetCellSize({-5, 10});
    EXPECT_EQ(grid->GetConstraintCount(), 1);
    EXPECT_EQ(grid->GetCellSize(), (Vector2{10, 10}));
    ASSERT_EQ(warnings.lines.size(), 2u);
    EXPECT_NE(warnings.lines[0].find("'container'"), std::string::npos);
    Frame();
    // One column now gives four rows, 4 * 12 - 2 = 46 high. Only the row is compared, because the
    // start passed in does not centre x.
    EXPECT_EQ(CellOf(*children[3], {4, 6 + (100 - 6 - 46) / 2.0f}).second, 3);
}

TEST_F(LayoutTest, DisablingAGroupLeavesItsChildrenWhereTheyAreUntilItIsEnabledAgain)
{
    GameObject& container = Container({100, 100});
    auto* grid = container.AddComponent<GridLayoutGroup>();
    grid->SetCellSize({10, 10});
    grid->SetSpacing({2, 2});
    const auto children = Children(container, 2);
    Frame();
    EXPECT_EQ(CellOf(*children[1]), (Cell{1, 0}));
    grid->SetEnabled(false);
    Frame();
    children[1]->SetAnchoredPosition({500, 500}); // the list moves items itself now
    EXPECT_EQ(children[1]->Driver(), nullptr);
    // A new child would normally call for a new layout, so this shows that the disabled group
    // ignores it.
    Make("late", container);
    Frame();
    EXPECT_EQ(children[1]->AnchoredPosition(), (Vector2{500, 500}));
    grid->SetEnabled(true); // lays out at the next rebuild
    EXPECT_EQ(children[1]->AnchoredPosition(), (Vector2{500, 500}));
    Frame();
    EXPECT_EQ(CellOf(*children[1]), (Cell{1, 0}));
}

TEST_F(LayoutTest, HorizontalGroupSharesSpaceByMinPreferredAndFlexible)
{
    GameObject& row = Container({300, 40});
    auto* group = row.AddComponent<HorizontalLayoutGroup>();
    // Without forced expansion, spare width goes only to children with a flexible width.
    group->SetChildForceExpandWidth(false);
    group->SetSpacing(10);
    group->SetPadding({5, 5, 0, 0});
    const auto children = Children(row, 3);
    auto* a = children[0]->GetGameObject().AddComponent<LayoutElement>();
    a->SetPreferredWidth(50);
    auto* b = children[1]->GetGameObject().AddComponent<LayoutElement>();
    b->SetMinWidth(20);
    b->SetPreferredWidth(100);
    auto* c = children[2]->GetGameObject().AddComponent<LayoutElement>();
    c->SetPreferredWidth(30);
    c->SetFlexibleWidth(1);
    Frame();
    // 5 + 50 + 10 + 100 + 10 + 30 + 5 = 210: the flexible child takes the 90 left over.
    EXPECT_FLOAT_EQ(children[0]->GetRect().width, 50);
    EXPECT_FLOAT_EQ(children[2]->GetRect().width, 120);
    // The child's centre: its left edge at 175 plus half of its 120.
    EXPECT_FLOAT_EQ(children[2]->AnchoredPosition().x, 5 + 50 + 10 + 100 + 10 + 60);
    EXPECT_FLOAT_EQ(children[1]->GetRect().height, 40); // forced to expand across

    Rect(row).SetSizeDelta({110, 40}); // less than preferred: between min and preferred
    Frame();
    // The width is 60 of the 160 units between the two totals, so the share is 0.375 and the
    // second child gets 20 + 30 = 50. Nothing is left for the flexible width.
    const float lerp = (110.0f - 50) / (210 - 50); // min: 5 + 0 + 10 + 20 + 10 + 0 + 5
    EXPECT_NEAR(children[1]->GetRect().width, 20 + 80 * lerp, 1e-3);
}

TEST_F(LayoutTest, SizeFitterGrowsWithAVerticalGroupAndWarnsWhenItFightsAParentGroup)
{
    GameObject& list = Container({200, 10});
    auto* column = list.AddComponent<VerticalLayoutGroup>();
    // The group leaves heights alone, so the 30 given to each child below is what the fitter adds
    // up.
    column->SetChildControlHeight(false);
    column->SetChildForceExpandHeight(false);
    column->SetSpacing(4);
    list.AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    auto children = Children(list, 3);
    for (auto* child : children)
        child->SetSizeDelta({7, 30});
    Frame();
    EXPECT_FLOAT_EQ(Rect(list).GetRect().height, 3 * 30 + 2 * 4);
    Make("more", list, {{0, 0}, {0, 0}, {0, 0}, {7, 30}});
    Frame();
    // The height follows a child added later within a single frame.
    EXPECT_FLOAT_EQ(Rect(list).GetRect().height, 4 * 30 + 3 * 4);

    Warnings warnings;
    auto* fitter = children[0]->GetGameObject().AddComponent<ContentSizeFitter>();
    fitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    Frame();
    // A second frame shows that the warning comes once and not with each layout.
    Frame();
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_NE(warnings.lines[0].find("fights the layout group of 'container'"), std::string::npos);
}

} // namespace
} // namespace tilehost::engine::testing
