/*
 * Carries a profile's depth of field settings over to the camera and works out the focus distance.
 * The camera must already be placed, since look-at tracking measures from its position.
 */
#include "platform/render.h"
#include "platform/vcam.h"

namespace platform {

DUOSCOPE_DEFINE_COMPONENT(PostProcessingExtension)

void PostProcessingExtension::Reflect(TypeBuilder<PostProcessingExtension>& type) {
  using member::kSerialized;
  type.Property("profile", &PostProcessingExtension::Profile, &PostProcessingExtension::SetProfile, kSerialized)
      .Property("focusTracking", &PostProcessingExtension::FocusTracking, &PostProcessingExtension::SetFocusTracking,
                kSerialized)
      .Property("focusOffset", &PostProcessingExtension::FocusOffset, &PostProcessingExtension::SetFocusOffset,
                kSerialized)
      .ReadOnlyProperty("focusDistance", &PostProcessingExtension::FocusDistance);
}

void PostProcessingExtension::ApplyTo(Camera& camera, const VirtualCamera& virtualCamera) {
  PostProcessProfile* profile = _profile.Get();
  DepthOfField* depthOfField = profile ? profile->GetDepthOfField() : nullptr;
  // Without a profile the camera's own switch stays as it is; a profile lacking the effect turns
  // it off.
  if (profile) camera.SetDepthOfFieldEnabled(depthOfField && depthOfField->Enabled());
  if (depthOfField) camera.SetAperture(depthOfField->Aperture());

  if (_focusTracking == FocusTrackingMode::None) {
    if (!depthOfField) return;
    _focusDistance = depthOfField->FocusDistance();
    camera.SetFocusDistance(_focusDistance);
    return;
  }

  // The offset alone is the distance when tracking has no look-at target to measure.
  float distance = _focusOffset;
  if (_focusTracking == FocusTrackingMode::LookAtTarget) {
    if (const Transform* target = virtualCamera.LookAt().Get()) {
      distance += Vector3::Distance(camera.GetTransform().Position(), target->Position());
    }
  }
  // An offset of -3 on a target 2 away gives -1, held at 0.
  _focusDistance = Mathf::Max(distance, 0.0f);
  camera.SetFocusDistance(_focusDistance);
  // Written back to the profile's effect, the same value that mode None reads.
  if (depthOfField) depthOfField->SetFocusDistance(_focusDistance);
}

}  // namespace platform
