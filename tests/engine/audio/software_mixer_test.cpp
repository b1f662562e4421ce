/*
 * Drives the software mixer through real audio sources and compares the mixed samples with values
 * worked out by hand. A test makes a clip with known samples, puts it on a source, plays it and
 * pulls frames with Mix, which moves the playhead on. Sources reach the mixer through the
 * installed current mixer, so that has to be in place before Play. Successive Mix calls in one
 * test therefore continue from where the last one ended.
 */
#include "engine/audio/SoftwareMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/audio.h"
#include "support/TestWorld.h"

namespace {

using platform::AudioClip;
using platform::AudioSource;

// A mixer installed for the sources, and clips whose samples show where the
// playhead was: the ramp's frame i holds i / 10.
class Mixing : public testing_support::TestWorld {
 protected:
  static AudioClip& Ramp(int32_t frames, int32_t frequency = kRate) {
    AudioClip& clip = AudioClip::Create("ramp", frames, 1, frequency);
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i) samples[static_cast<size_t>(i)] = static_cast<float>(i) / 10.0f;
    clip.SetData(samples);
    return clip;
  }
  static AudioClip& Constant(float value, int32_t channels = 1, int32_t frames = 8) {
    AudioClip& clip = AudioClip::Create("constant", frames, channels, kRate);
    clip.SetData(std::vector<float>(static_cast<size_t>(frames * channels), value));
    return clip;
  }
  static AudioSource& Source(AudioClip& clip) {
    AudioSource& source = platform::SceneObject::Create("speaker").AddComponent<AudioSource>();
    source.SetClip(clip);
    return source;
  }
  // The buffer starts at 99, far outside the sample range, so a mixer that adds to old contents or
  // leaves silent frames unwritten gives wrong samples.
  std::vector<float> Mix(int frames, engine::SoftwareMixer& into) {
    std::vector<float> out(static_cast<size_t>(frames * into.Channels()), 99.0f);
    into.Mix(out);
    return out;
  }
  std::vector<float> Mix(int frames) { return Mix(frames, mixer); }

  // Clips use this rate unless a case says otherwise, so pitch 1 moves exactly one clip frame per
  // output frame.
  static constexpr int32_t kRate = 1000;
  // Declared before the scope that installs it: members are destroyed in reverse, so the mixer is
  // uninstalled while it still exists.
  engine::SoftwareMixer mixer{kRate, 1};
  engine::ScopedAudioMixer installed{mixer};
};

void ExpectSamples(const std::vector<float>& got, const std::vector<float>& want, const std::string& what) {
  // A size mismatch returns from this helper before the loop could index past the shorter vector.
  // The calling test carries on.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << what << ", sample " << i;
}

