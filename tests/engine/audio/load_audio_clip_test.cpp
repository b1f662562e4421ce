/*
 * Checks loading clips by content path: a repeated load returns the same object, and a failed load
 * returns null with a single log line. The world's frames matter here because a destroyed clip is
 * looked at only after a frame has run. The log used for the failures comes from the TestWorld
 * fixture.
 */
#include <gtest/gtest.h>

#include "platform/audio.h"
#include "support/TestWorld.h"

namespace {

using LoadAudioClip = testing_support::TestWorld;

TEST_F(LoadAudioClip, LoadsAContentSoundOnceAndAgainWhenItWasDestroyed) {
  platform::AudioClip* clip = platform::LoadAudioClip("sounds/hint.wav");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Name(), "sounds/hint.wav");
  EXPECT_EQ(clip->Channels(), 1);
  EXPECT_EQ(clip->Frequency(), 22050);
  EXPECT_EQ(platform::LoadAudioClip("sounds/hint.wav"), clip);

  // Watches the clip through its destruction; the raw pointer must not be used after that. The new
  // clip is not compared with the old address, since memory may be reused.
  const platform::Ref<platform::AudioClip> first(clip);
  platform::Destroy(clip);
  Frames(1);
  ASSERT_FALSE(first);
  const platform::Ref<platform::AudioClip> again(platform::LoadAudioClip("sounds/hint.wav"));
  ASSERT_TRUE(again);
  // Frames and samples are equal in number only because this sound has one channel.
  EXPECT_EQ(again->Frames(), static_cast<int32_t>(again->Data().size()));
}

TEST_F(LoadAudioClip, AFileThatCannotBeReadIsNullAndOneLogLineNamingIt) {
  struct Case {
    const char* path;
    const char* fault;
  };
  const Case cases[] = {
      {"sounds/none.wav", "does not exist"},
      {"../CMakeLists.txt", "leads out of the content folder"},
      {"levels/robot.level.json", "not a WAV file"},
  };
  for (const Case& c : cases) {
    // Starts each path with an empty log, so the counts below belong to that path alone. The
    // second load must again give null but add no line.
    log.Clear();
    EXPECT_EQ(platform::LoadAudioClip(c.path), nullptr) << c.path;
    ASSERT_EQ(log.Lines().size(), 1u) << c.path;
    EXPECT_NE(log.Lines()[0].find(c.path), std::string::npos) << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find(c.fault), std::string::npos) << log.Lines()[0];
    EXPECT_EQ(platform::LoadAudioClip(c.path), nullptr) << c.path;
    EXPECT_EQ(log.Lines().size(), 1u) << "told again: " << c.path;
  }
}

}  // namespace
