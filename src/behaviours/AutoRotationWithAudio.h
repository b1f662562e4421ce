#pragma once
// AutoRotationWithAudio: an AutoRotation that always turns clockwise and plays
// a sound whose pitch follows the target's measured turning speed relative to
// the start speed, so the sound speeds up, slows down or runs backwards with
// the rotation.

#include "behaviours/AutoRotation.h"
#include "platform/audio.h"

namespace Duoscope {

class AutoRotationWithAudio final : public AutoRotation {
  DUOSCOPE_COMPONENT(AutoRotationWithAudio, AutoRotation)
 public:
  /// The sound whose pitch follows the rotation.
  platform::Ref<platform::AudioSource> audioSource;

  /// Turns clockwise whatever `direction` says, and starts the sound if it is
  /// not playing.
  void StartRotation(RotationDirection direction) override;
  /// Stops turning and pauses the sound.
  void StopRotation() override;
  /// Replaces the sound's clip (which stops it).
  void UpdateAudioClip(platform::Ref<platform::AudioClip> clip);
  void UpdateAudioClipAndStartRotation(platform::Ref<platform::AudioClip> clip, RotationDirection direction);

 protected:
  /// Sets the pitch from the target's turn since the last frame, in steps of
  /// 0.01. Skipped without a target; the pitch is left as it is without an
  /// audio source, or when the frame time or the start speed is 0.
  void OnAfterFrame() override;
  /// Stops every audio source on this object.
  void OnDestroy() override;

 private:
  float TargetAngle() const;

  /// The target's local Euler y angle at the end of the previous frame.
  float _lastAngle = 0.0f;
};

}  // namespace Duoscope
