#include <gtest/gtest.h>

#include "engine/math/math_test_support.h"

namespace math_test {
namespace {

const Vector3 kRight = Vector3::Right();
const Vector3 kUp = Vector3::Up();
const Vector3 kForward = Vector3::Forward();

TEST(MathQuaternion, PositiveRotationsTurnEachAxisTheWorldsWay) {
  struct Case {
    const char* name;
    Quaternion rotation;
    Vector3 input;
    Vector3 expected;
  };
  const Case cases[] = {
      {"yaw +z to +x", Quaternion::AngleAxis(90, kUp), kForward, kRight},
      {"yaw +x to -z", Quaternion::AngleAxis(90, kUp), kRight, Vector3::Back()},
      {"pitch +y to +z", Quaternion::AngleAxis(90, kRight), kUp, kForward},
      {"pitch looks down", Quaternion::AngleAxis(90, kRight), kForward, Vector3::Down()},
      {"roll +x to +y", Quaternion::AngleAxis(90, kForward), kRight, kUp},
      {"Euler yaw", Quaternion::Euler(0, 90, 0), kForward, kRight},
      {"Euler pitch", Quaternion::Euler(90, 0, 0), kUp, kForward},
      {"Euler roll", Quaternion::Euler(0, 0, 90), kRight, kUp},
      {"Euler negative yaw", Quaternion::Euler(0, -90, 0), kForward, Vector3::Left()},
      {"identity", Quaternion::Identity(), {1, 2, 3}, {1, 2, 3}},
  };
  for (const Case& c : cases) EXPECT_NEAR_MATH(c.rotation * c.input, c.expected) << " " << c.name;
}

// Each case gives a different answer if the axes are applied in any other order.
TEST(MathQuaternion, EulerAppliesZThenXThenY) {
  struct Case {
    Vector3 euler;
    Vector3 input;
    Vector3 expected;
  };
  const Case cases[] = {
      // x: +z to -y, then y leaves -y alone. (y first would give +x.)
      {{90, 90, 0}, kForward, Vector3::Down()},
      // x leaves +x alone, then y: +x to -z. (y first would give +y.)
      {{90, 90, 0}, kRight, Vector3::Back()},
      // z: +x to +y, then x: +y to +z. (x first would give +y.)
      {{90, 0, 90}, kRight, kForward},
      // z: +x to +y, then y leaves +y alone. (y first would give -z.)
      {{0, 90, 90}, kRight, kUp},
      // z: +y to -x; x leaves -x; y: -x to +z.
      {{90, 90, 90}, kUp, kForward},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR_MATH(Quaternion::Euler(c.euler) * c.input, c.expected) << " Euler" << Show(c.euler);
  }
}

TEST(MathQuaternion, ProductAppliesTheRightOperandFirst) {
  Quaternion yaw = Quaternion::AngleAxis(90, kUp);
  Quaternion pitch = Quaternion::AngleAxis(90, kRight);
  // pitch: +y to +z; then yaw: +z to +x.
  EXPECT_NEAR_MATH((yaw * pitch) * kUp, kRight);
  // yaw leaves +y alone; then pitch: +y to +z.
  EXPECT_NEAR_MATH((pitch * yaw) * kUp, kForward);
  Quaternion q = yaw;
  q *= pitch;
  EXPECT_EQ(q, yaw * pitch);
}

TEST(MathQuaternion, EulerAnglesReadBackEachInZeroTo360) {
  struct Case {
    Vector3 input;
    Vector3 expected;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{30, 0, 0}, {30, 0, 0}},
      {{-30, 0, 0}, {330, 0, 0}},
      {{0, -90, 0}, {0, 270, 0}},
      {{0, 450, 0}, {0, 90, 0}},
      {{0, 0, 725}, {0, 0, 5}},
      {{0, 180, 0}, {0, 180, 0}},
      {{10, 20, 30}, {10, 20, 30}},
      {{-10, -20, -30}, {350, 340, 330}},
      {{45, 300, 200}, {45, 300, 200}},
      {{-80, 370, -370}, {280, 10, 350}},
      // Pitch past vertical: the same orientation is pitch 80 facing back, upside down.
      {{100, 0, 0}, {80, 180, 180}},
      // At the poles only yaw - roll (pitch +90) or yaw + roll (pitch -90)
      // is defined; roll reads back as 0.
      {{90, 30, 0}, {90, 30, 0}},
      {{90, 0, 30}, {90, 330, 0}},
      {{-90, 0, 30}, {270, 30, 0}},
      {{270, 40, 0}, {270, 40, 0}},
  };
  for (const Case& c : cases) {
    Vector3 angles = Quaternion::Euler(c.input).EulerAngles();
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_GE(angles[axis], 0.0f) << Show(c.input);
      EXPECT_LT(angles[axis], 360.0f) << Show(c.input);
      EXPECT_TRUE(SameAngle(angles[axis], c.expected[axis], 2e-3f)) << "axis " << axis << " of " << Show(c.input);
    }
  }
}

