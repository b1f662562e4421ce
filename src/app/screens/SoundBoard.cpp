/*
 * Owns one audio source per effect plus one for the music, all on child objects made in OnCreate.
 * Volumes are copied from the settings before the music starts, on every frame and before every
 * effect.
 */
#include "app/screens/SoundBoard.h"

#include "app/Progress.h"
#include "platform/scene.h"

namespace app::screens {

DUOSCOPE_DEFINE_COMPONENT(SoundBoard)
void SoundBoard::Reflect(platform::TypeBuilder<SoundBoard>&) {}

namespace {
// Both tables are indexed by the value of Sound, so their order must match Find, Miss, Hint,
// Finish.
constexpr const char* kClips[] = {"sounds/find.wav", "sounds/wrong.wav", "sounds/hint.wav", "sounds/finish.wav"};
constexpr const char* kNames[] = {"FindSound", "MissSound", "HintSound", "FinishSound"};
}  // namespace

void SoundBoard::OnCreate() {
  // One source for each sound, on objects of their own: a source plays one clip at a time.
  for (int i = 0; i < 4; ++i) {
    platform::SceneObject& object = platform::SceneObject::Create(kNames[i], &GetTransform());
    auto& source = object.AddComponent<platform::AudioSource>();
    source.SetClip(platform::LoadAudioClip(kClips[i]));
    _effects[i] = source;
  }
  platform::SceneObject& object = platform::SceneObject::Create("Music", &GetTransform());
  auto& music = object.AddComponent<platform::AudioSource>();
  music.SetClip(platform::LoadAudioClip("sounds/music.wav"));
  music.SetLoop(true);
  _music = music;
}

// Volumes are set first, so the music does not start at the source's own default.
void SoundBoard::OnBeforeFirstFrame() {
  Follow();
  if (platform::AudioSource* music = _music.Get()) music->Play();
}

void SoundBoard::OnFrame() { Follow(); }

// Without settings both volumes count as 1. A music volume of 0.8 reaches the source as 0.4.
void SoundBoard::Follow() {
  const float sound = settings ? settings->soundVolume : 1.0f;
  const float music = settings ? settings->musicVolume : 1.0f;
  for (const auto& effect : _effects) {
    if (effect) effect->SetVolume(sound);
  }
  if (_music) _music->SetVolume(music * kMusicLevel);
}

void SoundBoard::Play(Sound sound) {
  Follow();
  if (platform::AudioSource* source = SourceOf(sound)) source->Play();
}

// A value outside the enum gives null, which Play ignores.
platform::AudioSource* SoundBoard::SourceOf(Sound sound) const {
  const int index = static_cast<int>(sound);
  return index >= 0 && index < 4 ? _effects[index].Get() : nullptr;
}

}  // namespace app::screens
