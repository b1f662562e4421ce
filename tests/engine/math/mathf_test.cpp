/*
 * Pins down scalar math helpers at the inputs where implementations tend to differ: zero, range
 * ends, wrap points and rounding limits. The tests share no state, so their order does not matter.
 * Several walk a local table and stream the input into the failure message, which identifies the
 * failing row.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/math/math_test_support.h"

namespace math_test {
namespace {

TEST(Mathf, SignCountsZeroAsPositive) {
  EXPECT_EQ(Mathf::Sign(0.0f), 1);
  // -0.0f compares equal to 0.0f, so a sign read from the sign bit would fail here.
  EXPECT_EQ(Mathf::Sign(-0.0f), 1);
  EXPECT_EQ(Mathf::Sign(2.5f), 1);
  EXPECT_EQ(Mathf::Sign(-1e-30f), -1);
}

TEST(Mathf, LerpClampsAndInverseLerpUndoesIt) {
  struct Case {
    float t;
    float lerp;
    float unclamped;
  };
  const Case cases[] = {{-0.5f, 10, 5}, {0, 10, 10}, {0.5f, 15, 15}, {1, 20, 20}, {1.5f, 20, 25}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(Mathf::Lerp(10, 20, c.t), c.lerp) << c.t;
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(10, 20, c.t), c.unclamped) << c.t;
  }
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 12.5f), 0.25f);
  // A reversed range works too: (12.5 - 20) / (10 - 20) = 0.75.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(20, 10, 12.5f), 0.75f);
  EXPECT_EQ(Mathf::InverseLerp(10, 20, 30), 1);
  EXPECT_EQ(Mathf::InverseLerp(5, 5, 7), 0);  // no range: no division by zero
  EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
  EXPECT_EQ(Mathf::Clamp(-1.0f, 0.0f, 3.0f), 0);
  EXPECT_EQ(Mathf::Clamp01(0.25f), 0.25f);
}

TEST(Mathf, RepeatAndPingPongWrap) {
  struct Case {
    float t;
    float repeat;
    float pingPong;
  };
  // length 3
  const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {4, 1, 2}, {7, 1, 1}, {-1, 2, 1}, {6, 0, 0}, {3, 0, 3}};
  // For t = 4, Repeat gives 4 - 3 = 1 while PingPong comes back down to 3 - 1 = 2. Negative t
  // wraps upwards, so Repeat turns -1 into 2.
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(Mathf::Repeat(c.t, 3), c.repeat) << c.t;
    EXPECT_FLOAT_EQ(Mathf::PingPong(c.t, 3), c.pingPong) << c.t;
  }
}

TEST(Mathf, AnglesGoTheShortWayRound) {
  struct Case {
    float current;
    float target;
    float delta;
  };
  // Results lie in (-180, 180]: 10 to 350 is 340, less a full turn -20, and a half turn reads as
  // +180 from either side.
  const Case cases[] = {
      {10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {0, -180, 180}, {0, 540, 180}, {-720, 45, 45}, {90, 90, 0},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(Mathf::DeltaAngle(c.current, c.target), c.delta) << c.current << " to " << c.target;

  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355);
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 30), 10);
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(10, 350, 5), 5);
  // Half of the 20 degree gap is added to 350; the result stays 360 and is not wrapped to 0.
  EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360);
}

TEST(Mathf, MoveTowardsAndSmoothStep) {
  EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
  EXPECT_EQ(Mathf::MoveTowards(0, -10, 3), -3);
  EXPECT_EQ(Mathf::MoveTowards(9, 10, 3), 10);  // no overshoot
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 1, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 1, 0.25f), 0.15625f);
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(10, 20, 2), 20);
  EXPECT_EQ(Mathf::Min(-1.0f, 2.0f), -1);
  EXPECT_EQ(Mathf::Max(-1, 2), 2);
  EXPECT_EQ(Mathf::Abs(-3.5f), 3.5f);
}

TEST(Mathf, EpsilonIsTheSmallestPositiveFloatTheProcessorKeeps) {
  const float epsilon = Mathf::Epsilon();
  EXPECT_GT(epsilon, 0.0f);
  EXPECT_TRUE(epsilon == std::numeric_limits<float>::min() || epsilon == std::numeric_limits<float>::denorm_min())
      << epsilon;
  // Nothing positive lies below it: halving it gives zero.
  volatile float half = epsilon;
  // volatile makes the halving happen at run time, under the processor's own denormal handling,
  // instead of being folded by the compiler.
  half = half * 0.5f;
  EXPECT_EQ(half, 0.0f);
  EXPECT_EQ(Mathf::Epsilon(), epsilon);
}

TEST(Mathf, ApproximatelyAllowsRoundingOnly) {
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_TRUE(Mathf::Approximately(0.1f + 0.2f, 0.3f));
  EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
  // A purely relative tolerance shrinks to nothing near zero, so a tiny absolute allowance has to
  // remain.
  EXPECT_TRUE(Mathf::Approximately(0.0f, Mathf::Epsilon()));
  EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
}

TEST(Mathf, Constants) {
  EXPECT_FLOAT_EQ(180 * Mathf::Deg2Rad, Mathf::PI);
  EXPECT_FLOAT_EQ(Mathf::PI * Mathf::Rad2Deg, 180);
  EXPECT_GT(Mathf::Infinity, std::numeric_limits<float>::max());
}

}  // namespace
}  // namespace math_test