TEST(MathQuaternion, EulerAnglesRebuildTheSameRotation) {
  const float steps[] = {-170, -90, -45, 0, 15, 89.5f, 90, 135, 200, 270, 359};
  for (float x : steps) {
    for (float y : steps) {
      for (float z : steps) {
        Quaternion q = Quaternion::Euler(x, y, z);
        EXPECT_TRUE(SameRotation(Quaternion::Euler(q.EulerAngles()), q, 1e-5f)) << x << ", " << y << ", " << z;
      }
    }
  }
}

TEST(MathQuaternion, LookRotationPointsPlusZAlongForwardAndKeepsUpHigh) {
  struct Case {
    Vector3 forward;
    Vector3 up;
    Vector3 expectedForward;
    Vector3 expectedUp;
  };
  const float h = std::sqrt(0.5f);
  const Case cases[] = {
      {kForward, kUp, kForward, kUp},
      {{0, 0, 5}, {0, 3, 0}, kForward, kUp},  // lengths do not matter
      {kRight, kUp, kRight, kUp},
      {Vector3::Back(), kUp, Vector3::Back(), kUp},
      {{1, 1, 0}, kUp, {h, h, 0}, {-h, h, 0}},
      {{0, -1, 1}, kUp, {0, -h, h}, {0, h, h}},
      // A sideways hint rolls the view: +y goes to the hint.
      {kForward, kRight, kForward, kRight},
      // The hint is only a hint: it is made perpendicular to forward.
      {kForward, {0, 1, 1}, kForward, kUp},
  };
  for (const Case& c : cases) {
    Quaternion q = Quaternion::LookRotation(c.forward, c.up);
    EXPECT_NEAR_MATH(q * kForward, c.expectedForward) << " forward " << Show(c.forward) << " up " << Show(c.up);
    EXPECT_NEAR_MATH(q * kUp, c.expectedUp) << " forward " << Show(c.forward) << " up " << Show(c.up);
    // Right completes the basis: right = up x forward.
    EXPECT_NEAR_MATH(q * kRight, Vector3::Cross(c.expectedUp, c.expectedForward));
  }
  EXPECT_NEAR_MATH(Quaternion::LookRotation({3, 0, 0}) * kForward, kRight);  // default hint is world up
}

TEST(MathQuaternion, LookRotationDegenerateInputs) {
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
  // Looking straight down or up with world up: still faces the asked way,
  // by the shortest turn from +z.
  Quaternion down = Quaternion::LookRotation(Vector3::Down());
  EXPECT_NEAR_MATH(down * kForward, Vector3::Down());
  EXPECT_NEAR_MATH(down * kUp, kForward);
  Quaternion up = Quaternion::LookRotation(kUp);
  EXPECT_NEAR_MATH(up * kForward, kUp);
  EXPECT_NEAR_MATH(up * kUp, Vector3::Back());
}

TEST(MathQuaternion, TurningAboutWorldYThroughThePivotCarriesPositionAndHeading) {
  // A rig at (0, 0, -10) facing a pivot at the origin, turned 90 degrees about y.
  Quaternion turn = Quaternion::AngleAxis(90, kUp);
  Quaternion heading = Quaternion::LookRotation(Vector3::Zero() - Vector3{0, 0, -10});
  Vector3 position = turn * Vector3{0, 0, -10};
  Quaternion newHeading = turn * heading;
  EXPECT_NEAR_MATH(position, (Vector3{-10, 0, 0}));
  EXPECT_NEAR_MATH(newHeading * kForward, kRight);  // still facing the pivot
  EXPECT_TRUE(SameAngle(newHeading.EulerAngles().y, 90));
}

TEST(MathQuaternion, FromToRotationTakesTheShortestTurn) {
  struct Case {
    Vector3 from;
    Vector3 to;
    float degrees;
  };
  const Case cases[] = {
      {kForward, kRight, 90},
      {{0, 0, 2}, {0, 3, 3}, 45},
      {kForward, {0, 0, 4}, 0},
      {kForward, Vector3::Back(), 180},
      {kRight, Vector3::Left(), 180},
      {kUp, Vector3::Down(), 180},
  };
  for (const Case& c : cases) {
    Quaternion q = Quaternion::FromToRotation(c.from, c.to);
    EXPECT_NEAR_MATH(q * c.from.Normalized(), c.to.Normalized()) << Show(c.from) << " to " << Show(c.to);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), q), c.degrees, 1e-3f);
  }
  // The turn is about from x to; for +z to +x that is +y.
  EXPECT_TRUE(SameRotation(Quaternion::FromToRotation(kForward, kRight), Quaternion::AngleAxis(90, kUp)));
  EXPECT_EQ(Quaternion::FromToRotation(Vector3::Zero(), kUp), Quaternion::Identity());
}

