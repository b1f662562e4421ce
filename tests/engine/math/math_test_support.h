/*
 * Lets tests compare math values within a tolerance and print them readably when they differ. The
 * comparisons return an assertion result instead of a bare bool, so a failure carries both values,
 * and the macros at the end add the source text of the tested expression. The text comes from the
 * PrintTo overloads, which GoogleTest calls for its own messages as well.
 */
#pragma once
// Near-equality checks and printers for the math tests.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "platform/math.h"

namespace platform {

// GoogleTest finds these overloads by argument-dependent lookup, so they must stay in the
// namespace of the types they print.
inline void PrintTo(Vector2 v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(Vector3 v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(Vector4 v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline void PrintTo(Quaternion q, std::ostream* os) {
  *os << "{" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << "}";
}
inline void PrintTo(Color c, std::ostream* os) { *os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")"; }

}  // namespace platform

namespace math_test {

using namespace platform;

// An absolute limit for each component, not a relative one, so large values may need a wider
// tolerance passed in.
inline constexpr float kTolerance = 1e-5f;

template <class T>
std::string Show(const T& value) {
  return ::testing::PrintToString(value);
}

inline ::testing::AssertionResult Near(Vector2 actual, Vector2 expected, float tolerance = kTolerance) {
  // The limit itself still counts as near. A NaN makes the comparison false and is therefore
  // reported as a failure.
  if (std::abs(actual.x - expected.x) <= tolerance && std::abs(actual.y - expected.y) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << Show(actual) << " is not near " << Show(expected);
}

inline ::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance = kTolerance) {
  Vector3 d = actual - expected;
  if (std::abs(d.x) <= tolerance && std::abs(d.y) <= tolerance && std::abs(d.z) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << Show(actual) << " is not near " << Show(expected);
}

inline ::testing::AssertionResult Near(Vector4 actual, Vector4 expected, float tolerance = kTolerance) {
  Vector4 d = actual - expected;
  if (std::abs(d.x) <= tolerance && std::abs(d.y) <= tolerance && std::abs(d.z) <= tolerance &&
      std::abs(d.w) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << Show(actual) << " is not near " << Show(expected);
}

inline ::testing::AssertionResult Near(Color actual, Color expected, float tolerance = kTolerance) {
  if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
      std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << Show(actual) << " is not near " << Show(expected);
}

inline ::testing::AssertionResult Near(const Matrix4x4& actual, const Matrix4x4& expected,
                                       float tolerance = kTolerance) {
  for (int i = 0; i < 16; ++i) {
    // Written as a negated "within tolerance" so that NaN fails; a plain "greater than" would let
    // it through. Elements are stored column by column: m[6] is row 2, column 1.
    if (!(std::abs(actual.m[i] - expected.m[i]) <= tolerance)) {
      return ::testing::AssertionFailure() << "element m[" << i << "] (row " << i % 4 << ", col " << i / 4
                                           << ") is " << actual.m[i] << ", expected " << expected.m[i];
    }
  }
  return ::testing::AssertionSuccess();
}

/// Same rotation: q and -q both count.
inline ::testing::AssertionResult SameRotation(Quaternion actual, Quaternion expected, float tolerance = 1e-5f) {
  // For unit quaternions the dot product is 1 for equal ones and -1 for opposite ones, which are
  // the same rotation. It changes slowly near 1, so the default tolerance accepts about half a
  // degree of difference.
  if (std::abs(std::abs(Quaternion::Dot(actual, expected)) - 1.0f) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << Show(actual) << " is not the rotation " << Show(expected);
}

/// Angles equal modulo 360.
inline ::testing::AssertionResult SameAngle(float actual, float expected, float tolerance = 1e-3f) {
  // The difference is wrapped before the comparison, so 359.9995 and 0 are only 0.0005 apart.
  if (std::abs(Mathf::DeltaAngle(actual, expected)) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " degrees is not " << expected << " degrees";
}

}  // namespace math_test

// A failure does not end the test. A braced value with commas needs its own parentheses, or the
// preprocessor splits it into several arguments.
#define EXPECT_NEAR_MATH(actual, expected) EXPECT_TRUE(::math_test::Near((actual), (expected))) << #actual
#define EXPECT_NEAR_MATH_TOL(actual, expected, tol) \
  EXPECT_TRUE(::math_test::Near((actual), (expected), (tol))) << #actual
