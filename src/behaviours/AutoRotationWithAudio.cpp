/*
 * Replaces the start and stop of the base rotation with ones that also play and pause a sound, and
 * after each frame derives the pitch from the angle the target really turned. Since it measures
 * the target, turns made by other code are heard as well.
 */
#include "behaviours/AutoRotationWithAudio.h"

#include <cmath>
#include <vector>

#include "platform/time.h"

namespace Duoscope {

DUOSCOPE_DEFINE_COMPONENT(AutoRotationWithAudio)

void AutoRotationWithAudio::Reflect(platform::TypeBuilder<AutoRotationWithAudio>& type) {
  type.Field("audioSource", &AutoRotationWithAudio::audioSource)
      .Field("_lastAngle", &AutoRotationWithAudio::_lastAngle, platform::member::kPrivate);
}

namespace {
// The nearest integer, halves to the even neighbour, whatever the
// processor's rounding mode.
float RoundHalfToEven(float q) {
  // For 2.5, round gives 3 at a distance of exactly 0.5, so the result is twice round(1.25), which
  // is 2. Adding 0 turns a negative zero into a plain one.
  const float nearest = std::round(q);
  if (std::fabs(nearest - q) == 0.5f) return 2.0f * std::round(q * 0.5f) + 0.0f;
  return nearest + 0.0f;
}
}  // namespace

void AutoRotationWithAudio::StartRotation(RotationDirection /*direction*/) {
  SetDirection(RotationDirection::Clockwise);
  _isRotating = true;
  platform::AudioSource* source = audioSource.Get();
  if (source && !source->IsPlaying()) source->Play();
}

void AutoRotationWithAudio::StopRotation() {
  _isRotating = false;
  if (platform::AudioSource* source = audioSource.Get()) source->Pause();
}

void AutoRotationWithAudio::UpdateAudioClip(platform::Ref<platform::AudioClip> clip) {
  if (platform::AudioSource* source = audioSource.Get()) source->SetClip(clip);
}

void AutoRotationWithAudio::UpdateAudioClipAndStartRotation(platform::Ref<platform::AudioClip> clip,
                                                            RotationDirection direction) {
  // The clip goes in first: changing it stops the sound, and the start then finds it silent and
  // plays it.
  UpdateAudioClip(clip);
  StartRotation(direction);
}

float AutoRotationWithAudio::TargetAngle() const { return targetObject->GetTransform().LocalEulerAngles().y; }

void AutoRotationWithAudio::OnAfterFrame() {
  if (!targetObject) return;
  // The angle jumps at 0/360, so the difference is brought back to the shorter way round: from 350
  // to 10 gives -340, which becomes 20.
  float a = TargetAngle() - _lastAngle;
  if (a > 180.0f) {
    a -= 360.0f;
  } else if (a < -180.0f) {
    a += 360.0f;
  }
  if (platform::AudioSource* source = audioSource.Get()) {
    // A turn of 1.8 degrees in 0.02 s is 90 per second; with a start speed of 90 that makes q 100
    // and the pitch 1.
    const float q = a / platform::Time::FrameDuration() / _initialAccel * 100.0f;
    // A zero frame time or start speed gives no measure: keep the pitch.
    if (std::isfinite(q)) source->SetPitch(RoundHalfToEven(q) / 100.0f);
  }
  // Kept up to date without an audio source too, so that one assigned later doesn't start with a
  // large jump.
  _lastAngle = TargetAngle();
}

void AutoRotationWithAudio::OnDestroy() {
  std::vector<platform::AudioSource*> sources;
  GetSceneObject().GetComponents<platform::AudioSource>(sources);
  for (platform::AudioSource* source : sources) source->Stop();
}

}  // namespace Duoscope
