/*
 * Checks how measured frame durations become whole physics steps of 0.02 seconds. Time that does
 * not fill a step is returned as a carry, which the caller passes to the next AdvanceClock call;
 * no state is kept elsewhere.
 */
#include <gtest/gtest.h>

#include <limits>
#include <numeric>
#include <vector>

#include "engine/core/Clock.h"

namespace {

using engine::AdvanceClock;
using engine::ClockSettings;

// Physics steps per frame for a run of frames at one measured duration.
std::vector<int> StepsOver(double frameDuration, int frames) {
  std::vector<int> steps;
  double carry = 0;
  for (int i = 0; i < frames; ++i) {
    // At 30 fps a frame brings .0333: one step, carry .0133; then .0467 gives two, carry .0067;
    // then .04 gives two, carry 0. Hence 1, 2, 2.
    const auto step = AdvanceClock(carry, frameDuration, ClockSettings{});
    steps.push_back(step.physicsSteps);
    carry = step.carry;
  }
  return steps;
}

struct RateCase {
  double fps;
  std::vector<int> firstSteps;
  int stepsPerSecond;
};

class ClockRates : public ::testing::TestWithParam<RateCase> {};

TEST_P(ClockRates, StepsFollowTheFixedStepAndAddUpToFiftyPerSecond) {
  const RateCase& c = GetParam();
  // As many frames as the rate, so the run lasts one second and must give 50 steps in total.
  const int frames = static_cast<int>(c.fps);
  const std::vector<int> steps = StepsOver(1.0 / c.fps, frames);
  for (size_t i = 0; i < c.firstSteps.size(); ++i) EXPECT_EQ(steps[i], c.firstSteps[i]) << "frame " << i;
  EXPECT_EQ(std::accumulate(steps.begin(), steps.end(), 0), c.stepsPerSecond);
}

INSTANTIATE_TEST_SUITE_P(Rates, ClockRates,
                         ::testing::Values(RateCase{30, {1, 2, 2, 1, 2, 2}, 50},  //
                                           RateCase{60, {0, 1, 1, 1, 1, 1, 0, 1}, 50},
                                           RateCase{144, {0, 0, 1, 0, 0, 1, 0, 0, 1}, 50}));

TEST(Clock, AHitchIsCutToTheLongestFrame) {
  const auto hitch = AdvanceClock(0, 5.0, ClockSettings{});
  EXPECT_DOUBLE_EQ(hitch.frameDuration, 1.0 / 3.0);
  // A third of a second holds 16 steps of 0.02 and carries .0133. The next frame adds .0167,
  // enough for one step.
  EXPECT_EQ(hitch.physicsSteps, 16);
  // The next ordinary frame runs ordinary steps: no spiral.
  const auto after = AdvanceClock(hitch.carry, 1.0 / 60.0, ClockSettings{});
  EXPECT_LE(after.physicsSteps, 1);
}

TEST(Clock, BadDurationsRunNoTime) {
  for (double bad : {-1.0, std::numeric_limits<double>::quiet_NaN(), 0.0}) {
    const auto step = AdvanceClock(0.01, bad, ClockSettings{});
    EXPECT_EQ(step.frameDuration, 0.0);
    EXPECT_EQ(step.physicsSteps, 0);
    // The carry survives a bad duration, so time already owed to physics is not lost.
    EXPECT_DOUBLE_EQ(step.carry, 0.01);
  }
}

}  // namespace
