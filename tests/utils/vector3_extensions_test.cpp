/*
 * Checks that Vector3Extensions::Invert works per component, on powers of two with exact
 * reciprocals and on both zeros.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "utils/Vector3Extensions.h"

namespace {

using Duoscope::Vector3Extensions;
using platform::Vector3;

TEST(Vector3ExtensionsInvert, TakesEachComponentsReciprocalAndZerosGiveSignedInfinities) {
  EXPECT_EQ(Vector3Extensions::Invert({2, -4, 0.5f}), (Vector3{0.5f, -0.25f, 2}));
  // The zero's sign must survive: 1 / -0.0f is negative infinity.
  const Vector3 zeros = Vector3Extensions::Invert({0.0f, -0.0f, 1});
  EXPECT_TRUE(std::isinf(zeros.x) && zeros.x > 0);
  EXPECT_TRUE(std::isinf(zeros.y) && zeros.y < 0);
  EXPECT_EQ(zeros.z, 1);
}

}  // namespace
