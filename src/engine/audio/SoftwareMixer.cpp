#include "engine/audio/SoftwareMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

SoftwareMixer::SoftwareMixer(int32_t frequency, int32_t channels)
    : _frequency(std::max(1, frequency)), _channels(std::max(1, channels)) {}

SoftwareMixer::Voice* SoftwareMixer::Find(const platform::AudioSource& source) {
  for (Voice& voice : _voices) {
    if (voice.source.Get() == &source) return &voice;
  }
  return nullptr;
}

void SoftwareMixer::Place(Voice& voice, const platform::AudioSource& source) {
  voice.clip = source.Clip();
  voice.finished = false;
  const platform::AudioClip* clip = voice.clip.Get();
  if (!clip || clip->Frames() == 0) {
    voice.finished = true;
    return;
  }
  const double frames = clip->Frames();
  voice.position = static_cast<double>(source.Time()) * clip->Frequency();
  // Backwards play starts at the end, one frame in, so that it has a frame to read.
  voice.position = std::clamp(voice.position, 0.0, frames - 1.0);
}

void SoftwareMixer::Started(platform::AudioSource& source) {
  Voice* voice = Find(source);
  if (!voice) {
    voice = &_voices.emplace_back();
    voice->source = source;
  }
  voice->paused = false;
  Place(*voice, source);
}

void SoftwareMixer::Paused(platform::AudioSource& source) {
  if (Voice* voice = Find(source)) voice->paused = true;
}

void SoftwareMixer::Resumed(platform::AudioSource& source) {
  // From the sample where the sound broke off, not from the source's
  // playhead, which follows game time and may be a little off the sound.
  Voice* voice = Find(source);
  if (!voice) {
    Started(source);
    return;
  }
  voice->paused = false;
}

void SoftwareMixer::Stopped(platform::AudioSource& source) {
  std::erase_if(_voices, [&](const Voice& voice) { return voice.source.Get() == &source; });
}

void SoftwareMixer::Mix(std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  // A source destroyed without a stop (its memory freed) leaves a stale ref.
  std::erase_if(_voices, [](const Voice& voice) { return !voice.source; });
  for (Voice& voice : _voices) {
    const platform::AudioSource& source = *voice.source.Get();
    if (voice.paused || voice.finished || !source.IsPlaying()) continue;
    MixVoice(voice, source, out);
  }
  for (float& sample : out) sample = std::clamp(sample, -1.0f, 1.0f);
}

void SoftwareMixer::MixVoice(Voice& voice, const platform::AudioSource& source, std::span<float> out) {
  const platform::AudioClip* clip = voice.clip.Get();
  if (!clip || clip->Frames() == 0) {
    voice.finished = true;
    return;
  }
  const float* data = clip->Data().data();
  const int64_t frames = clip->Frames();
  const int32_t clipChannels = clip->Channels();
  const double length = static_cast<double>(frames);
  const double step = static_cast<double>(source.Pitch()) * clip->Frequency() / _frequency;
  const float volume = source.Volume();
  const bool loop = source.Loop();
  // A pitch that is not a number would make the playhead one: hold instead.
  if (!std::isfinite(step)) return;

  const size_t outFrames = out.size() / static_cast<size_t>(_channels);
  double position = voice.position;
  for (size_t frame = 0; frame < outFrames; ++frame) {
    if (position < 0.0 || position >= length) {
      if (!loop) {
        voice.finished = true;
        break;
      }
      position = std::fmod(position, length);
      if (position < 0.0) position += length;
      // fmod of a value just below zero can round up to the length itself.
      if (position >= length) position = 0.0;
    }
    const int64_t first = static_cast<int64_t>(position);
    const float t = static_cast<float>(position - static_cast<double>(first));
    // Past the last frame: the first again when looped, else the last held.
    const int64_t second = first + 1 < frames ? first + 1 : (loop ? 0 : first);
    const float* a = data + first * clipChannels;
    const float* b = data + second * clipChannels;
    float* target = out.data() + frame * static_cast<size_t>(_channels);
    if (clipChannels == 1) {
      // A mono clip's one sample goes to every channel, worked out once.
      const float sample = volume * (a[0] + (b[0] - a[0]) * t);
      for (int32_t c = 0; c < _channels; ++c) target[c] += sample;
    } else if (_channels == 1) {
      float sum = 0.0f;
      for (int32_t c = 0; c < clipChannels; ++c) sum += a[c] + (b[c] - a[c]) * t;
      target[0] += volume * sum / static_cast<float>(clipChannels);
    } else {
      for (int32_t c = 0; c < _channels; ++c) {
        const int32_t from = std::min(c, clipChannels - 1);
        target[c] += volume * (a[from] + (b[from] - a[from]) * t);
      }
    }
    position += step;
  }
  voice.position = position;
}

}  // namespace engine
