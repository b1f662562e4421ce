/*
 * Checks colour arithmetic, interpolation and conversion from hue, saturation and value against
 * results worked out by hand. Arithmetic treats alpha like the other channels and is compared
 * exactly, while the conversion is compared within a tolerance because its hues are rounded
 * fractions.
 */
#include <gtest/gtest.h>

#include "engine/math/math_test_support.h"

namespace math_test {
namespace {

TEST(MathColor, OpaqueByDefaultAndComponentWiseArithmetic) {
  EXPECT_EQ((Color{0.1f, 0.2f, 0.3f}.a), 1);
  EXPECT_EQ(Color{}, Color::Black());
  EXPECT_EQ(Color::Clear().a, 0);
  EXPECT_EQ(Color::White() * 0.5f, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
  // Channel by channel, (1, 1, 0) times (0, 1, 1) leaves just green.
  EXPECT_EQ(Color::Yellow() * Color::Cyan(), Color::Green());
  EXPECT_EQ(Color::Red() + Color::Blue(), (Color{1, 0, 1, 2}));  // sums are not clamped
  EXPECT_EQ(Color::White() - Color::Red(), (Color{0, 1, 1, 0}));
}

TEST(MathColor, LerpClampsT) {
  const Color from{0, 0, 0, 0};
  const Color to{1, 0.5f, 0.25f, 1};
  EXPECT_EQ(Color::Lerp(from, to, 0.5f), (Color{0.5f, 0.25f, 0.125f, 0.5f}));
  // A t of -1 acts as 0 and a t of 3 as 1.
  EXPECT_EQ(Color::Lerp(from, to, -1), from);
  EXPECT_EQ(Color::Lerp(from, to, 3), to);
  EXPECT_EQ(Color::LerpUnclamped(from, to, 2), (Color{2, 1, 0.5f, 2}));
}

TEST(MathColor, HSVToRGBWalksTheHueCircle) {
  struct Case {
    float h, s, v;
    Color expected;
  };
  // Hue is given in turns, not degrees: 1/12 is 30 degrees, halfway from red to yellow, hence
  // green at 0.5.
  const Case cases[] = {
      {0, 1, 1, Color::Red()},
      {1.0f / 12, 1, 1, {1, 0.5f, 0, 1}},
      {1.0f / 6, 1, 1, Color::Yellow()},
      {1.0f / 3, 1, 1, Color::Green()},
      {0.5f, 1, 1, Color::Cyan()},
      {2.0f / 3, 1, 1, Color::Blue()},
      {5.0f / 6, 1, 1, Color::Magenta()},
      {1, 1, 1, Color::Red()},  // the circle closes
      {0.5f, 0.5f, 1, {0.5f, 1, 1, 1}},
      {0.25f, 0, 0.5f, Color::Gray()},  // no saturation: hue does not matter
      {0.7f, 1, 0, Color::Black()},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR_MATH(Color::HSVToRGB(c.h, c.s, c.v), c.expected) << "hsv " << c.h << ", " << c.s << ", " << c.v;
  }
}

}  // namespace
}  // namespace math_test
