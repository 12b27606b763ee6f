// Rotation in the hierarchy: compositions with position and scale, world and local forms, world
// placement kept across a new parent, and rotated rects' corners and hit tests.
#include "engine/scene/RectTransform.h"
#include "engine/scene/World.h"

#include "engine/core/NearVector.h"

#include <gtest/gtest.h>

namespace tilehost::engine::testing {
namespace {

// Checks how rotation combines with position and scale down a parent-child chain, against numbers
// worked out by hand. Each test builds its own World, sets values on the transforms and reads back
// points, angles, corners or matrices. ExpectNear is used where trigonometry rounds, and exact
// equality where no rounding should show. Angles are in degrees, and a positive turn about z takes
// x towards y. A Placement left at its defaults is unturned, at the origin and at scale one, so a
// case spells out just the parts it needs.
struct Placement {
    Vector3 position{}, euler{}, scale = Vector3::One();
};

TEST(TransformRotationTest, CompositionsThroughTheChain)
{
    struct Case {
        const char* what;
        Placement parent, child;
        Vector3 childLocalPoint; // a point in the child's space...
        Vector3 world;           // ...and where it lands
        Vector3 worldEuler;      // the child's world rotation
    };
    // A point goes through the child's scale, turn and offset, then through the parent's in the
    // same order. In the second case the offset (5, 0, 0) is stretched to (10, 0, 0), turned to
    // (0, 10, 0) and moved to (10, 30, 0); turning before scaling would end at (10, 25, 0).
    const Case cases[] = {
        {"parent turned, child offset", {{10, 20, 0}, {0, 0, 90}}, {{5, 0, 0}}, {}, {10, 25, 0}, {0, 0, 90}},
        {"parent turned and scaled",
         {{10, 20, 0}, {0, 0, 90}, {2, 1, 1}},
         {{5, 0, 0}},
         {},
         {10, 30, 0},
         {0, 0, 90}},
        {"child scales before it turns",
         {},
         {{0, 0, 0}, {0, 0, 90}, {2, 1, 1}},
         {1, 1, 0},
         {-1, 2, 0},
         {0, 0, 90}},
        {"turns add up", {{0, 0, 0}, {0, 0, 30}}, {{0, 0, 0}, {0, 0, 60}}, {1, 0, 0}, {0, 1, 0}, {0, 0, 90}},
        {"turns cancel", {{3, 4, 0}, {0, 0, -90}}, {{1, 0, 0}, {0, 0, 90}}, {1, 0, 0}, {4, 3, 0}, {0, 0, 0}},
        {"about y: x goes to -z", {{0, 0, 0}, {0, 90, 0}}, {{2, 0, 0}}, {}, {0, 0, -2}, {0, 90, 0}},
        {"upside down", {{0, 0, 0}, {0, 0, 180}}, {{1, 2, 0}}, {1, 0, 0}, {-2, -2, 0}, {0, 0, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World scene;
        auto& parent = scene.CreateGameObject("parent").GetTransform();
        auto& child = scene.CreateGameObject("child", &parent).GetTransform();
        for (auto [t, p] : {std::pair{&parent, c.parent}, std::pair{&child, c.child}}) {
            t->SetLocalPosition(p.position);
            t->SetLocalEulerAngles(p.euler);
            t->SetLocalScale(p.scale);
        }
        const Vector3 world = child.TransformPoint(c.childLocalPoint);
        ExpectNear(world, c.world);
        ExpectNear(child.InverseTransformPoint(world), c.childLocalPoint);
        // The matrix is a second route to the same point and has to agree with TransformPoint.
        ExpectNear(child.LocalToWorldMatrix().MultiplyPoint(c.childLocalPoint), c.world);
        const Vector3 euler = child.EulerAngles();
        // The remainder folds the difference into -180 to 180, so 359.9999 and 0 count as equal;
        // turns that cancel out may be read back on either side of zero.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(std::remainder((&euler.x)[i] - (&c.worldEuler.x)[i], 360.0f), 0, 1e-3f) << i;
    }
}

TEST(TransformRotationTest, LocalAndWorldFormsAndRotate)
{
    World world;
    auto& parent = world.CreateGameObject("parent").GetTransform();
    auto& child = world.CreateGameObject("child", &parent).GetTransform();
    parent.SetLocalEulerAngles({0, 0, 90});

    // The parent's 90 is taken out of the requested world angle: 120 - 90 leaves a local 30. In
    // the next call 0 - 90 gives -90, which reads back as 270.
    child.SetRotation(Quaternion::Euler({0, 0, 120})); // in the world
    ExpectNear(child.LocalEulerAngles(), {0, 0, 30});
    child.SetEulerAngles({0, 0, 0});
    ExpectNear(child.LocalEulerAngles(), {0, 0, 270});

    child.SetLocalEulerAngles({0, 0, -45}); // read back in [0, 360), as given otherwise
    EXPECT_EQ(child.LocalEulerAngles(), (Vector3{0, 0, 315}));
    // Each call adds to the current turn: -45 + 30 + 30 = 15.
    child.Rotate({0, 0, 30});
    child.Rotate({0, 0, 30});
    ExpectNear(child.LocalEulerAngles(), {0, 0, 15});
    child.SetLocalRotation({0, 0, 2, 0}); // scaled to unit length: half a turn about z
    EXPECT_EQ(child.LocalRotation(), (Quaternion{0, 0, 1, 0}));
    ExpectNear(child.LocalEulerAngles(), {0, 0, 180});

    // A quaternion of length zero can't be scaled to unit length, and a NaN or infinite angle
    // describes no rotation.
    EXPECT_THROW(child.SetLocalRotation({0, 0, 0, 0}), Error);
    EXPECT_THROW(child.SetLocalEulerAngles({0, NAN, 0}), Error);
    EXPECT_THROW(child.SetLocalEulerAngles({INFINITY, 0, 0}), Error);
    ExpectNear(child.LocalEulerAngles(), {0, 0, 180}); // refused values leave it as it was
}

TEST(TransformRotationTest, NewParentKeepsTheWorldPlacementWhenAsked)
{
    World world;
    auto& a = world.CreateGameObject("a").GetTransform();
    auto& b = world.CreateGameObject("b").GetTransform();
    a.SetLocalPosition({100, 0, 0});
    a.SetLocalEulerAngles({0, 0, 90});
    b.SetLocalPosition({0, 50, 0});
    b.SetLocalEulerAngles({0, 0, -30});
    auto& child = world.CreateGameObject("child", &a).GetTransform();
    child.SetLocalPosition({10, 0, 0});
    child.SetLocalEulerAngles({0, 0, 15});
    // The parent turns the local (10, 0, 0) into (0, 10, 0) and then adds its own (100, 0, 0).
    ExpectNear(child.Position(), {100, 10, 0});

    // With true, the local values are worked out anew from the world ones. The world turn is 90 +
    // 15 = 105, and under b's -30 that needs a local turn of 135.
    child.SetParent(&b, true);
    ExpectNear(child.Position(), {100, 10, 0});
    ExpectNear(child.EulerAngles(), {0, 0, 105});
    ExpectNear(child.LocalEulerAngles(), {0, 0, 135});
    // The local 135 now counts from a's 90, so the world angle becomes 225.
    child.SetParent(&a, false); // the local placement stays
    ExpectNear(child.EulerAngles(), {0, 0, 225});
}

TEST(TransformRotationTest, RotatedRectCornersAndHits)
{
    World world;
    auto& go = world.CreateGameObject("tile", nullptr, true);
    auto& rect = dynamic_cast<RectTransform&>(go.GetTransform());
    rect.SetSizeDelta({100, 40}); // centred pivot
    rect.SetAnchoredPosition({200, 200});
    rect.SetLocalEulerAngles({0, 0, 90});
    Vector3 c[4];
    rect.GetWorldCorners(c); // lower-left, upper-left, upper-right, lower-right, turned
    // The lower-left corner is at (-50, -20) from the pivot; a quarter turn takes it to (20, -50),
    // hence (220, 150).
    ExpectNear(c[0], {220, 150, 0});
    ExpectNear(c[1], {180, 150, 0});
    ExpectNear(c[2], {180, 250, 0});
    ExpectNear(c[3], {220, 250, 0});

    struct Hit {
        Vector2 point;
        bool on;
    };
    // Turned, the rect covers x 180 to 220 and y 150 to 250; upright it would cover x 150 to 250
    // and y 180 to 220.
    const auto hits = {
        Hit{{200, 200}, true},  Hit{{215, 245}, true},  // inside the turned rect
        Hit{{240, 200}, false}, Hit{{160, 205}, false}, // inside the upright one only
        Hit{{200, 240}, true},  Hit{{200, 260}, false}, // past the upright one's top, inside the turned
    };
    for (const Hit& h : hits)
        EXPECT_EQ(rect.ContainsWorldPoint(h.point), h.on) << h.point.x << ", " << h.point.y;

    // At 45 degrees the corners of the upright bounds are off the rect.
    rect.SetSizeDelta({100, 100});
    rect.SetLocalEulerAngles({0, 0, 45});
    // Half the diagonal is about 70.7, so a point 65 above the centre is inside. (240, 240) lies
    // 56.6 from the centre, straight towards a side that is 50 away, and misses; (230, 230), at
    // 42.4, hits.
    EXPECT_TRUE(rect.ContainsWorldPoint({200, 265}));
    EXPECT_FALSE(rect.ContainsWorldPoint({240, 240}));
    EXPECT_TRUE(rect.ContainsWorldPoint({230, 230}));
    EXPECT_TRUE(rect.ContainsWorldPoint({200, 200}, {45, 45}, {45, 45})); // inset, about the centre
    // Taking 60 twice from a width of 100 leaves nothing, so even the centre misses. The 45s above
    // still leave a 10 by 10 square.
    EXPECT_FALSE(rect.ContainsWorldPoint({200, 200}, {60, 0}, {60, 0}));  // inset past its size
    rect.SetLocalScale({-1, 1, 1});                                       // mirrored: still hit
    EXPECT_TRUE(rect.ContainsWorldPoint({200, 265}));
    rect.SetSizeDelta({0, 0}); // flat: only its point
    EXPECT_FALSE(rect.ContainsWorldPoint({201, 200}));
}

// Exact equality is the point here: with no rotation, the matrix, TransformPoint and LossyScale
// must round alike down all three levels. The fractions are not exact in binary, so a different
// order of multiplying could change the last bit, which a tolerance would hide.
TEST(TransformRotationTest, UprightMatrixMatchesThePointAndScaleToTheBit)
{
    World world;
    auto& a = world.CreateGameObject("a").GetTransform();
    auto& b = world.CreateGameObject("b", &a).GetTransform();
    auto& c = world.CreateGameObject("c", &b).GetTransform();
    a.SetLocalPosition({0.1f, 7.3f, 0});
    a.SetLocalScale({1.37f, 0.77f, 1});
    b.SetLocalPosition({-3.9f, 11.1f, 0.5f});
    b.SetLocalScale({0.3f, 3.3f, 1});
    c.SetLocalPosition({17.7f, -0.3f, 0});
    c.SetLocalScale({2.9f, 0.61f, 1});
    const Matrix3x4 m = c.LocalToWorldMatrix();
    const Vector3 origin = c.TransformPoint({0, 0, 0}), scale = c.LossyScale();
    EXPECT_EQ(m.m[0][3], origin.x);
    EXPECT_EQ(m.m[1][3], origin.y);
    EXPECT_EQ(m.m[0][0], scale.x);
    EXPECT_EQ(m.m[1][1], scale.y);
    const Vector3 p = m.MultiplyPoint({3.3f, -8.1f, 0});
    // With no turn the off-diagonal entries add nothing, which leaves the origin plus the scaled
    // coordinate.
    EXPECT_EQ(p.x, origin.x + 3.3f * scale.x);
    EXPECT_EQ(p.y, origin.y + -8.1f * scale.y);
}

} // namespace
} // namespace tilehost::engine::testing
