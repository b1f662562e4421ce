#pragma once
// Audio: clips (sample data) and the sources that play them.
//
// A source keeps its own playback state and playhead; the engine's mixer
// turns that into sound, through the sound device in a window and into
// samples that nobody hears in headless runs. A source behaves the same with
// or without a sound device: its playhead advances each frame at its pitch
// and a clip that is not looped stops at its end (at its start when the
// pitch is negative).
//
// Threading: main thread only, like everything in platform/.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/reflection.h"

namespace platform {

/// Sound data: interleaved samples in [-1, 1] at a sampling frequency.
class AudioClip final : public Asset {
 public:
  AudioClip() { SetName("AudioClip"); }
  /// Creates a clip of `frames` silent sample frames, owned by the engine.
  static AudioClip& Create(std::string name, int32_t frames, int32_t channels = 1, int32_t frequency = 44100);

  /// Sample frames (one sample per channel each).
  int32_t Frames() const { return _frames; }
  /// Samples per frame.
  int32_t Channels() const { return _channels; }
  /// Sample frames per second.
  int32_t Frequency() const { return _frequency; }
  /// Seconds at pitch 1.
  float Length() const { return _frequency > 0 ? static_cast<float>(_frames) / static_cast<float>(_frequency) : 0.0f; }
  /// Frames() * Channels() interleaved samples.
  const std::vector<float>& Data() const { return _data; }
  /// Replaces the samples; throws std::invalid_argument unless the count is Frames() * Channels().
  void SetData(std::vector<float> samples);

  std::string_view TypeName() const override { return "AudioClip"; }

 private:
  int32_t _frames = 0;
  int32_t _channels = 1;
  int32_t _frequency = 44100;
  std::vector<float> _data;
};

/// The clip of a WAV file under the content folder ("sounds/find.wav"), loaded
/// on the first call for the path and the same clip after; null, with one log
/// line naming the file and its fault, when it cannot be read.
AudioClip* LoadAudioClip(std::string_view contentPath);

/// A component that plays a clip.
class AudioSource final : public Component {
  DUOSCOPE_COMPONENT(AudioSource, Component)
 public:
  enum class State : int32_t { Stopped = 0, Playing = 1, Paused = 2 };
  DUOSCOPE_ENUM_NAMES(State, Stopped, Playing, Paused)

  AudioSource() = default;

  /// The clip that Play plays (absent: nothing plays).
  Ref<AudioClip> Clip() const { return _clip; }
  /// Replaces the clip; a source that was playing or paused stops.
  void SetClip(Ref<AudioClip> clip);
  /// Playback speed and direction: 1 is normal, negative plays backwards.
  float Pitch() const { return _pitch; }
  void SetPitch(float pitch) { _pitch = pitch; }
  /// Loudness, clamped to [0, 1].
  float Volume() const { return _volume; }
  void SetVolume(float volume);
  /// Whether the clip starts over when it reaches its end.
  bool Loop() const { return _loop; }
  void SetLoop(bool loop) { _loop = loop; }

  /// Plays the clip from its start (from its end with a negative pitch).
  /// Without a clip nothing plays.
  void Play();
  /// Holds the playhead; UnPause goes on from there.
  void Pause();
  void UnPause();
  /// Stops and rewinds.
  void Stop();
  /// True while playing (not paused, not stopped).
  bool IsPlaying() const { return _state == State::Playing; }
  /// Stopped, playing or paused.
  State PlaybackState() const { return _state; }
  /// The playhead, in seconds into the clip.
  float Time() const { return _time; }

  /// Moves the playhead by `seconds` of game time at the pitch; the engine
  /// calls it once per frame for each playing source.
  void Advance(float seconds);

 protected:
  void OnCreate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Rewind();

  Ref<AudioClip> _clip;
  float _pitch = 1.0f;
  float _volume = 1.0f;
  bool _loop = false;
  State _state = State::Stopped;
  float _time = 0.0f;
};

}  // namespace platform
