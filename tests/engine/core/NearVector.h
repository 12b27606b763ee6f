#pragma once
// Vectors compared within a tolerance, component by component, for tests of rotations.
#include "engine/core/Vector.h"

#include <gtest/gtest.h>

namespace tilehost::engine::testing {

inline void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace tilehost::engine::testing