TEST_F(Mixing, PitchIsTheResamplingSpeedWithVolumeLoopAndTheClipEnd) {
  struct Case {
    const char* what;
    float pitch;
    bool loop;
    float volume;
    int32_t clipFrequency;
    std::vector<float> want;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A four-frame ramp 0, .1, .2, .3, mixed for six frames.
  const Case cases[] = {
      {"as recorded, then silent at the end", 1.0f, false, 1.0f, kRate, {0, .1f, .2f, .3f, 0, 0}},
      {"half speed interpolates", 0.5f, false, 1.0f, kRate, {0, .05f, .1f, .15f, .2f, .25f}},
      {"a clip at half the output rate", 1.0f, false, 1.0f, kRate / 2, {0, .05f, .1f, .15f, .2f, .25f}},
      {"double speed skips and ends sooner", 2.0f, false, 1.0f, kRate, {0, .2f, 0, 0, 0, 0}},
      {"looped starts over", 1.0f, true, 1.0f, kRate, {0, .1f, .2f, .3f, 0, .1f}},
      // 0, 1.5, 3, 4.5 -> 0.5, 2, 3.5: between the last frame and the first.
      {"looped between frames", 1.5f, true, 1.0f, kRate, {0, .15f, .3f, .05f, .2f, .15f}},
      {"backwards from the end", -1.0f, false, 1.0f, kRate, {.3f, .2f, .1f, 0, 0, 0}},
      {"half volume", 1.0f, false, 0.5f, kRate, {0, .05f, .1f, .15f, 0, 0}},
      {"a pitch that is not a number holds", nan, false, 1.0f, kRate, {0, 0, 0, 0, 0, 0}},
  };
  // The playhead moves pitch * clip rate / output rate frames per output frame. The clip at 500 Hz
  // moves 1 * 500 / 1000 = 0.5, so it gives the same samples as half speed. Backwards play begins
  // on frame 3 and falls silent after passing frame 0.
  for (const Case& c : cases) {
    AudioSource& source = Source(Ramp(4, c.clipFrequency));
    source.SetPitch(c.pitch);
    source.SetLoop(c.loop);
    source.SetVolume(c.volume);
    source.Play();
    ExpectSamples(Mix(6), c.want, c.what);
    // The cases share one mixer, so a source left playing, the looped one above all, would add to
    // the next case's samples.
    source.Stop();
  }
}

TEST_F(Mixing, ChannelsAreSpreadOrAveragedToTheOutput) {
  struct Case {
    const char* what;
    int32_t clipChannels;
    std::vector<float> clipFrame;
    int32_t outputChannels;
    std::vector<float> want;
  };
  const Case cases[] = {
      {"mono to both sides", 1, {.4f}, 2, {.4f, .4f}},
      {"stereo keeps its sides", 2, {.2f, -.6f}, 2, {.2f, -.6f}},
      {"stereo to mono averages", 2, {.2f, -.6f}, 1, {-.2f}},
  };
  for (const Case& c : cases) {
    // Each case needs its own channel count, so a second mixer takes the fixture's place until the
    // end of the loop body.
    engine::SoftwareMixer output(kRate, c.outputChannels);
    engine::ScopedAudioMixer use(output);
    AudioClip& clip = AudioClip::Create("frame", 2, c.clipChannels, kRate);
    // The frame is stored twice, so the one mixed frame is not also the clip's last and a
    // neighbouring frame would read the same.
    std::vector<float> samples = c.clipFrame;
    samples.insert(samples.end(), c.clipFrame.begin(), c.clipFrame.end());
    clip.SetData(samples);
    AudioSource& source = Source(clip);
    source.Play();
    ExpectSamples(Mix(1, output), c.want, c.what);
    // The source lives on in the scene after this mixer goes out of scope, so it is stopped while
    // the mixer still exists.
    source.Stop();
  }
}

TEST_F(Mixing, SourcesAddUpAndTheSumIsClamped) {
  AudioSource& quiet = Source(Constant(0.25f));
  AudioSource& louder = Source(Constant(0.5f));
  quiet.Play();
  louder.Play();
  ExpectSamples(Mix(1), {0.75f}, "two sources");
  // The sum is now 0.25 + 0.5 + 0.5 = 1.25, which is cut to 1. The clips hold eight frames, so
  // none of them ends within the three frames mixed here.
  Source(Constant(0.5f)).Play();
  ExpectSamples(Mix(1), {1.0f}, "three, clamped");
  for (AudioSource* source : {&quiet, &louder}) source->SetVolume(0.0f);
  ExpectSamples(Mix(1), {0.5f}, "two at volume 0");
}

TEST_F(Mixing, PitchAndVolumeSetWhilePlayingAreHeardFromTheNextMix) {
  // What a rotation sound does each frame: its pitch follows the turning speed.
  AudioSource& source = Source(Ramp(10));
  // The first mix reads frames 0 and 1 and leaves the playhead on 2. Pitch 2 reads 2 and 4 and
  // leaves it on 6. Pitch -1 then reads 6 and 5, halved by the volume: .3 and .25.
  source.Play();
  ExpectSamples(Mix(2), {0, .1f}, "at pitch 1");
  source.SetPitch(2.0f);
  ExpectSamples(Mix(2), {.2f, .4f}, "at pitch 2");
  source.SetVolume(0.5f);
  source.SetPitch(-1.0f);
  ExpectSamples(Mix(2), {.3f, .25f}, "backwards at half volume");
}

TEST_F(Mixing, PauseHoldsThePlaceAndStopSilencesUntilPlayStartsOver) {
  AudioSource& source = Source(Ramp(10));
  source.Play();
  ExpectSamples(Mix(2), {0, .1f}, "playing");
  source.Pause();
  // A paused mix must not move the playhead: it stays on frame 2, which is where the resumed mix
  // starts.
  ExpectSamples(Mix(2), {0, 0}, "paused");
  source.UnPause();
  ExpectSamples(Mix(2), {.2f, .3f}, "resumed where it paused");
  source.Stop();
  ExpectSamples(Mix(2), {0, 0}, "stopped");
  // A stopped source must give up its voice, not just go quiet, or voices would pile up over a
  // game.
  EXPECT_EQ(mixer.VoiceCount(), 0u);
  source.Play();
  ExpectSamples(Mix(2), {0, .1f}, "played again from the start");
}

}  // namespace
