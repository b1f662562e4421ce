/*
 * Checks the 2, 3 and 4 component vectors, with most cases on the 3 component type and a few on
 * the others to show that they follow the same rules. Attention goes to inputs with no usable
 * direction or distance, such as zero vectors, zero normals and a move that starts on its target.
 * Expected values are small enough to work out by hand. Tests are independent of one another.
 */
#include <gtest/gtest.h>

#include "engine/math/math_test_support.h"

namespace math_test {
namespace {

TEST(MathVector, NormalizedScalesToUnitLengthAndDropsTinyVectors) {
  struct Case {
    Vector3 input;
    Vector3 expected;
  };
  const Case cases[] = {
      {{3, 4, 0}, {0.6f, 0.8f, 0}},
      {{0, 0, -7}, {0, 0, -1}},
      {{2e-5f, 0, 0}, {1, 0, 0}},  // short, but above the cut-off
      {{1e-5f, 0, 0}, {0, 0, 0}},  // exactly at the cut-off
      {{6e-6f, 6e-6f, 0}, {0, 0, 0}},
      {{0, 0, 0}, {0, 0, 0}},
  };
  // The cut-off applies to the length, not to single components: (6e-6, 6e-6, 0) is about 8.5e-6
  // long and becomes zero, while 2e-5 is scaled up to 1.
  for (const Case& c : cases) {
    EXPECT_NEAR_MATH(c.input.Normalized(), c.expected) << " for " << Show(c.input);
    Vector3 inPlace = c.input;
    inPlace.Normalize();
    EXPECT_EQ(inPlace, c.input.Normalized());
  }
  EXPECT_EQ((Vector2{1e-6f, 0}.Normalized()), Vector2::Zero());
  EXPECT_NEAR_MATH((Vector2{0, -5}.Normalized()), (Vector2{0, -1}));
  EXPECT_NEAR_MATH((Vector4{0, 0, 0, 2}.Normalized()), (Vector4{0, 0, 0, 1}));
}

TEST(MathVector, CrossFollowsTheLeftHandedAxes) {
  EXPECT_EQ(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right());
  EXPECT_EQ(Vector3::Cross(Vector3::Forward(), Vector3::Right()), Vector3::Up());
  EXPECT_EQ(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward());
  // (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3). Swapping the operands flips the sign, so
  // operand order matters to callers.
  EXPECT_EQ(Vector3::Cross(Vector3{1, 2, 3}, Vector3{4, 5, 6}), (Vector3{-3, 6, -3}));
}

TEST(MathVector, AngleIsUnsignedDegreesAndZeroForZeroVectors) {
  struct Case {
    Vector3 from;
    Vector3 to;
    float degrees;
  };
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}, 90},
      {{1, 0, 0}, {0, -1, 0}, 90},
      {{1, 0, 0}, {-3, 0, 0}, 180},
      {{1, 0, 0}, {1, 1, 0}, 45},
      {{2, 0, 0}, {5, 0, 0}, 0},
      {{0, 0, 0}, {1, 0, 0}, 0},
      {{1, 0, 0}, {1e-9f, 0, 0}, 0},
      // A dot product this close to 1 would read as 0 through acos.
      {{1, 0, 0}, {1, 1e-4f, 0}, 0.00572958f},
  };
  for (const Case& c : cases) {
    // The last row expects 1e-4 radians, about 0.0057 degrees. The tolerance has to stay well
    // below that, or an answer of 0 would pass.
    EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.degrees, 1e-4f) << Show(c.from) << " to " << Show(c.to);
  }
  EXPECT_NEAR(Vector2::Angle({1, 0}, {0, -1}), 90.0f, 1e-4f);
  EXPECT_NEAR(Vector2::Angle({1, 0}, {-1, 1}), 135.0f, 1e-4f);
  EXPECT_NEAR(Vector4::Angle({1, 0, 0, 0}, {0, 0, 0, 2}), 90.0f, 1e-4f);
}

TEST(MathVector, LerpClampsTAndLerpUnclampedExtrapolates) {
  const Vector3 a{0, 10, -2};
  const Vector3 b{4, 20, 2};
  struct Case {
    float t;
    Vector3 clamped;
    Vector3 unclamped;
  };
  // b - a is (4, 10, 4), so t = -1 gives a minus that, (-4, 0, -6), and t = 2 gives a plus twice
  // that, (8, 30, 6).
  const Case cases[] = {
      {-1.0f, a, {-4, 0, -6}},
      {0.0f, a, a},
      {0.25f, {1, 12.5f, -1}, {1, 12.5f, -1}},
      {1.0f, b, b},
      {2.0f, b, {8, 30, 6}},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR_MATH(Vector3::Lerp(a, b, c.t), c.clamped) << " t=" << c.t;
    EXPECT_NEAR_MATH(Vector3::LerpUnclamped(a, b, c.t), c.unclamped) << " t=" << c.t;
  }
  EXPECT_EQ(Vector2::Lerp({0, 0}, {2, 4}, 3.0f), (Vector2{2, 4}));
}

