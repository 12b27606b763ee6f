/*
 * Checks RectTransform's layout arithmetic against numbers worked out by hand, and which changes
 * it reports to listeners. Each test builds a small tree in its own World, sets anchors, pivots
 * and sizes, and compares rectangles or world corners. In the listener test the counts add up from
 * line to line, so the order of its steps matters.
 */
#include "engine/scene/RectTransform.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tilehost::engine::testing {
namespace {

// The last argument asks for an object with a RectTransform; if it had another transform, the
// reference cast would throw std::bad_cast.
RectTransform& MakeRect(World& world, const char* name, Transform* parent)
{
    return dynamic_cast<RectTransform&>(world.CreateGameObject(name, parent, true).GetTransform());
}

struct Counter : Component, IRectDimensionsListener, IChildrenChangedListener {
    int dimensions = 0, children = 0;
    void OnRectTransformDimensionsChange() override { ++dimensions; }
    void OnTransformChildrenChanged() override { ++children; }
};

TEST(RectTransformGeometryTest, NestedAnchorsAndPivots)
{
    World world;
    RectTransform& root = MakeRect(world, "root", nullptr);
    root.SetSizeDelta({400, 300});
    // With a centred pivot, the lower-left corner is the position less half the size: 200 - 400 /
    // 2 = 0 and 150 - 300 / 2 = 0.
    root.SetAnchoredPosition({200, 150}); // lower-left at the world origin

    // A panel stretched over the root with 10 units of margin, pivot in its lower-left corner.
    RectTransform& panel = MakeRect(world, "panel", &root);
    panel.SetAnchorMin({0, 0});
    panel.SetAnchorMax({1, 1});
    panel.SetPivot({0, 0});
    panel.SetOffsetMin({10, 10});
    panel.SetOffsetMax({-10, -10});
    // 400 - 10 - 10 = 380 and 300 - 10 - 10 = 280. The size delta is the size less the anchored
    // span, 380 - 400 = -20.
    EXPECT_EQ(panel.GetRect(), (Rect{0, 0, 380, 280}));
    EXPECT_EQ(panel.SizeDelta(), (Vector2{-20, -20}));

    // A child anchored to the panel's top-right corner, pivot top-right, 50 x 20, inset 5.
    RectTransform& badge = MakeRect(world, "badge", &panel);
    badge.SetAnchorMin({1, 1});
    badge.SetAnchorMax({1, 1});
    badge.SetPivot({1, 1});
    badge.SetSizeDelta({50, 20});
    badge.SetAnchoredPosition({-5, -5});
    Vector3 c[4];
    badge.GetWorldCorners(c);
    // The panel's top-right corner is at (390, 290). The inset of 5 puts the badge's pivot at
    // (385, 285), and taking off 50 x 20 gives (335, 265).
    EXPECT_EQ(c[0], (Vector3{335, 265, 0}));
    EXPECT_EQ(c[2], (Vector3{385, 285, 0}));
    EXPECT_EQ(badge.WorldToLocalPoint({385, 285, 0}), (Vector2{0, 0}));

    // Scale of the root reaches the world corners.
    root.SetLocalScale({2, 2, 1});
    badge.GetWorldCorners(c);
    // Scaling works about the root's pivot at (200, 150), which gives (570, 420).
    EXPECT_EQ(c[2], (Vector3{200 + 2 * (385 - 200), 150 + 2 * (285 - 150), 0}));
}

TEST(RectTransformGeometryTest, SizeAndInsetHelpers)
{
    World world;
    RectTransform& root = MakeRect(world, "root", nullptr);
    root.SetSizeDelta({200, 100});
    RectTransform& child = MakeRect(world, "child", &root);
    child.SetAnchorMin({0, 0});
    child.SetAnchorMax({1, 0});
    child.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 50);
    EXPECT_FLOAT_EQ(child.GetRect().width, 50);
    // The anchors span the parent's 200 units, so a width of 50 needs a delta of 50 - 200 = -150.
    EXPECT_FLOAT_EQ(child.SizeDelta().x, -150);

    struct Case {
        RectTransform::Edge edge;
        float inset, size;
        Rect expected; // in the root's local space (root pivot centre: -100..100 x -50..50)
    };
    // Left is -100 + 10 = -90, right 100 - 10 - 30 = 60, bottom -50 + 5 = -45 and top 50 - 5 - 20
    // = 25. The zeros belong to the other axis and are not compared.
    const Case cases[] = {
        {RectTransform::Edge::Left, 10, 30, {-90, 0, 30, 0}},
        {RectTransform::Edge::Right, 10, 30, {60, 0, 30, 0}},
        {RectTransform::Edge::Bottom, 5, 20, {0, -45, 0, 20}},
        {RectTransform::Edge::Top, 5, 20, {0, 25, 0, 20}},
    };
    for (const auto& k : cases) {
        RectTransform& r = MakeRect(world, "r", &root);
        // An off-centre pivot, so that a result which ignored the pivot would miss the expected
        // corners.
        r.SetPivot({0.25f, 0.75f});
        r.SetInsetAndSizeFromParentEdge(k.edge, k.inset, k.size);
        Vector3 corners[4];
        r.GetWorldCorners(corners);
        const bool horizontal = k.edge == RectTransform::Edge::Left || k.edge == RectTransform::Edge::Right;
        if (horizontal) {
            EXPECT_FLOAT_EQ(corners[0].x, k.expected.x);
            EXPECT_FLOAT_EQ(corners[2].x - corners[0].x, k.expected.width);
        } else {
            EXPECT_FLOAT_EQ(corners[0].y, k.expected.y);
            EXPECT_FLOAT_EQ(corners[2].y - corners[0].y, k.expected.height);
        }
    }
}

TEST(RectTransformGeometryTest, ChangesReachListenersAndNonFiniteValuesAreRefused)
{
    World world;
    RectTransform& root = MakeRect(world, "root", nullptr);
    auto* rootCounter = root.GetGameObject().AddComponent<Counter>();
    RectTransform& stretched = MakeRect(world, "stretched", &root);
    stretched.SetAnchorMin({0, 0});
    stretched.SetAnchorMax({1, 1});
    auto* stretchedCounter = stretched.GetGameObject().AddComponent<Counter>();
    RectTransform& fixed = MakeRect(world, "fixed", &root);
    auto* fixedCounter = fixed.GetGameObject().AddComponent<Counter>();
    // The root's counter was added before either child, so it saw both arrive.
    EXPECT_EQ(rootCounter->children, 2);

    root.SetSizeDelta({300, 300});
    EXPECT_EQ(rootCounter->dimensions, 1);
    EXPECT_EQ(stretchedCounter->dimensions, 1); // its size follows the parent's
    EXPECT_EQ(fixedCounter->dimensions, 0);
    root.SetAnchoredPosition({5, 5}); // a move is no change of dimensions
    root.SetSizeDelta({300, 300});    // nor is the same size again
    EXPECT_EQ(rootCounter->dimensions, 1);

    fixed.SetAsFirstSibling();
    fixed.GetGameObject().SetActive(false);
    // Reordering a child and deactivating it each notify the parent once: 2 + 1 + 1 = 4.
    EXPECT_EQ(rootCounter->children, 4);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One bad component refuses the whole vector; the finite 1 beside it is not taken either.
    root.SetSizeDelta({nan, 1});
    root.SetAnchoredPosition({1, std::numeric_limits<float>::infinity()});
    EXPECT_EQ(root.SizeDelta(), (Vector2{300, 300}));
    EXPECT_EQ(root.AnchoredPosition(), (Vector2{5, 5}));
}

} // namespace
} // namespace tilehost::engine::testing
