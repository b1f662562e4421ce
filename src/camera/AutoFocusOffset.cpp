/*
 * Casts a ray from the object each frame and turns what it hits into the extension's focus offset.
 * OnCreate gathers the extension, the composer, the profile's focus distance and the layer mask,
 * and OnFrame relies on these without looking them up again. The mode decides the ray's direction
 * and whether the offset is the measured distance itself or a correction to the stored one.
 */
#include "camera/AutoFocusOffset.h"

#include "platform/physics.h"
#include "platform/postfx.h"
#include "puzzle/Consts.h"

namespace Duoscope {

using platform::Vector3;

DUOSCOPE_DEFINE_COMPONENT(AutoFocusOffset)

void AutoFocusOffset::Reflect(platform::TypeBuilder<AutoFocusOffset>& type) {
  using platform::member::kPrivate;
  type.Property("Mode", &AutoFocusOffset::Mode, &AutoFocusOffset::SetMode)
      .Field("_mode", &AutoFocusOffset::_mode, kPrivate)
      .Field("_cpp", &AutoFocusOffset::_cpp, kPrivate)
      .Field("_composer", &AutoFocusOffset::_composer, kPrivate)
      .Field("_focusDistance", &AutoFocusOffset::_focusDistance, kPrivate)
      .Field("_raycastLayerMask", &AutoFocusOffset::_raycastLayerMask, kPrivate);
}

void AutoFocusOffset::SetMode(FocusMode mode) {
  if (mode == _mode) return;
  _mode = mode;
  if (mode == FocusMode::Nearest && _cpp) {
    _cpp->SetFocusTracking(platform::PostProcessingExtension::FocusTrackingMode::Camera);
  }
}

void AutoFocusOffset::OnCreate() {
  _cpp = GetComponent<platform::PostProcessingExtension>();
  if (_cpp) {
    if (platform::PostProcessProfile* profile = _cpp->Profile().Get()) {
      if (const platform::DepthOfField* dof = profile->GetDepthOfField()) _focusDistance = dof->FocusDistance();
    }
  }
  if (auto* virtualCamera = GetComponent<platform::VirtualCamera>()) _composer = virtualCamera->GetComposer();
  const int32_t ownLayer =
      platform::Layers::NameToLayer(platform::Layers::LayerToName(GetSceneObject().Layer()));
  // The rays see the default layer and the object's own. A layer without a name may have no number
  // to look up, and a shift by a negative count is undefined, so it adds nothing.
  _raycastLayerMask = platform::Layers::GetMask({Consts::Layer_DEFAULT}) | (ownLayer >= 0 ? 1 << ownLayer : 0);
}

void AutoFocusOffset::OnFrame() {
  platform::PostProcessingExtension* cpp = _cpp.Get();
  if (!cpp) return;
  const Vector3 origin = GetTransform().Position();
  platform::RaycastHit hit;
  if (_mode == FocusMode::Nearest) {
    if (platform::Physics::Raycast(origin, GetTransform().Forward(), hit, kRayLength, _raycastLayerMask)) {
      cpp->SetFocusOffset(Vector3::Distance(origin, hit.point));
    }
    // When nothing is hit, the offset of the last hit stays in force.
    return;
  }
  platform::Composer* composer = _composer.Get();
  if (!composer) return;
  const Vector3 tracked = composer->TrackedPoint();
  // A tracked point at the camera itself gives a zero direction: no hit.
  const Vector3 direction = (tracked - origin).Normalized();
  float missing = 0;
  if (direction != Vector3::Zero() &&
      platform::Physics::Raycast(origin, direction, hit, kRayLength, _raycastLayerMask)) {
    missing = Vector3::Distance(hit.point, tracked);
  }
  // With a stored distance of 10 and a surface 3 units before the tracked point the offset is 7;
  // without a hit it is the full 10.
  cpp->SetFocusOffset(_focusDistance - missing);
}

}  // namespace Duoscope