TEST(MathVector, ClampMagnitudeAndMoveTowardsNeverOvershoot) {
  // The length is 5, so a limit of 2.5 halves the vector; a limit of 6 leaves it as it is.
  EXPECT_NEAR_MATH(Vector3::ClampMagnitude({3, 4, 0}, 2.5f), (Vector3{1.5f, 2, 0}));
  EXPECT_EQ(Vector3::ClampMagnitude({3, 4, 0}, 6.0f), (Vector3{3, 4, 0}));

  const Vector3 from{0, 0, 0};
  const Vector3 to{0, 6, 8};
  // The target is 10 away, so a step of 5 goes halfway. Steps of 10 or more land on the target.
  EXPECT_NEAR_MATH(Vector3::MoveTowards(from, to, 5.0f), (Vector3{0, 3, 4}));
  EXPECT_EQ(Vector3::MoveTowards(from, to, 10.0f), to);
  EXPECT_EQ(Vector3::MoveTowards(from, to, 50.0f), to);
  // Start and target coincide, so there is no direction to normalise; the result must still be the
  // target and not NaN.
  EXPECT_EQ(Vector3::MoveTowards(to, to, 1.0f), to);
  EXPECT_NEAR_MATH(Vector2::MoveTowards({1, 1}, {4, 5}, 2.5f), (Vector2{2.5f, 3}));
}

TEST(MathVector, ProjectSplitsAVectorAlongAndAcrossANormal) {
  const Vector3 v{1, 2, 3};
  EXPECT_NEAR_MATH(Vector3::Project(v, {0, 2, 0}), (Vector3{0, 2, 0}));  // the normal's length does not matter
  EXPECT_NEAR_MATH(Vector3::ProjectOnPlane(v, {0, 2, 0}), (Vector3{1, 0, 3}));
  // dot(v, n) / dot(n, n) = 3 / 2, times the normal (1, 1, 0).
  EXPECT_NEAR_MATH(Vector3::Project(v, {1, 1, 0}), (Vector3{1.5f, 1.5f, 0}));
  // With no normal the along part is zero and the across part is v, so the two still add up to v.
  EXPECT_EQ(Vector3::Project(v, Vector3::Zero()), Vector3::Zero());
  EXPECT_EQ(Vector3::ProjectOnPlane(v, Vector3::Zero()), v);
  EXPECT_NEAR_MATH(Vector2::Project({3, 1}, {1, 1}), (Vector2{2, 2}));
}

TEST(MathVector, ArithmeticIndexingAndConversions) {
  Vector3 v{1, 2, 3};
  v += {1, 1, 1};
  v *= 2.0f;
  v -= {0, 0, 8};
  v /= 2.0f;
  // (1, 2, 3) goes to (2, 3, 4), (4, 6, 8), (4, 6, 0) and then (2, 3, 0).
  EXPECT_EQ(v, (Vector3{2, 3, 0}));
  EXPECT_EQ(-v + 2.0f * v - v / 1.0f, Vector3::Zero());
  EXPECT_EQ(Vector3::Scale({1, 2, 3}, {4, 5, 6}), (Vector3{4, 10, 18}));
  EXPECT_EQ(Vector3::Min({1, 5, 3}, {4, 2, 6}), (Vector3{1, 2, 3}));
  EXPECT_EQ(Vector3::Max({1, 5, 3}, {4, 2, 6}), (Vector3{4, 5, 6}));
  EXPECT_FLOAT_EQ(Vector3::Distance({1, 1, 1}, {3, 1, 1}), 2.0f);

  // Indexing returns a reference to the component, so writing v[2] changes v.z.
  v[2] = 9;
  EXPECT_EQ(v.z, 9);
  EXPECT_EQ(v[1], 3);
  Vector4 h{1, 2, 3, 4};
  h[3] = 7;
  EXPECT_EQ(h, (Vector4{1, 2, 3, 7}));

  EXPECT_EQ((Vector2{1, 2}.ToVector3()), (Vector3{1, 2, 0}));
  EXPECT_EQ((Vector2{1, 2}.ToVector3(5)), (Vector3{1, 2, 5}));
  EXPECT_EQ((Vector3{1, 2, 3}.ToVector2()), (Vector2{1, 2}));
  EXPECT_EQ((Vector3{1, 2, 3}.ToVector4(1)), (Vector4{1, 2, 3, 1}));
  // w is dropped, not divided out: w = 4 leaves (1, 2, 3) unchanged.
  EXPECT_EQ((Vector4{1, 2, 3, 4}.ToVector3()), (Vector3{1, 2, 3}));
}

}  // namespace
}  // namespace math_test
