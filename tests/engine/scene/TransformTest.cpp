/*
 * Checks the transform tree, the layout of rects from their parents, and what handles report once
 * their object is gone. Each test builds a small hierarchy in a World, changes links or values and
 * reads back what follows. The numbers are whole or halves, so plain equality is enough. Objects
 * are made and destroyed through the World; a handle can tell that its object was destroyed, which
 * a plain reference can't.
 */
#include "engine/scene/RectTransform.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

namespace tilehost::engine::testing {
namespace {

TEST(TransformTest, HierarchyOrderFindAndSiblingIndex)
{
    World world;
    auto& root = world.CreateGameObject("root");
    Transform& r = root.GetTransform();
    auto& a = world.CreateGameObject("a", &r);
    auto& b = world.CreateGameObject("b", &r);
    auto& c = world.CreateGameObject("c", &b.GetTransform());
    c.SetActive(false);

    EXPECT_EQ(r.ChildCount(), 2);
    EXPECT_EQ(r.GetChild(1), &b.GetTransform());
    EXPECT_EQ(r.GetChild(2), nullptr);
    EXPECT_EQ(r.Find("b/c"), &c.GetTransform()); // inactive children are found
    EXPECT_EQ(r.Find("c"), nullptr);             // only direct children by plain name
    EXPECT_EQ(r.Find("b/x"), nullptr);
    EXPECT_EQ(world.Find("/root/b"), &b);
    // The search from the world skips inactive objects unless asked for them, unlike
    // Transform::Find above.
    EXPECT_EQ(world.Find("root/b/c"), nullptr);
    EXPECT_EQ(world.Find("root/b/c", true), &c);

    b.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(b.GetTransform().GetSiblingIndex(), 0);
    EXPECT_EQ(a.GetTransform().GetSiblingIndex(), 1);
    // An index past the end means the last place, so b goes behind a again; the depth-first order
    // checked below relies on this.
    b.GetTransform().SetSiblingIndex(99);
    EXPECT_EQ(r.GetChild(1), &b.GetTransform());

    // Putting a transform under its own descendant, or under itself, would close a loop in the
    // tree.
    EXPECT_THROW(r.SetParent(&c.GetTransform()), Error);
    EXPECT_THROW(r.SetParent(&r), Error);
    EXPECT_TRUE(c.GetTransform().IsChildOf(r));

    // Depth first, children in order; the inactive one only when asked.
    EXPECT_EQ(root.GetComponentsInChildren<Transform>().size(), 3u);
    auto all = root.GetComponentsInChildren<Transform>(true);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1], &a.GetTransform());
    EXPECT_EQ(all[2], &b.GetTransform());
    EXPECT_EQ(all[3], &c.GetTransform());

    // Without a parent c becomes a root object, placed after the existing one.
    c.GetTransform().SetParent(nullptr);
    EXPECT_EQ(world.RootObjects().size(), 2u);
    EXPECT_EQ(c.GetTransform().GetSiblingIndex(), 1);
}

TEST(TransformTest, WorldPlacementThroughTheChain)
{
    World world;
    auto& p = world.CreateGameObject("p");
    p.GetTransform().SetLocalPosition({10, 20, 0});
    p.GetTransform().SetLocalScale({2, 2, 1});
    auto& child = world.CreateGameObject("child", &p.GetTransform());
    child.GetTransform().SetLocalPosition({1, 1, 0});
    // The parent scales the offset before adding its position: 10 + 2 × 1 = 12 and 20 + 2 × 1 =
    // 22. The inverse undoes this from the outside in: (14 - 10) / 2 - 1 = 1.
    EXPECT_EQ(child.GetTransform().Position(), (Vector3{12, 22, 0}));
    EXPECT_EQ(child.GetTransform().InverseTransformPoint({14, 24, 0}), (Vector3{1, 1, 0}));

    // Keeping the world placement, and keeping the local one.
    auto& other = world.CreateGameObject("other");
    child.GetTransform().SetParent(&other.GetTransform(), true);
    EXPECT_EQ(child.GetTransform().Position(), (Vector3{12, 22, 0}));
    EXPECT_EQ(child.GetTransform().LocalScale(), (Vector3{2, 2, 1})); // the lossy scale is kept
    child.GetTransform().SetParent(&p.GetTransform(), false);
    EXPECT_EQ(child.GetTransform().LocalPosition(), (Vector3{12, 22, 0}));
}

