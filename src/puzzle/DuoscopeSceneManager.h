#pragma once
// DuoscopeSceneManager: counts the differences still to find.
//
// Before play it collects the difference parts under the controller's target
// model, hands each the effect template and the animation duration, enters
// each difference once and makes the counterpart links mutual. Each selection
// event removes one difference; when none is left it raises
// "Event_OnAllDifferentPartFound" and glides the model to the origin, where it
// keeps spinning.

#include <vector>

#include "platform/engine.h"
#include "platform/particles.h"
#include "puzzle/DifferentPart.h"

namespace Duoscope {

class DuoscopeSceneManager final : public platform::Component {
  DUOSCOPE_COMPONENT(DuoscopeSceneManager, platform::Component)
 public:
  /// The selection effect template handed to every part.
  platform::Ref<platform::ParticleSystem> selectionParticle;
  /// Seconds from selection to resolution, handed to every part.
  float selectionAnimationDuration = 3.0f;

  /// The differences not found yet, one entry per difference.
  const std::vector<platform::Ref<DifferentPart>>& DifferentParts() const { return _differentPartList; }

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnBeforeFirstFrame() override { Initialize(); }

 private:
  void Initialize();
  void OnDifferentPartSelected(platform::Ref<platform::Object> param);
  void StartFinishAnimation();
  bool Contains(const DifferentPart* part) const;

  platform::Ref<platform::Transform> _target;
  std::vector<platform::Ref<DifferentPart>> _differentPartList;
};

}  // namespace Duoscope