TEST(MathQuaternion, AngleAxisRoundTripsThroughToAngleAxis) {
  struct Case {
    float degrees;
    Vector3 axis;
    float expectedDegrees;
    Vector3 expectedAxis;
  };
  const Case cases[] = {
      {30, {0, 2, 0}, 30, kUp},
      {270, kUp, 270, kUp},
      {-90, kUp, 90, Vector3::Down()},
      {0.01f, kRight, 0.01f, kRight},  // small angles stay accurate
      {120, {1, 1, 1}, 120, Vector3{1, 1, 1}.Normalized()},
      {0, kForward, 0, kRight},        // no rotation reports the x axis
  };
  for (const Case& c : cases) {
    float degrees = -1;
    Vector3 axis;
    Quaternion::AngleAxis(c.degrees, c.axis).ToAngleAxis(degrees, axis);
    EXPECT_NEAR(degrees, c.expectedDegrees, 1e-3f) << c.degrees << " about " << Show(c.axis);
    EXPECT_NEAR_MATH(axis, c.expectedAxis) << c.degrees << " about " << Show(c.axis);
  }
  EXPECT_EQ(Quaternion::AngleAxis(45, Vector3::Zero()), Quaternion::Identity());
}

TEST(MathQuaternion, InverseUndoesARotation) {
  const Quaternion rotations[] = {Quaternion::Euler(10, 20, 30), Quaternion::AngleAxis(170, {1, -2, 0.5f})};
  const Vector3 v{1, -2, 3};
  for (Quaternion q : rotations) {
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::Identity()));
    EXPECT_NEAR_MATH(Quaternion::Inverse(q) * (q * v), v);
  }
  // A non-unit quaternion still inverts as a quaternion.
  Quaternion scaled{0, 0, 0, 2};
  EXPECT_EQ(Quaternion::Inverse(scaled), (Quaternion{0, 0, 0, 0.5f}));
}

TEST(MathQuaternion, AngleIsTheShortTurnBetweenRotations) {
  Quaternion yaw90 = Quaternion::AngleAxis(90, kUp);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), yaw90), 90, 1e-3f);
  EXPECT_NEAR(Quaternion::Angle(yaw90, Quaternion::Identity()), 90, 1e-3f);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), Quaternion::AngleAxis(270, kUp)), 90, 1e-3f);
  EXPECT_NEAR(Quaternion::Angle(yaw90, Quaternion{-yaw90.x, -yaw90.y, -yaw90.z, -yaw90.w}), 0, 1e-3f);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 0, 10), Quaternion::Euler(0, 0, 10.05f)), 0.05f, 1e-3f);
}

TEST(MathQuaternion, SlerpGoesTheShortWayAtConstantSpeed) {
  Quaternion a = Quaternion::Identity();
  Quaternion b = Quaternion::AngleAxis(90, kUp);
  Quaternion negB{-b.x, -b.y, -b.z, -b.w};
  struct Case {
    Quaternion to;
    float t;
    float expectedYaw;
  };
  const Case cases[] = {
      {b, 0.5f, 45},      {b, 0.25f, 22.5f}, {b, 0.0f, 0},  {b, 1.0f, 90},
      {b, -1.0f, 0},      {b, 2.0f, 90},     // t is clamped
      {negB, 0.5f, 45},   // -b is the same rotation: no long way round
      {Quaternion::AngleAxis(270, kUp), 0.5f, -45},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, c.to, c.t), Quaternion::AngleAxis(c.expectedYaw, kUp)))
        << "t=" << c.t << " to " << Show(c.to);
  }
  EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 1.5f), Quaternion::AngleAxis(135, kUp)));
  EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, -0.5f), Quaternion::AngleAxis(-45, kUp)));
}

TEST(MathQuaternion, RotateTowardsStepsByAtMostTheGivenAngle) {
  Quaternion to = Quaternion::AngleAxis(90, kRight);
  EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::Identity(), to, 30),
                           Quaternion::AngleAxis(30, kRight)));
  EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::Identity(), to, 120), to));
  EXPECT_EQ(Quaternion::RotateTowards(to, to, 5), to);
}

TEST(MathQuaternion, NormalizedHasUnitLengthOrIsIdentity) {
  EXPECT_EQ((Quaternion{0, 2, 0, 0}.Normalized()), (Quaternion{0, 1, 0, 0}));
  EXPECT_EQ((Quaternion{0, 0, 0, 0}.Normalized()), Quaternion::Identity());
  Quaternion q{1, 2, 3, 4};
  q.Normalize();
  EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace math_test
