/*
 * Tests two random sources: Random, whose static functions share one state that InitState resets,
 * and SeededRandom, whose objects carry their own state. Range tests draw thousands of values, and
 * several check the spread as well as the bounds, since a generator stuck on one value would pass
 * a bounds check alone. The statistical tolerances are wide compared with the normal scatter, and
 * the SeededRandom tests that use them have fixed seeds, so their outcome repeats.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <ostream>
#include <vector>

namespace {

using platform::Random;
using platform::SeededRandom;

struct FloatRange {
  float min;
  float max;
};
void PrintTo(const FloatRange& r, std::ostream* os) { *os << '[' << r.min << ", " << r.max << ']'; }

class RandomFloatRangeTest : public testing::TestWithParam<FloatRange> {};

TEST_P(RandomFloatRangeTest, StaysInsideTheClosedInterval) {
  // Reversed input such as 10 to 8 is put in order here, so the same checks serve both directions.
  const float lo = std::min(GetParam().min, GetParam().max);
  const float hi = std::max(GetParam().min, GetParam().max);
  float seenLo = hi;
  float seenHi = lo;
  for (int i = 0; i < 20000; ++i) {
    const float value = Random::Range(GetParam().min, GetParam().max);
    ASSERT_GE(value, lo);
    ASSERT_LE(value, hi);
    seenLo = std::min(seenLo, value);
    seenHi = std::max(seenHi, value);
  }
  // Spread over the whole interval, not stuck at one end.
  const float width = hi - lo;
  // For 8 to 10, one draw at or below 8.02 and one at or above 9.98 must occur. For 1 to
  // 1.0000001, which are neighbouring floats, both end values must appear.
  EXPECT_LE(seenLo, lo + width * 0.01f);
  EXPECT_GE(seenHi, hi - width * 0.01f);
}

// Reversed ends give a value between them; equal ends give that value.
INSTANTIATE_TEST_SUITE_P(Table, RandomFloatRangeTest,
                         testing::Values(FloatRange{8.0f, 10.0f}, FloatRange{0.0f, 1.0f}, FloatRange{-5.0f, -4.0f},
                                         FloatRange{10.0f, 8.0f}, FloatRange{-1e30f, 1e30f},
                                         FloatRange{1.0f, 1.0000001f}, FloatRange{3.0f, 3.0f}));

TEST(RandomTest, InitStateRepeatsTheSequence) {
  // Mixes the float and int overloads to show that both repeat after a reset. Integers under 1000
  // convert to float exactly.
  auto draw = [] {
    std::vector<float> values;
    for (int i = 0; i < 8; ++i) values.push_back(Random::Range(0.0f, 100.0f));
    for (int i = 0; i < 8; ++i) values.push_back(static_cast<float>(Random::Range(0, 1000)));
    return values;
  };
  Random::InitState(1234);
  const auto first = draw();
  Random::InitState(1234);
  EXPECT_EQ(draw(), first);
  Random::InitState(1235);
  EXPECT_NE(draw(), first);
}

TEST(SeededRandomTest, SameSeedSameSequenceAndCopiesFork) {
  SeededRandom a(42);
  SeededRandom b(42);
  SeededRandom other(43);
  std::vector<int> fromA, fromB, fromOther;
  for (int i = 0; i < 16; ++i) {
    fromA.push_back(a.Next(0, 1 << 30));
    fromB.push_back(b.Next(0, 1 << 30));
    fromOther.push_back(other.Next(0, 1 << 30));
  }
  EXPECT_EQ(fromA, fromB);
  EXPECT_NE(fromA, fromOther);

  // The copy starts from the state that a has reached after 16 draws. Two comparisons in a row
  // show that they advance separately: with shared state, each pair would be successive draws
  // instead of equal ones.
  SeededRandom copy = a;
  EXPECT_EQ(copy.NextFloat(), a.NextFloat());
  EXPECT_EQ(copy.Next(-100, 100), a.Next(-100, 100));
}

TEST(SeededRandomTest, FromTimeGivesDifferentSequences) {
  SeededRandom a = SeededRandom::FromTime();
  // Two generators made back to back may see the same clock reading and still have to differ.
  SeededRandom b = SeededRandom::FromTime();
  EXPECT_NE(a.NextBits(), b.NextBits());
}

struct IntRange {
  int min;
  int maxExclusive;
};
void PrintTo(const IntRange& r, std::ostream* os) { *os << '[' << r.min << ", " << r.maxExclusive << ')'; }

class SeededRandomNextTest : public testing::TestWithParam<IntRange> {};

TEST_P(SeededRandomNextTest, StaysInsideTheHalfOpenInterval) {
  SeededRandom random(7);
  const auto [min, maxExclusive] = GetParam();
  for (int i = 0; i < 5000; ++i) {
    const int value = random.Next(min, maxExclusive);
    // An empty or reversed range returns min: 5 to 5 gives 5, and 7 to 3 gives 7.
    if (maxExclusive <= min) {
      ASSERT_EQ(value, min);
    } else {
      ASSERT_GE(value, min);
      ASSERT_LT(value, maxExclusive);
    }
  }
}

// INT_MIN to INT_MAX spans 2^32 - 1 values, more than an int can count, so the width cannot be
// computed as a plain int difference.
INSTANTIATE_TEST_SUITE_P(Table, SeededRandomNextTest,
                         testing::Values(IntRange{0, 1}, IntRange{-3, 3}, IntRange{5, 5}, IntRange{7, 3},
                                         IntRange{INT_MIN, INT_MAX}, IntRange{INT_MIN, INT_MIN + 2},
                                         IntRange{INT_MAX - 1, INT_MAX}));

TEST(SeededRandomTest, NextIsUniform) {
  SeededRandom random(99);
  std::array<int, 3> counts{};
  for (int i = 0; i < 30000; ++i) ++counts[static_cast<size_t>(random.Next(0, 3))];
  // With 30000 draws the expected count is 10000 and the standard deviation about 82, so 500
  // leaves ample room.
  for (int count : counts) EXPECT_NEAR(count, 10000, 500);

  // A range of 3 * 2^30: taking a 32-bit draw modulo it would put half the
  // results, not a third, in the lowest 2^30 values.
  const int low = INT_MIN;
  // The sum is done in 64 bits because 3 * 2^30 exceeds INT_MAX; the result, 2^30, fits an int
  // again. A plain modulo would put about 15000 draws in the lowest third instead of 10000.
  const int high = static_cast<int>(int64_t{INT_MIN} + 3 * (int64_t{1} << 30));
  int inLowestThird = 0;
  for (int i = 0; i < 30000; ++i) {
    if (random.Next(low, high) < low + (1 << 30)) ++inLowestThird;
  }
  EXPECT_NEAR(inLowestThird, 10000, 500);
}

TEST(SeededRandomTest, NextFloatCoversTheUnitInterval) {
  SeededRandom random(5);
  float seenLo = 1.0f;
  float seenHi = 0.0f;
  double sum = 0.0;
  constexpr int kDraws = 50000;
  for (int i = 0; i < kDraws; ++i) {
    const float value = random.NextFloat();
    ASSERT_GE(value, 0.0f);
    ASSERT_LE(value, 1.0f);
    seenLo = std::min(seenLo, value);
    seenHi = std::max(seenHi, value);
    sum += value;
  }
  EXPECT_LT(seenLo, 0.001f);
  EXPECT_GT(seenHi, 0.999f);
  // The mean of 50000 uniform draws scatters by about 0.0013 around 0.5, well inside 0.01.
  EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
}

}  // namespace
