#include "engine/core/Matrix.h"

#include "engine/core/NearVector.h"

#include <gtest/gtest.h>

namespace tilehost::engine::testing {
namespace {

// Two rotations are the same when they move every axis alike.
void ExpectSameRotation(Quaternion a, Quaternion b)
{
    for (const Vector3 axis : {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}})
        ExpectNear(a.Rotate(axis), b.Rotate(axis));
}

TEST(QuaternionTest, EulerAnglesRoundTrip)
{
    struct Case {
        Vector3 given, read; // read back, each in [0, 360)
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},       {{0, 0, 90}, {0, 0, 90}},
        {{0, 0, 180}, {0, 0, 180}},   {{0, 0, -90}, {0, 0, 270}},
        {{0, -90, 0}, {0, 270, 0}},   {{-90, 0, 0}, {270, 0, 0}},
        {{30, 45, 60}, {30, 45, 60}}, {{-20, 200, 370}, {340, 200, 10}},
        {{180, 0, 0}, {0, 180, 180}}, // the same turn, with x kept within ±90
        {{90, 30, 0}, {90, 30, 0}},   // straight down: z folds into y
        {{90, 0, 30}, {90, 330, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "euler " << c.given.x << ", " << c.given.y << ", " << c.given.z);
        const Quaternion q = Quaternion::Euler(c.given);
        EXPECT_NEAR(q.Dot(q), 1.0f, 1e-6f);
        const Vector3 read = q.EulerAngles();
        for (int i = 0; i < 3; ++i) {
            const float r = (&read.x)[i], e = (&c.read.x)[i];
            EXPECT_NEAR(std::remainder(r - e, 360.0f), 0.0f, 2e-3f) << "axis " << i << " read " << r;
            EXPECT_TRUE(r >= 0 && r < 360) << r;
        }
        ExpectSameRotation(Quaternion::Euler(read), q);
    }
    EXPECT_TRUE(Quaternion::Euler({0, 0, 0}).IsIdentity()); // exactly: upright stays bit for bit
}

TEST(QuaternionTest, AxesDirectionAndOrder)
{
    // +z turns x towards y; +x turns y towards z; +y turns z towards x.
    ExpectNear(Quaternion::Euler({0, 0, 90}).Rotate({1, 0, 0}), {0, 1, 0});
    ExpectNear(Quaternion::Euler({90, 0, 0}).Rotate({0, 1, 0}), {0, 0, 1});
    ExpectNear(Quaternion::Euler({0, 90, 0}).Rotate({0, 0, 1}), {1, 0, 0});
    // z first, then x, then y.
    ExpectNear(Quaternion::Euler({90, 0, 90}).Rotate({1, 0, 0}), {0, 0, 1});
    ExpectNear(Quaternion::Euler({0, 90, 90}).Rotate({1, 0, 0}), {0, 1, 0});
    // A product applies its right side first; the inverse undoes.
    const Quaternion a = Quaternion::Euler({10, 20, 30}), b = Quaternion::Euler({-40, 5, 70});
    ExpectNear((a * b).Rotate({1, 2, 3}), a.Rotate(b.Rotate({1, 2, 3})));
    ExpectNear((a.Inverse() * a).Rotate({1, 2, 3}), {1, 2, 3});

    Quaternion zero{0, 0, 0, 0}, bad{NAN, 0, 0, 1}, longer{0, 0, 3, 4};
    EXPECT_FALSE(zero.Normalize());
    EXPECT_FALSE(bad.Normalize());
    ASSERT_TRUE(longer.Normalize());
    EXPECT_FLOAT_EQ(longer.z, 0.6f);
    EXPECT_FLOAT_EQ(longer.w, 0.8f);
}

TEST(QuaternionTest, MatrixScalesThenTurnsThenMoves)
{
    const Matrix3x4 m = Matrix3x4::TRS({10, 20, 0}, Quaternion::Euler({0, 0, 90}), {2, 3, 1});
    ExpectNear(m.MultiplyPoint({1, 1, 0}), {10 - 3, 20 + 2, 0});
    const Matrix3x4 parent = Matrix3x4::TRS({100, 0, 0}, Quaternion::Identity(), {0.5f, 0.5f, 1});
    ExpectNear((parent * m).MultiplyPoint({1, 1, 0}), parent.MultiplyPoint(m.MultiplyPoint({1, 1, 0})));
}

} // namespace
} // namespace tilehost::engine::testing
