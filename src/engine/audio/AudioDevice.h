#pragma once
// Where mixed sound goes: a device owns a SoftwareMixer, installs it as the
// sources' mixer for its lifetime, and each frame has it mix the frame's
// samples (after the after-frame hooks, so this frame's pitch and volume
// count).
//
// Lifetimes: add a device to the world after making it and keep it alive
// until the world is gone or it is removed; it uninstalls its mixer when
// destroyed. One device at a time.

#include <cstdint>

#include "engine/audio/SoftwareMixer.h"
#include "engine/core/World.h"

namespace engine {

class AudioDevice : public WorldSystem {
 public:
  /// Output frames per second.
  int32_t Frequency() const { return _mixer.Frequency(); }
  /// Interleaved samples per output frame.
  int32_t Channels() const { return _mixer.Channels(); }
  const SoftwareMixer& Mixer() const { return _mixer; }

 protected:
  AudioDevice(int32_t frequency, int32_t channels) : _mixer(frequency, channels) {}
  SoftwareMixer& OwnMixer() { return _mixer; }

 private:
  SoftwareMixer _mixer;
  ScopedAudioMixer _installed{_mixer};
};

}  // namespace engine
