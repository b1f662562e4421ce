#pragma once
// DifferentPart: the component on each difference piece.
//
// Selecting a part plays a rainbow highlight and a particle effect shaped like
// the piece (always on "Cam2", so only the lower view shows particles), waits
// for the selection animation, then resolves the difference by moving layers
// so that view 2 shows what view 1 shows, and raises
// "Event_OnDifferentPartSelected" with the part as an any-object payload.

#include <cstdint>

#include "platform/engine.h"
#include "platform/particles.h"
#include "platform/render.h"

namespace Duoscope {

class DifferentPart final : public platform::Component {
  DUOSCOPE_COMPONENT(DifferentPart, platform::Component)
 public:
  /// The other version of this difference, seen by the other camera; may be empty.
  platform::Ref<DifferentPart> counterpart;

  /// The effect template copied on selection; set by the scene manager.
  platform::ParticleSystem* SelectionParticle() const { return _selectionParticle.Get(); }
  void SetSelectionParticle(platform::Ref<platform::ParticleSystem> particle) { _selectionParticle = particle; }
  /// Seconds from selection to resolution; set by the scene manager.
  float SelectionAnimationDuration() const { return _selectionAnimationDuration; }
  void SetSelectionAnimationDuration(float seconds) { _selectionAnimationDuration = seconds; }

  /// Selects the part once; later calls do nothing.
  void Select();
  /// Puts the part (and its subtree) on "Hidden".
  void Hide();
  /// Puts the part (and its subtree) on "Default".
  void ShowInBothCameras();

  /// A part is tapped and drawn in one view: a mesh, a renderer and a collider
  /// beside it, on "Cam1" or "Cam2", its counterpart on the other layer.
  void CheckContent(std::vector<platform::ContentFault>& faults) const override;

 protected:
  void OnCreate() override;

 private:
  void SelectInternal();
  /// Builds the highlight and the effect copy; returns the copy (or null).
  platform::SceneObject* CreateSelectionParticleObject();
  void OnSelectAnimationEnded();

  platform::Ref<platform::ParticleSystem> _selectionParticle;
  float _selectionAnimationDuration = 0;
  bool _isSelected = false;
  int32_t _layerDefault = -1;
  int32_t _layerCam1 = -1;
  int32_t _layerCam2 = -1;
  int32_t _layerHidden = -1;
  platform::Ref<platform::MeshFilter> _meshFilter;
};

}  // namespace Duoscope
