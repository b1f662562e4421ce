#include "puzzle/ParticleSystemDestroyer.h"

#include <algorithm>
#include <vector>

#include "platform/particles.h"

namespace Duoscope {

DUOSCOPE_DEFINE_COMPONENT(ParticleSystemDestroyer)

void ParticleSystemDestroyer::Reflect(platform::TypeBuilder<ParticleSystemDestroyer>& type) {
  using platform::member::kPrivate;
  type.Field("minDuration", &ParticleSystemDestroyer::minDuration)
      .Field("maxDuration", &ParticleSystemDestroyer::maxDuration)
      .Property("IsDestoryOnMaxLifetime", &ParticleSystemDestroyer::IsDestoryOnMaxLifetime,
                &ParticleSystemDestroyer::SetIsDestoryOnMaxLifetime)
      .Field("_isDestoryOnMaxLifetime", &ParticleSystemDestroyer::_isDestoryOnMaxLifetime, kPrivate)
      .Field("m_MaxLifetime", &ParticleSystemDestroyer::m_MaxLifetime, kPrivate)
      .Field("m_EarlyStop", &ParticleSystemDestroyer::m_EarlyStop, kPrivate)
      .Field("_isScheduleStarted", &ParticleSystemDestroyer::_isScheduleStarted, kPrivate);
}

namespace {
std::vector<platform::ParticleSystem*> SystemsOf(const platform::SceneObject& object) {
  std::vector<platform::ParticleSystem*> systems;
  object.GetComponentsInChildren(systems);
  return systems;
}
}  // namespace

void ParticleSystemDestroyer::OnCreate() {
  for (platform::ParticleSystem* system : SystemsOf(GetSceneObject())) {
    m_MaxLifetime = std::max(system->StartLifetime().ConstantMax(), m_MaxLifetime);
  }
}

void ParticleSystemDestroyer::StartSchedule() {
  // Written so that a NaN bound fails the test too.
  if (!(minDuration >= 0 && maxDuration >= 0)) return;
  // The routine sets the flag itself: a routine refused because the object is
  // inactive never runs, and so never leaves Stop() waiting for it.
  StartRoutine(WaitDestroy());
}

void ParticleSystemDestroyer::OnDisable() {
  // Deactivation ends the wait routine; Stop() must then destroy at once.
  if (!GetSceneObject().ActiveInHierarchy()) _isScheduleStarted = false;
}

void ParticleSystemDestroyer::Stop() {
  if (_isScheduleStarted) {
    m_EarlyStop = true;
  } else {
    DoDestroy();
  }
}

platform::Routine ParticleSystemDestroyer::WaitDestroy() {
  _isScheduleStarted = true;
  const float stopTime =
      platform::Time::SinceStart() +
      (_isDestoryOnMaxLifetime ? m_MaxLifetime : platform::Random::Range(minDuration, maxDuration));
  while (true) {
    if (platform::Time::SinceStart() >= stopTime || m_EarlyStop) {
      DoDestroy();
      co_return;
    }
    co_yield _waitForSeconds;
  }
}

void ParticleSystemDestroyer::DoDestroy() {
  // Particles already emitted live on; the object goes when the longest can have died.
  for (platform::ParticleSystem* system : SystemsOf(GetSceneObject())) system->Emission().SetEnabled(false);
  platform::Destroy(GetSceneObject(), m_MaxLifetime);
}

}  // namespace Duoscope
