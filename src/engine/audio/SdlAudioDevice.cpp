/*
 * Keeps SDL's output fed from a ring of samples mixed ahead. Open starts the audio subsystem,
 * opens the device paused, sizes the ring from the format the device granted and only then lets
 * the callback run. From there Render writes on the main thread and Callback reads on SDL's, with
 * the ring as their only shared data. Failures after the subsystem has started quit it again
 * before throwing, and OpenOrSilent turns an AudioDeviceError into a NullAudioDevice.
 */
#include "engine/audio/SdlAudioDevice.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/audio/NullAudioDevice.h"
#include "engine/window/SdlLibrary.h"
#include "platform/log.h"

namespace engine {

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(const SdlAudioDeviceSettings& settings) {
  const SdlFunctions* loaded = nullptr;
  try {
    loaded = &Sdl();
  } catch (const std::runtime_error& error) {
    // Rethrown as AudioDeviceError because that is the only type OpenOrSilent catches.
    throw AudioDeviceError(std::string("SDL audio: ") + error.what());
  }
  const SdlFunctions& sdl = *loaded;
  if (sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    throw AudioDeviceError(std::string("SDL audio: ") + sdl.SDL_GetError());
  }
  // Asking a driver that lists no output to open one only makes it print its own complaints.
  if (sdl.SDL_GetNumAudioDevices(0) == 0) {
    const std::string driver = sdl.SDL_GetCurrentAudioDriver() ? sdl.SDL_GetCurrentAudioDriver() : "none";
    sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    throw AudioDeviceError("SDL audio driver " + driver + " lists no output device");
  }
  // On the heap, so the address handed to SDL stays the same when ownership moves into the device
  // object.
  auto feed = std::make_unique<Feed>();
  SDL_AudioSpec want{};
  want.freq = settings.frequency;
  want.format = AUDIO_F32SYS;
  // Clamped before the cast, which would otherwise wrap values too large for the narrow SDL field.
  want.channels = static_cast<Uint8>(std::clamp(settings.channels, 1, 2));
  want.samples = static_cast<Uint16>(std::clamp(settings.bufferFrames, 64, 8192));
  want.callback = [](void* user, Uint8* stream, int length) { Callback(user, stream, length); };
  want.userdata = feed.get();
  SDL_AudioSpec have{};
  // Samples stay 32-bit float in our channel count (SDL converts); the rate is the device's.
  const SDL_AudioDeviceID device = sdl.SDL_OpenAudioDevice(
      nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device == 0) {
    // Copied before quitting the subsystem, which could change SDL's error text.
    const std::string reason = sdl.SDL_GetError();
    sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    throw AudioDeviceError("SDL audio: " + reason);
  }
  // For a 512-frame buffer at 48000 Hz and a 0.05 s cushion this is 512 + 2400 = 2912 frames, so a
  // stereo ring holds 5824 samples.
  const int64_t target = have.samples + static_cast<int64_t>(std::ceil(have.freq * settings.cushion));
  feed->ring = std::make_unique<SampleRing>(static_cast<size_t>(target) * have.channels);
  std::unique_ptr<SdlAudioDevice> self(new SdlAudioDevice(device, have.freq, have.channels, target, std::move(feed)));
  // Opened paused: start once the ring exists.
  sdl.SDL_PauseAudioDevice(device, 0);
  return self;
}

std::unique_ptr<AudioDevice> SdlAudioDevice::OpenOrSilent(const SdlAudioDeviceSettings& settings) {
  try {
    return Open(settings);
  } catch (const AudioDeviceError& error) {
    platform::Log::Info(std::string("No sound: ") + error.what() + "; playing silently");
    return std::make_unique<NullAudioDevice>(NullAudioDeviceSettings{.frequency = settings.frequency});
  }
}

SdlAudioDevice::SdlAudioDevice(uint32_t device, int32_t frequency, int32_t channels, int64_t targetFrames,
                               std::unique_ptr<Feed> feed)
    : AudioDevice(frequency, channels), _device(device), _targetFrames(targetFrames), _feed(std::move(feed)) {
  // Render never mixes more than the target at once, so its resize does not allocate.
  _scratch.reserve(static_cast<size_t>(targetFrames) * static_cast<size_t>(channels));
}

SdlAudioDevice::~SdlAudioDevice() {
  // Returns once the callback thread is gone, so the feed is free to go.
  Sdl().SDL_CloseAudioDevice(_device);
  Sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Callback(void* feed, uint8_t* stream, int length) {
  float* out = reinterpret_cast<float*>(stream);
  // SDL gives the length in bytes, while the ring counts single samples.
  const size_t count = static_cast<size_t>(length) / sizeof(float);
  const size_t got = static_cast<Feed*>(feed)->ring->Read(std::span(out, count));
  // Ran dry (a slow frame): silence rather than old samples.
  std::fill(out + got, out + count, 0.0f);
}

int64_t SdlAudioDevice::QueuedFrames() const {
  return static_cast<int64_t>(_feed->ring->Size()) / Channels();
}

void SdlAudioDevice::Render() {
  // With a target of 2912 and 2400 queued, 512 frames are mixed. The callback can only drain the
  // ring in the meantime, so what is missing now still fits when written.
  const int64_t missing = _targetFrames - QueuedFrames();
  if (missing <= 0) return;
  _scratch.resize(static_cast<size_t>(missing) * static_cast<size_t>(Channels()));
  OwnMixer().Mix(_scratch);
  _feed->ring->Write(_scratch);
}

}  // namespace engine
