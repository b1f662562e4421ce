#pragma once
// The sound backend behind audio sources.
//
// Sources tell the installed mixer when their playback state changes; the
// mixer reads the clip, pitch, volume, loop flag and playhead from the source.
// With no audio device made, the installed mixer plays nothing; a device
// (SdlAudioDevice, NullAudioDevice) installs its SoftwareMixer.
//
// Lifetimes: the mixer is not owned by the engine; install it with
// ScopedAudioMixer (or restore the previous one) before it is destroyed.

namespace platform {
class AudioSource;
}

namespace engine {

class AudioMixer {
 public:
  virtual ~AudioMixer() = default;
  /// The source started playing from its playhead.
  virtual void Started(platform::AudioSource& source) = 0;
  /// The source was paused; its playhead holds.
  virtual void Paused(platform::AudioSource& source) = 0;
  /// The source goes on from its playhead after a pause.
  virtual void Resumed(platform::AudioSource& source) = 0;
  /// The source stopped (by request, at its clip's end, or on disable or destruction).
  virtual void Stopped(platform::AudioSource& source) = 0;
};

/// Plays nothing.
class NullAudioMixer final : public AudioMixer {
 public:
  void Started(platform::AudioSource&) override {}
  void Paused(platform::AudioSource&) override {}
  void Resumed(platform::AudioSource&) override {}
  void Stopped(platform::AudioSource&) override {}
};

/// The installed mixer (a NullAudioMixer until another is installed).
AudioMixer& CurrentAudioMixer();
/// Installs `mixer` (null: the silent one) and returns the one it replaces.
AudioMixer* SetAudioMixer(AudioMixer* mixer);

class ScopedAudioMixer {
 public:
  explicit ScopedAudioMixer(AudioMixer& mixer) : _previous(SetAudioMixer(&mixer)) {}
  ~ScopedAudioMixer() { SetAudioMixer(_previous); }
  ScopedAudioMixer(const ScopedAudioMixer&) = delete;
  ScopedAudioMixer& operator=(const ScopedAudioMixer&) = delete;

 private:
  AudioMixer* _previous;
};

/// Advances the playhead of every playing source that is active and enabled.
void AdvanceAudioSources(float seconds);

}  // namespace engine
