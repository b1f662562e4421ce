/*
 * Records where the rig and the model stand and how far the rig is zoomed, on the first frame that
 * finds all of them, then switches its own frame calls off. Glide tweens from the current state to
 * that record, and does nothing before the record exists. A single handle holds the running glide.
 */
#include "app/screens/ViewReset.h"

namespace app::screens {

using platform::Quaternion;
using platform::Vector3;

DUOSCOPE_DEFINE_COMPONENT(ViewReset)
void ViewReset::Reflect(platform::TypeBuilder<ViewReset>& type) { type.Field("controller", &ViewReset::controller); }

void ViewReset::OnFrame() {
  Duoscope::DuoscopeUIHandler* handler = controller.Get();
  Duoscope::CameraHolder* rig = handler ? handler->cameraHolder.Get() : nullptr;
  // Returns while still enabled, so the next frame tries again.
  if (!rig || !handler->target) return;
  // The first frame: every before-first-frame hook has run, the rig's included.
  _rigHome = Of(rig->GetTransform());
  _modelHome = Of(*handler->target);
  _zoomHome = rig->CameraZoom();
  _remembered = true;
  // Enabling the component again would record the view of that moment as the new home.
  SetEnabled(false);
}

void ViewReset::Glide() {
  Duoscope::DuoscopeUIHandler* handler = controller.Get();
  Duoscope::CameraHolder* rig = handler ? handler->cameraHolder.Get() : nullptr;
  if (!_remembered || !rig || !handler->target) return;
  // Ended before the start values are read, so that two glides never write to the same transforms.
  _glide.Kill();
  const Placement rigFrom = Of(rig->GetTransform());
  const Placement modelFrom = Of(*handler->target);
  const float zoomFrom = rig->CameraZoom();
  const platform::MemberInfo* zoom = rig->GetType().FindMember("_cameraZoom");
  platform::Ref<Duoscope::CameraHolder> rigRef(*rig);
  platform::Ref<platform::Transform> model = handler->target;
  // Start values are copied into the step, home values are read through `this`; the link to this
  // component keeps the tween from outliving them.
  _glide = platform::Tween::Value(0.0f, 1.0f, kGlideSeconds, [=, this](float t) {
             if (!rigRef || !model) return;
             platform::Transform& rigTransform = rigRef->GetTransform();
             rigTransform.SetPosition(Vector3::Lerp(rigFrom.position, _rigHome.position, t));
             rigTransform.SetRotation(Quaternion::Slerp(rigFrom.rotation, _rigHome.rotation, t));
             model->SetPosition(Vector3::Lerp(modelFrom.position, _modelHome.position, t));
             model->SetRotation(Quaternion::Slerp(modelFrom.rotation, _modelHome.rotation, t));
             if (zoom && zoom->set) zoom->set(*rigRef, platform::Value(zoomFrom + (_zoomHome - zoomFrom) * t));
           })
               .SetEase(platform::Ease::InOutCubic)
               .SetLink(*this);
}

}  // namespace app::screens
