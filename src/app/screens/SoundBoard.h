#pragma once
// The screens' sounds: a find, a tap that missed, a hint and the finish, and
// the music loop under every screen, each at the player's volume as the
// settings have it now (a change there is heard at once).

#include <cstdint>

#include "platform/audio.h"

namespace app {
struct Settings;
}

namespace app::screens {

enum class Sound : int32_t { Find, Miss, Hint, Finish };

class SoundBoard final : public platform::Component {
  DUOSCOPE_COMPONENT(SoundBoard, platform::Component)
 public:
  SoundBoard() = default;

  /// The music lies under the effects.
  static constexpr float kMusicLevel = 0.5f;

  /// Whose volumes to follow; must outlive the board (the flow's progress does).
  const Settings* settings = nullptr;

  void Play(Sound sound);
  /// The source of an effect, or of the music; null before the board is set up.
  platform::AudioSource* SourceOf(Sound sound) const;
  platform::AudioSource* Music() const { return _music.Get(); }

 protected:
  void OnCreate() override;
  void OnBeforeFirstFrame() override;
  void OnFrame() override;

 private:
  void Follow();

  platform::Ref<platform::AudioSource> _effects[4];
  platform::Ref<platform::AudioSource> _music;
};

}  // namespace app::screens
