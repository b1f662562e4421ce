// The sounds in content/sounds/, as scripts/make-sounds.sh makes them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/audio/WavReader.h"
#include "engine/gl/ContentDirectory.h"
#include "platform/image.h"

namespace {

// A file the decoder refuses throws WavError, which fails the calling test.
engine::WavSound Read(const std::string& name) {
  return engine::DecodeWav(platform::ReadFileBytes(engine::ContentDirectory() + "/sounds/" + name));
}

TEST(SoundContent, EachSoundIsSmallMonoAndAudibleWithoutClipping) {
  struct Case {
    const char* name;
    float minSeconds;
    float maxSeconds;
  };
  const Case cases[] = {
      {"find.wav", 0.2f, 1.0f}, {"wrong.wav", 0.2f, 1.0f},  {"hint.wav", 0.3f, 1.5f},
      {"finish.wav", 1.0f, 3.0f}, {"music.wav", 3.0f, 20.0f},
  };
  uintmax_t bytes = 0;
  for (const Case& c : cases) {
    const engine::WavSound sound = Read(c.name);
    EXPECT_EQ(sound.channels, 1) << c.name;
    EXPECT_TRUE(sound.frequency == 22050 || sound.frequency == 44100) << c.name;
    const float seconds = static_cast<float>(sound.frames) / static_cast<float>(sound.frequency);
    EXPECT_GE(seconds, c.minSeconds) << c.name;
    EXPECT_LE(seconds, c.maxSeconds) << c.name;
    float peak = 0.0f;
    // Decoded samples stay within -1 to 1, and a full-scale 16-bit sample reads as about 0.99997.
    // A peak under 0.99 therefore shows headroom, and one over 0.1 rules out a nearly silent file.
    for (float s : sound.samples) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.1f) << c.name;
    EXPECT_LT(peak, 0.99f) << c.name;
    // Adds up the sizes on disk, for one limit over the five files together.
    bytes += std::filesystem::file_size(engine::ContentDirectory() + "/sounds/" + c.name);
  }
  EXPECT_LT(bytes, 1'000'000u);
}

TEST(SoundContent, TheMusicLoopJoinsWithoutAJump) {
  // Across the join the wave steps no further than it does just before and after it.
  const std::vector<float> x = Read("music.wav").samples;
  // Keeps the two 32-sample windows apart, and keeps size() - 32 from wrapping below zero.
  ASSERT_GT(x.size(), 64u);
  float largestStep = 0.0f;
  // Takes the 31 steps inside the last 32 samples, then the first 32 steps of the file. The step
  // from back to front, which a looping player makes, is left out so that it can be measured
  // against them.
  for (size_t i = x.size() - 32; i + 1 < x.size(); ++i) largestStep = std::max(largestStep, std::fabs(x[i + 1] - x[i]));
  for (size_t i = 0; i < 32; ++i) largestStep = std::max(largestStep, std::fabs(x[i + 1] - x[i]));
  EXPECT_LE(std::fabs(x.front() - x.back()), largestStep);
}

}  // namespace
