/*
 * Checks the easing curves against values at chosen points, then for properties that each curve
 * must have, then for the relations between the in, out and in-out forms. The last two walk the
 * Ease enumeration instead of a table, so they also reach curves for which no value is listed. A
 * short final case checks blending between two numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/tween.h"

namespace {

using platform::Ease;
using platform::Easing;

struct EaseCase {
  Ease ease;
  float t;
  float expected;
};

TEST(Easing, CurvesHaveTheirTextbookValues) {
  const float pi = 3.14159265f;
  // The points are chosen so that the results are easy to work out. OutCirc at 0.4 is sqrt(1 -
  // 0.6^2) = 0.8, InExpo at 0.5 is 2^-5 = 0.03125, and InOutQuint at 0.75 is 1 - 0.5 * 0.5^5 =
  // 0.984375.
  const EaseCase cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InSine, 0.5f, 1.0f - std::cos(pi / 4.0f)},
      {Ease::OutSine, 0.5f, std::sin(pi / 4.0f)},
      {Ease::InOutSine, 0.25f, 0.5f * (1.0f - std::cos(pi * 0.25f))},
      {Ease::InOutSine, 0.75f, 0.5f * (1.0f - std::cos(pi * 0.75f))},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InOutQuart, 0.25f, 0.03125f},
      {Ease::InQuint, 0.5f, 0.03125f},
      {Ease::InOutQuint, 0.75f, 0.984375f},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InOutExpo, 0.25f, 0.015625f},
      {Ease::InCirc, 0.6f, 0.2f},
      {Ease::OutCirc, 0.4f, 0.8f},
      {Ease::InOutCirc, 0.25f, (1.0f - std::sqrt(0.75f)) * 0.5f},
  };
  for (const EaseCase& c : cases) {
    EXPECT_NEAR(Easing::Evaluate(c.ease, c.t), c.expected, 1e-6f) << platform::EnumName(c.ease) << " at " << c.t;
  }
}

// Every curve: pinned ends, never falling, clamped outside [0, 1]; the out and
// in-out forms are the in form turned and mirrored.
TEST(Easing, EveryCurveRunsFromZeroToOneAndItsFormsMirrorEachOther) {
  for (const auto& entry : EnumEntries(Ease{})) {
    const Ease ease = entry.value;
    SCOPED_TRACE(std::string(entry.name));
    // The start has to be exactly zero. For InExpo the plain formula 2^(10(t - 1)) gives about
    // 0.00098 at t = 0, so the curve must pin that end.
    EXPECT_EQ(Easing::Evaluate(ease, 0.0f), 0.0f);
    EXPECT_NEAR(Easing::Evaluate(ease, 1.0f), 1.0f, 1e-6f);
    EXPECT_EQ(Easing::Evaluate(ease, -0.5f), Easing::Evaluate(ease, 0.0f));
    EXPECT_EQ(Easing::Evaluate(ease, 1.5f), Easing::Evaluate(ease, 1.0f));
    float previous = 0.0f;
    for (int i = 1; i <= 100; ++i) {
      const float value = Easing::Evaluate(ease, i / 100.0f);
      // The small allowance is for rounding where a curve is nearly flat.
      EXPECT_GE(value, previous - 1e-6f) << "at " << i / 100.0f;
      previous = value;
    }
  }
  // Relies on Ease listing its curves in threes, in, out and in-out, from InSine to InOutCirc.
  // With seven families the difference is 20, and 20 / 3 + 1 = 7.
  const int families = (static_cast<int>(Ease::InOutCirc) - static_cast<int>(Ease::InSine)) / 3 + 1;
  for (int family = 0; family < families; ++family) {
    const auto in = static_cast<Ease>(static_cast<int>(Ease::InSine) + 3 * family);
    const auto out = static_cast<Ease>(static_cast<int>(in) + 1);
    const auto inOut = static_cast<Ease>(static_cast<int>(in) + 2);
    SCOPED_TRACE(std::string(platform::EnumName(in)));
    for (float t : {0.1f, 0.3f, 0.45f, 0.7f, 0.9f}) {
      // The out form is the in form turned by half a turn: for the quadratic at 0.3, 1 - 0.7^2 =
      // 0.51.
      EXPECT_NEAR(Easing::Evaluate(out, t), 1.0f - Easing::Evaluate(in, 1.0f - t), 2e-6f) << t;
      // The first half is the in form at half size and the second half the out form. For the
      // quadratic at 0.7 that is 0.5 + 0.64 * 0.5 = 0.82.
      const float half =
          t < 0.5f ? Easing::Evaluate(in, 2.0f * t) * 0.5f : 0.5f + Easing::Evaluate(out, 2.0f * t - 1.0f) * 0.5f;
      EXPECT_NEAR(Easing::Evaluate(inOut, t), half, 2e-6f) << t;
    }
  }
}

TEST(Easing, LerpAppliesTheCurveBetweenTwoNumbers) {
  // OutQuad is 0.75 at the middle, so 10 + 10 * 0.75 = 17.5. The falling range below uses 0.25,
  // and 20 - 10 * 0.25 gives the same number.
  EXPECT_FLOAT_EQ(Easing::Lerp(10.0f, 20.0f, 0.5f, Ease::OutQuad), 17.5f);
  EXPECT_FLOAT_EQ(Easing::Lerp(20.0f, 10.0f, 0.5f, Ease::InQuad), 17.5f);
}

}  // namespace
