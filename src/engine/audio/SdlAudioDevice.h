#pragma once
// Sound through SDL2's audio device.
//
// Threads: SDL calls the device callback on a thread of its own, which must
// not touch engine objects. So the main thread mixes, in Render(), enough
// frames to keep a short queue filled (the device's buffer plus a cushion
// for one slow frame) and writes them into a SampleRing; the callback only
// copies samples out of the ring, and plays silence when it runs dry.
//
// Lifetimes: opening starts SDL's audio subsystem and destruction closes the
// device (after which no callback runs) and quits the subsystem.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/SampleRing.h"

namespace engine {

/// SDL has no sound output to give (no driver, no device, or it would not open).
class AudioDeviceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SdlAudioDeviceSettings {
  /// Asked for; the device may choose another rate, which the mixer then uses.
  int32_t frequency = 48000;
  int32_t channels = 2;
  /// Sample frames per callback.
  int32_t bufferFrames = 512;
  /// Seconds mixed ahead beyond the device's buffer, so that one slow frame does not starve it.
  double cushion = 0.05;
};

class SdlAudioDevice final : public AudioDevice {
 public:
  /// Opens the default output and starts it. Throws AudioDeviceError with SDL's reason.
  static std::unique_ptr<SdlAudioDevice> Open(const SdlAudioDeviceSettings& settings = {});
  /// Open(), or when there is no sound device, one log line and a NullAudioDevice.
  static std::unique_ptr<AudioDevice> OpenOrSilent(const SdlAudioDeviceSettings& settings = {});
  ~SdlAudioDevice() override;

  /// Tops the queue up to its target with freshly mixed frames.
  void Render() override;
  /// Sample frames the queue is kept at.
  int64_t TargetFrames() const { return _targetFrames; }
  /// Sample frames waiting for the device.
  int64_t QueuedFrames() const;

 private:
  // What the callback reads. Made before the device opens, as SDL takes the
  // callback's argument then; the ring follows once the device's rate is known.
  struct Feed {
    std::unique_ptr<SampleRing> ring;
  };
  SdlAudioDevice(uint32_t device, int32_t frequency, int32_t channels, int64_t targetFrames,
                 std::unique_ptr<Feed> feed);
  static void Callback(void* feed, uint8_t* stream, int length);

  uint32_t _device;
  int64_t _targetFrames;
  std::unique_ptr<Feed> _feed;
  std::vector<float> _scratch;
};

}  // namespace engine
