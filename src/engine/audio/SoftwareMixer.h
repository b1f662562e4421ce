#pragma once
// The mixer that turns audio sources into sample frames.
//
// Each source that starts gets a voice: the clip it started with and a
// playhead of its own, set from the source's playhead when it starts and
// held through a pause. Mix() reads each voice's source for its pitch, volume and loop
// flag at that moment, so a pitch set this frame is heard in this frame's
// samples. Pitch is the resampling speed (linear interpolation between the
// clip's frames); a clip that is not looped falls silent at its end (the
// source stops itself there on game time, which tells the mixer). Mono clips
// go to every output channel; stereo clips into a mono output are averaged.
// The sum is clamped to [-1, 1].
//
// Deterministic: the samples depend only on the calls made, never on a clock.
//
// Threading: main thread only, like the sources it reads. A device thread
// never calls it: devices mix on the main thread and hand the samples over.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "platform/audio.h"

namespace engine {

class SoftwareMixer final : public AudioMixer {
 public:
  /// Output of `frequency` frames per second with `channels` interleaved samples each.
  SoftwareMixer(int32_t frequency, int32_t channels);

  void Started(platform::AudioSource& source) override;
  void Paused(platform::AudioSource& source) override;
  void Resumed(platform::AudioSource& source) override;
  void Stopped(platform::AudioSource& source) override;

  /// Overwrites `out` (a whole number of frames) with the next frames of
  /// every playing voice, summed and clamped; silence when none plays.
  void Mix(std::span<float> out);

  int32_t Frequency() const { return _frequency; }
  int32_t Channels() const { return _channels; }
  /// Voices held: sources playing or paused (a finished one until its source stops).
  size_t VoiceCount() const { return _voices.size(); }

 private:
  struct Voice {
    platform::Ref<platform::AudioSource> source;
    platform::Ref<platform::AudioClip> clip;
    // In clip frames; fractional between two of them.
    double position = 0.0;
    bool paused = false;
    bool finished = false;
  };
  Voice* Find(const platform::AudioSource& source);
  void Place(Voice& voice, const platform::AudioSource& source);
  void MixVoice(Voice& voice, const platform::AudioSource& source, std::span<float> out);

  int32_t _frequency;
  int32_t _channels;
  std::vector<Voice> _voices;
};

}  // namespace engine
