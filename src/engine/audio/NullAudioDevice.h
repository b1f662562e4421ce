#pragma once
// The device of headless runs and tests: no sound comes out, but every frame
// mixes as many sample frames as the frame lasted, exactly as a sound card
// would take them, so what would be heard can be read back.

#include <cstdint>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

struct NullAudioDeviceSettings {
  int32_t frequency = 44100;
  int32_t channels = 2;
  /// Keep every mixed sample for Captured() (tests); off, each frame's are dropped.
  bool capture = false;
};

class NullAudioDevice final : public AudioDevice {
 public:
  explicit NullAudioDevice(const NullAudioDeviceSettings& settings = {});

  /// Mixes the current frame's duration; the fraction of a sample frame left
  /// over is carried into the next frame, so no time is lost.
  void Render() override;
  /// Mixes `frames` sample frames now.
  void Pull(int64_t frames);

  /// The samples mixed since the last ClearCaptured(), when capturing.
  const std::vector<float>& Captured() const { return _captured; }
  void ClearCaptured() { _captured.clear(); }
  /// Sample frames mixed so far, captured or not.
  int64_t FramesMixed() const { return _framesMixed; }

 private:
  bool _capture;
  double _owed = 0.0;
  int64_t _framesMixed = 0;
  std::vector<float> _scratch;
  std::vector<float> _captured;
};

}  // namespace engine
