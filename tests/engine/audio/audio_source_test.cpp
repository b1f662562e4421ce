/*
 * Checks how an AudioSource moves between stopped, playing and paused, where its playhead goes,
 * and what it reports to the audio mixer. The fixture installs a recording mixer, so a case can
 * compare the sequence of notifications as well as the source's own state. Time passes only
 * through Frames(count, seconds), which makes playhead positions exact sums of frame durations and
 * pitch. The last case needs no source and tests the sample buffer of a clip.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "platform/audio.h"
#include "support/TestWorld.h"

namespace {

using platform::AudioClip;
using platform::AudioSource;
using State = platform::AudioSource::State;

// Records what sources tell the mixer.
class RecordingMixer final : public engine::AudioMixer {
 public:
  void Started(AudioSource&) override { events.push_back("started"); }
  void Paused(AudioSource&) override { events.push_back("paused"); }
  void Resumed(AudioSource&) override { events.push_back("resumed"); }
  void Stopped(AudioSource&) override { events.push_back("stopped"); }
  // One list shared by whatever sources a case makes, in call order; the source itself is not
  // recorded.
  std::vector<std::string> events;
};

class Audio : public testing_support::TestWorld {
 protected:
  AudioSource& Source() { return platform::SceneObject::Create("speaker").AddComponent<AudioSource>(); }
  // One second at 1000 frames per second.
  AudioClip& Clip() { return AudioClip::Create("hum", 1000, 1, 1000); }

  // Must stay declared before mixerInstalled: members are built in this order and destroyed in
  // reverse, so the mixer exists before it is installed and outlives the installation.
  RecordingMixer mixer;
  engine::ScopedAudioMixer mixerInstalled{mixer};
};

TEST_F(Audio, PlayPauseUnPauseAndStopMoveThePlaybackState) {
  AudioSource& source = Source();
  source.SetClip(Clip());
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  Frames(1, 0.25);
  EXPECT_FLOAT_EQ(source.Time(), 0.25f);

  source.Pause();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.PlaybackState(), State::Paused);
  Frames(1, 0.25);
  EXPECT_FLOAT_EQ(source.Time(), 0.25f);  // held while paused

  source.UnPause();
  EXPECT_TRUE(source.IsPlaying());
  // Stop rewinds the playhead to 0, whereas Pause above left it at 0.25.
  source.Stop();
  EXPECT_EQ(source.PlaybackState(), State::Stopped);
  EXPECT_EQ(source.Time(), 0.0f);
  EXPECT_EQ(mixer.events, (std::vector<std::string>{"started", "paused", "resumed", "stopped"}));
}

// Play and UnPause without a clip neither change the state nor reach the mixer.
TEST_F(Audio, WithoutAClipNothingPlays) {
  AudioSource& source = Source();
  source.Play();
  source.UnPause();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_TRUE(mixer.events.empty());
}

TEST_F(Audio, ThePlayheadFollowsThePitchAndAClipEndsUnlessLooped) {
  struct Case {
    float pitch;
    bool loop;
    float timeAfterHalfSecond;
    bool playingAfterTwoSeconds;
  };
  // The time is pitch times 0.5 s, taken within the 1 s clip. Pitch -0.5 moves back by 0.25 s,
  // which wraps to 0.75 when looped; pitch -1 without a loop starts at the end and reaches 0.5.
  const Case cases[] = {
      {1.0f, false, 0.5f, false},
      {2.0f, true, 0.0f, true},    // 1 s of a 1 s clip: wrapped to the start
      {-1.0f, false, 0.5f, false},  // backwards from the end
      {-0.5f, true, 0.75f, true},
      {0.0f, false, 0.0f, true},  // pitch 0 holds the playhead
  };
  for (const Case& c : cases) {
    AudioSource& source = Source();
    source.SetClip(Clip());
    source.SetPitch(c.pitch);
    source.SetLoop(c.loop);
    source.Play();
    Frames(2, 0.25);
    EXPECT_NEAR(source.Time(), c.timeAfterHalfSecond, 1e-5f) << "pitch " << c.pitch;
    // Six more frames of 0.25 s make 2 s in total, enough for an unlooped clip at pitch 1 or -1 to
    // end.
    Frames(6, 0.25);
    EXPECT_EQ(source.IsPlaying(), c.playingAfterTwoSeconds) << "pitch " << c.pitch;
  }
}

TEST_F(Audio, ChangingTheClipOrDisablingTheSourceStopsIt) {
  AudioSource& source = Source();
  source.SetClip(Clip());
  source.Play();
  // Setting a clip during play stops the source and reports it once. The Play that follows starts
  // it afresh, hence the second "started" below.
  source.SetClip(Clip());
  EXPECT_FALSE(source.IsPlaying());

  source.Play();
  source.SetEnabled(false);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(mixer.events, (std::vector<std::string>{"started", "stopped", "started", "stopped"}));
}

// Volume is held to 0 through 1, while a negative pitch means backward play and so must not be
// clamped.
TEST_F(Audio, VolumeIsClampedAndNegativePitchIsKept) {
  AudioSource& source = Source();
  source.SetVolume(1.5f);
  EXPECT_EQ(source.Volume(), 1.0f);
  source.SetVolume(-1.0f);
  EXPECT_EQ(source.Volume(), 0.0f);
  source.SetPitch(-1.5f);
  EXPECT_EQ(source.Pitch(), -1.5f);
}

TEST_F(Audio, ASourceCopiesWithItsSettings) {
  AudioClip& clip = Clip();
  AudioSource& source = Source();
  source.SetClip(clip);
  source.SetPitch(-0.5f);
  source.SetVolume(0.25f);
  source.SetLoop(true);
  source.Play();
  AudioSource& copy = *platform::Instantiate(source.GetSceneObject()).GetComponent<AudioSource>();
  EXPECT_EQ(copy.Clip().Get(), &clip);
  EXPECT_EQ(copy.Pitch(), -0.5f);
  EXPECT_EQ(copy.Volume(), 0.25f);
  EXPECT_TRUE(copy.Loop());
  // The original is playing when it is copied: settings carry over, the playback state does not.
  EXPECT_FALSE(copy.IsPlaying());
}

TEST(AudioClips, SamplesMustFillTheClip) {
  engine::World world;
  // Four frames of two channels need 4 * 2 = 8 samples, and at 8 frames per second last 4 / 8 =
  // 0.5 s. SetData refuses a buffer of any other size tried here, such as the two samples below.
  AudioClip& clip = AudioClip::Create("beep", 4, 2, 8);
  EXPECT_FLOAT_EQ(clip.Length(), 0.5f);
  EXPECT_EQ(clip.Data().size(), 8u);
  EXPECT_THROW(clip.SetData({0.0f, 1.0f}), std::invalid_argument);
  clip.SetData({0, 1, 0, -1, 0, 1, 0, -1});
  EXPECT_EQ(clip.Data()[3], -1.0f);
}

}  // namespace
