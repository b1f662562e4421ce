/*
 * Turns each frame's duration into whole sample frames and mixes them into the capture buffer or a
 * reused scratch buffer.
 */
#include "engine/audio/NullAudioDevice.h"

#include <algorithm>
#include <cmath>

namespace engine {

NullAudioDevice::NullAudioDevice(const NullAudioDeviceSettings& settings)
    : AudioDevice(settings.frequency, settings.channels), _capture(settings.capture) {}

void NullAudioDevice::Render() {
  const World* world = World::Current();
  if (!world) return;
  // At 44100 Hz a 0.0125 s frame owes 551.25: 551 are mixed and 0.25 carried, so the fourth such
  // frame mixes 552.
  _owed += static_cast<double>(world->FrameDuration()) * Frequency();
  const double whole = std::floor(_owed);
  _owed -= whole;
  Pull(static_cast<int64_t>(whole));
}

void NullAudioDevice::Pull(int64_t frames) {
  if (frames <= 0) return;
  const size_t samples = static_cast<size_t>(frames) * static_cast<size_t>(Channels());
  if (_capture) {
    const size_t start = _captured.size();
    // Grow before taking the span, since resizing may move the samples.
    _captured.resize(start + samples);
    OwnMixer().Mix(std::span(_captured).subspan(start));
  } else {
    _scratch.resize(samples);
    OwnMixer().Mix(_scratch);
  }
  _framesMixed += frames;
}

}  // namespace engine
