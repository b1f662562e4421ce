/*
 * Keeps clips as interleaved float samples and sources as a state plus a playhead that follows
 * game time. Play, Pause, UnPause and Stop change the source first and then tell the installed
 * mixer, so the mixer already sees the new state when it reads the source. AdvanceAudioSources
 * moves the playheads, and a source that runs off an unlooped clip ends through Stop like any
 * other. The source list and the installed mixer both belong to the current Context.
 */
#include "platform/audio.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/audio/AudioMixer.h"
#include "engine/core/ComponentList.h"
#include "engine/core/Context.h"

namespace platform {

AudioClip& AudioClip::Create(std::string name, int32_t frames, int32_t channels, int32_t frequency) {
  AudioClip& clip = CreateDataObject<AudioClip>();
  clip.SetName(std::move(name));
  // Negative frame counts give an empty clip, and channels and frequency are at least 1. The
  // buffer starts as silence: 100 stereo frames make 200 zeros.
  clip._frames = std::max(0, frames);
  clip._channels = std::max(1, channels);
  clip._frequency = std::max(1, frequency);
  clip._data.assign(static_cast<size_t>(clip._frames) * static_cast<size_t>(clip._channels), 0.0f);
  return clip;
}

void AudioClip::SetData(std::vector<float> samples) {
  // The count covers all channels together; on a mismatch the clip keeps its old samples.
  if (samples.size() != static_cast<size_t>(_frames) * static_cast<size_t>(_channels)) {
    throw std::invalid_argument("an audio clip of " + std::to_string(_frames) + " frames and " +
                                std::to_string(_channels) + " channels needs that many samples");
  }
  _data = std::move(samples);
}

DUOSCOPE_DEFINE_COMPONENT(AudioSource)
void AudioSource::Reflect(TypeBuilder<AudioSource>& type) {
  type.Property("clip", &AudioSource::Clip, &AudioSource::SetClip, member::kSerialized)
      .Property("pitch", &AudioSource::Pitch, &AudioSource::SetPitch, member::kSerialized)
      .Property("volume", &AudioSource::Volume, &AudioSource::SetVolume, member::kSerialized)
      .Property("loop", &AudioSource::Loop, &AudioSource::SetLoop, member::kSerialized)
      .ReadOnlyProperty("isPlaying", &AudioSource::IsPlaying)
      .ReadOnlyProperty("time", &AudioSource::Time);
}

void AudioSource::SetClip(Ref<AudioClip> clip) {
  // Setting the clip already in place does not interrupt playback.
  if (clip == _clip) return;
  Stop();
  _clip = clip;
}

void AudioSource::SetVolume(float volume) { _volume = std::clamp(volume, 0.0f, 1.0f); }

void AudioSource::Rewind() {
  const AudioClip* clip = _clip.Get();
  // Backwards play begins at the clip's end, or it would leave the clip on its first step.
  _time = (_pitch < 0.0f && clip) ? clip->Length() : 0.0f;
}

void AudioSource::Play() {
  if (!_clip) return;
  // Playing again while already playing or paused restarts from the beginning and reports Started
  // again, without a Stopped between.
  Rewind();
  _state = State::Playing;
  engine::CurrentAudioMixer().Started(*this);
}

void AudioSource::Pause() {
  if (_state != State::Playing) return;
  _state = State::Paused;
  engine::CurrentAudioMixer().Paused(*this);
}

void AudioSource::UnPause() {
  if (_state != State::Paused) return;
  _state = State::Playing;
  engine::CurrentAudioMixer().Resumed(*this);
}

void AudioSource::Stop() {
  // Stopping twice rewinds twice but reports once, so OnDestroy after OnDisable stays quiet.
  const bool wasActive = _state != State::Stopped;
  _state = State::Stopped;
  Rewind();
  if (wasActive) engine::CurrentAudioMixer().Stopped(*this);
}

void AudioSource::Advance(float seconds) {
  const AudioClip* clip = _clip.Get();
  if (_state != State::Playing) return;
  if (!clip) {
    Stop();
    return;
  }
  const float length = clip->Length();
  _time += seconds * _pitch;
  if (_time >= 0.0f && _time < length) return;
  if (_loop && length > 0.0f) {
    // With a 2 s clip, 2.2 wraps to 0.2; played backwards, -0.2 stays -0.2 after fmod and becomes
    // 1.8.
    _time = std::fmod(_time, length);
    if (_time < 0.0f) _time += length;
    return;
  }
  Stop();
}

// >>lifecycle

namespace {
engine::ComponentList<AudioSource>& Sources() {
  return engine::Context::Current().State<engine::ComponentList<AudioSource>>();
}
}  // namespace

void AudioSource::OnCreate() { Sources().Add(*this); }

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
  // Stopping first lets the mixer drop its voice while the source still exists.
  Stop();
  Sources().Remove(*this);
}

}  // namespace platform

namespace engine {
namespace {
struct MixerState {
  NullAudioMixer silent;
  AudioMixer* installed = nullptr;
};
}  // namespace

AudioMixer& CurrentAudioMixer() {
  MixerState& state = Context::Current().State<MixerState>();
  return state.installed ? *state.installed : state.silent;
}

AudioMixer* SetAudioMixer(AudioMixer* mixer) {
  // Returns null when the silent mixer was in use; installing that null again brings the silent
  // one back.
  return std::exchange(Context::Current().State<MixerState>().installed, mixer);
}

void AdvanceAudioSources(float seconds) {
  platform::Sources().ForEach([&](platform::AudioSource& source) {
    // Inactive or disabled sources are passed over, so their playheads hold.
    if (source.IsActiveAndEnabled()) source.Advance(seconds);
  });
}

}  // namespace engine