TEST(RectTransformTest, RectFromAnchorsPivotAndSizeDelta)
{
    World world;
    auto& canvas = world.CreateGameObject("canvas", nullptr, true);
    auto& root = dynamic_cast<RectTransform&>(canvas.GetTransform());
    root.SetSizeDelta({800, 600});
    root.SetPivot({0, 0});
    EXPECT_EQ(root.GetRect(), (Rect{0, 0, 800, 600}));

    auto& panel = world.CreateGameObject("panel", &root, true);
    auto& rect = dynamic_cast<RectTransform&>(panel.GetTransform());
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({1, 0.5f});
    rect.SetSizeDelta({-20, 0});
    rect.SetPivot({0.5f, 0});
    rect.SetAnchoredPosition({0, 10});
    // The size is the span between the anchors plus the size delta: 800 - 20 = 780 by 300 + 0 =
    // 300. The rect's coordinates count from its pivot, so a pivot at half the width puts the left
    // edge at -390.
    EXPECT_EQ(rect.GetRect(), (Rect{-390, 0, 780, 300}));
    // The anchored position counts from the pivot's place within the anchor span, here (400, 0).
    EXPECT_EQ(rect.LocalPosition(), (Vector3{400, 10, 0}));

    Vector3 corners[4];
    rect.GetWorldCorners(corners);
    EXPECT_EQ(corners[0], (Vector3{10, 10, 0}));
    EXPECT_EQ(corners[2], (Vector3{790, 310, 0}));
    EXPECT_EQ(rect.WorldToLocalPoint({400, 160, 0}), (Vector2{0, 150}));
    EXPECT_EQ(rect.LocalToWorldPoint({0, 150}), (Vector3{400, 160, 0}));

    // Setting a derived value solves for the stored one: 100 - 400 = -300 for the anchored
    // position here, and 100 - 800 = -700 and 40 - 300 = -260 for the size delta below.
    rect.SetLocalPosition({100, 50, 0});
    EXPECT_EQ(rect.AnchoredPosition(), (Vector2{-300, 50}));
    rect.SetSize({100, 40});
    EXPECT_EQ(rect.SizeDelta(), (Vector2{-700, -260}));

    // The parent's size drives the child's rect.
    root.SetSizeDelta({400, 600});
    // The stored size delta stays as it was, so the width becomes 400 - 700 = -300; it is not cut
    // off at zero.
    EXPECT_EQ(rect.Size(), (Vector2{-300, 40}));
}

TEST(RectTransformTest, AddingOneReplacesThePlainTransformInPlace)
{
    World world;
    auto& parent = world.CreateGameObject("parent");
    auto& object = world.CreateGameObject("object", &parent.GetTransform());
    auto& child = world.CreateGameObject("child", &object.GetTransform());
    object.GetTransform().SetLocalPosition({3, 4, 5});
    // Held by handle because the plain transform is destroyed when the RectTransform takes its
    // place.
    Handle<Transform> old = &object.GetTransform();

    auto* rect = object.AddComponent<RectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(&object.GetTransform(), rect);
    EXPECT_TRUE(old.IsNull());
    EXPECT_EQ(rect->Parent(), &parent.GetTransform());
    EXPECT_EQ(parent.GetTransform().GetChild(0), rect);
    EXPECT_EQ(child.GetTransform().Parent(), rect);
    EXPECT_EQ(rect->LocalPosition(), (Vector3{3, 4, 5}));
    // An object has one transform, so asking again returns the one already there.
    EXPECT_EQ(object.AddComponent<RectTransform>(), rect);
}

TEST(ObjectTest, HandlesReportDestructionAndIdsAreNeverReused)
{
    std::int64_t firstId = 0;
    // Declared outside the block so that it outlives both the object and its world.
    Handle<GameObject> stale;
    {
        World world;
        auto& a = world.CreateGameObject("a");
        firstId = a.InstanceId();
        stale = &a;
        Handle<Object> same = stale;
        EXPECT_TRUE(same == stale);
        EXPECT_EQ(stale.DynamicCast<Transform>().Get(), nullptr);
        EXPECT_EQ(a.GetTransform().Name(), "a");
        world.DestroyImmediate(&a);
        EXPECT_TRUE(IsNull(stale));
        EXPECT_EQ(stale.InstanceId(), firstId);
        world.DestroyImmediate(&a); // a second destruction does nothing
    }
    World world;
    auto& b = world.CreateGameObject("b");
    // Ids go on counting across worlds, so one kept from the first world can't match an object of
    // the second.
    EXPECT_GT(b.InstanceId(), firstId);
    EXPECT_GT(b.GetTransform().InstanceId(), b.InstanceId());
    EXPECT_TRUE(IsNull(static_cast<Object*>(nullptr)));
    EXPECT_TRUE(IsNull(Handle<GameObject>()));
    EXPECT_THROW(world.Destroy(&b.GetTransform()), Error);
}

} // namespace
} // namespace tilehost::engine::testing
