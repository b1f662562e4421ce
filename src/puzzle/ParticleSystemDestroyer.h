#pragma once
// ParticleSystemDestroyer: the lifetime of a selection effect. The effect
// emits for a random minDuration to maxDuration seconds (or for its longest
// particle lifetime), then stops emitting and is destroyed once its last
// particles have died.

#include "platform/engine.h"

namespace Duoscope {

class ParticleSystemDestroyer final : public platform::Component {
  DUOSCOPE_COMPONENT(ParticleSystemDestroyer, platform::Component)
 public:
  float minDuration = 8.0f;
  float maxDuration = 10.0f;

  /// When true, the emission time is the longest particle lifetime instead of
  /// a random one.
  bool IsDestoryOnMaxLifetime() const { return _isDestoryOnMaxLifetime; }
  void SetIsDestoryOnMaxLifetime(bool value) { _isDestoryOnMaxLifetime = value; }

  /// Starts the wait, unless a bound is negative or not a number.
  void StartSchedule();
  /// Ends the wait at its next check, or destroys at once when none runs
  /// (never started, or ended by deactivating the object).
  void Stop();

 protected:
  void OnCreate() override;
  void OnBeforeFirstFrame() override { StartSchedule(); }
  void OnDisable() override;

 private:
  platform::Routine WaitDestroy();
  void DoDestroy();

  bool _isDestoryOnMaxLifetime = false;
  float m_MaxLifetime = 0;
  bool m_EarlyStop = false;
  bool _isScheduleStarted = false;
  // Made once and reused for every step of the wait.
  platform::WaitForSeconds _waitForSeconds{0.1f};
};

}  // namespace Duoscope
