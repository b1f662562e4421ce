/*
 * Runs the null audio device as a system of the test world and inspects the samples it captures.
 * Frames() drives both the sources and the device, so the output length follows from game time and
 * not from a real clock. Cases cover the number of sample frames mixed, the point in a game frame
 * at which mixing happens, and what is audible after a source is played, stopped, paused or turned
 * down. Listen() reduces a capture to a duration and a loudness so that it can be compared with
 * the recorded clip.
 */
#include "engine/audio/NullAudioDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/audio.h"
#include "support/TestWorld.h"

namespace {

using platform::AudioClip;
using platform::AudioSource;

class AudioFrames : public testing_support::TestWorld {
 protected:
  // A device taking part in the world's frames for the scope of a case.
  struct Attached {
    Attached(engine::World& world, const engine::NullAudioDeviceSettings& settings) : world(world), device(settings) {
      world.AddSystem(device);
    }
    // Runs before the device member is destroyed, so the world is not left holding a dead system.
    ~Attached() { world.RemoveSystem(device); }
    engine::World& world;
    engine::NullAudioDevice device;
  };
};

// At 1000 Hz a 1/60 s frame is worth 16.67 sample frames, and three make 50. Dropping the fraction
// each time would give 48, rounding it up 51. With two channels the capture then holds 100
// samples.
TEST_F(AudioFrames, EachGameFrameMixesAsManySampleFramesAsItLasted) {
  struct Case {
    int32_t frequency;
    double frameDuration;
    int frames;
    int64_t want;
  };
  const Case cases[] = {
      {44100, 1.0 / 60.0, 3, 2205},
      {1000, 1.0 / 60.0, 3, 50},  // 16.7 a frame: the fraction carries over
      {22050, 0.1, 10, 22050},
  };
  for (const Case& c : cases) {
    Attached audio(world, {.frequency = c.frequency, .channels = 2, .capture = true});
    Frames(c.frames, c.frameDuration);
    EXPECT_EQ(audio.device.FramesMixed(), c.want) << c.frequency << " Hz";
    EXPECT_EQ(audio.device.Captured().size(), static_cast<size_t>(2 * c.want)) << c.frequency << " Hz";
  }
}

// Turns its source down in the after-frame hooks, where game code sets the
// pitch of a turning sound.
class AfterFrameVolume final : public platform::Component {
  DUOSCOPE_COMPONENT(AfterFrameVolume, platform::Component)
 public:
  platform::Ref<AudioSource> source;

 protected:
  // Takes effect in the same game frame only if the device mixes after this hook.
  void OnAfterFrame() override { source->SetVolume(0.0f); }
};
DUOSCOPE_DEFINE_COMPONENT(AfterFrameVolume)
void AfterFrameVolume::Reflect(platform::TypeBuilder<AfterFrameVolume>&) {}

// The first game frame, without the hook, proves that the source is audible: 0.1 s at 600 Hz gives
// 60 samples of 0.5. The second must be silent from its first sample; mixing before the hooks
// would still yield 0.5 there.
TEST_F(AudioFrames, AFrameMixesAfterItsAfterFrameHooks) {
  Attached audio(world, {.frequency = 600, .channels = 1, .capture = true});
  AudioClip& clip = AudioClip::Create("hum", 600, 1, 600);
  clip.SetData(std::vector<float>(600, 0.5f));
  platform::SceneObject& speaker = platform::SceneObject::Create("speaker");
  AudioSource& source = speaker.AddComponent<AudioSource>();
  source.SetClip(clip);
  source.SetLoop(true);
  source.Play();
  Frames(1, 0.1);
  ASSERT_EQ(audio.device.Captured().size(), 60u);
  EXPECT_FLOAT_EQ(audio.device.Captured().front(), 0.5f);

  speaker.AddComponent<AfterFrameVolume>().source = source;
  // Drops the loud first frame, so that the capture holds just the frame with the hook.
  audio.device.ClearCaptured();
  Frames(1, 0.1);
  const std::vector<float>& silenced = audio.device.Captured();
  ASSERT_EQ(silenced.size(), 60u);
  EXPECT_TRUE(std::all_of(silenced.begin(), silenced.end(), [](float s) { return s == 0.0f; }));
}

// The seconds from the start to the last sample that is not silence, and the loudness over them.
struct Heard {
  double seconds = 0.0;
  double rms = 0.0;
};
// Expects one channel, as it divides the sample count by the frequency. For {0, 0.5, 0, 0} at 4
// Hz, end is 2, giving 0.5 s and a loudness of sqrt(0.25 / 2), about 0.35. Silence leaves end at
// 0, which the last line checks to avoid dividing by zero.
Heard Listen(const std::vector<float>& samples, int32_t frequency) {
  size_t end = 0;
  double sum = 0.0;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (std::fabs(samples[i]) > 1e-4f) end = i + 1;
    sum += static_cast<double>(samples[i]) * samples[i];
  }
  return {static_cast<double>(end) / frequency, end ? std::sqrt(sum / static_cast<double>(end)) : 0.0};
}

TEST_F(AudioFrames, TheFindSoundIsHeardUnlessStoppedPausedOrSilencedAndAtPitchTwoInHalfTheTime) {
  AudioClip* find = platform::LoadAudioClip("sounds/find.wav");
  ASSERT_NE(find, nullptr);
  // Measured with the same threshold as the output, so silence at the end of the recording does
  // not count on either side.
  const double recorded = Listen(find->Data(), find->Frequency()).seconds;
  struct Case {
    const char* what;
    float pitch;
    std::function<void(AudioSource&)> then;
    double seconds;  // heard for, 0: silence
  };
  const Case cases[] = {
      {"played", 1.0f, [](AudioSource&) {}, recorded},
      {"at pitch 2", 2.0f, [](AudioSource&) {}, recorded / 2},
      {"stopped", 1.0f, [](AudioSource& s) { s.Stop(); }, 0.0},
      {"paused", 1.0f, [](AudioSource& s) { s.Pause(); }, 0.0},
      {"at volume 0", 1.0f, [](AudioSource& s) { s.SetVolume(0.0f); }, 0.0},
  };
  for (const Case& c : cases) {
    // A new device for each case, so its capture starts empty.
    Attached audio(world, {.frequency = 44100, .channels = 1, .capture = true});
    AudioSource& source = platform::SceneObject::Create("speaker").AddComponent<AudioSource>();
    source.SetClip(*find);
    source.SetPitch(c.pitch);
    source.Play();
    // Acts after Play but before any frame has run, so a stopped or paused source must not leave
    // even one audible sample.
    c.then(source);
    Frames(60);
    const Heard heard = Listen(audio.device.Captured(), 44100);
    // The tolerance of 0.002 s is about 88 sample frames at 44100 Hz.
    EXPECT_NEAR(heard.seconds, c.seconds, 0.002) << c.what;
    if (c.seconds > 0) {
      EXPECT_GT(heard.rms, 0.05) << c.what;
    }
    EXPECT_FALSE(source.IsPlaying()) << c.what;  // over by game time too
  }
}

}  // namespace
