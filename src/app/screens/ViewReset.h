#pragma once
// Back to the level's first view: remembers where the rig and the model stood
// and how far the rig was zoomed when the level started (its first frame,
// once the controller has set the rig up), and glides both back there.
//
// The zoom is the rig's own state: it is put back through the reflection
// registry ("_cameraZoom"), so that the next pinch goes on from the start
// zoom without the rig moving itself along its pathway.

#include "input/DuoscopeUIHandler.h"
#include "platform/tween.h"

namespace app::screens {

class ViewReset final : public platform::Component {
  DUOSCOPE_COMPONENT(ViewReset, platform::Component)
 public:
  ViewReset() = default;

  static constexpr float kGlideSeconds = 0.8f;

  platform::Ref<Duoscope::DuoscopeUIHandler> controller;

  /// Starts the glide home (again from where things are now).
  void Glide();
  /// Stops a glide where it is.
  void Stop() { _glide.Kill(); }
  bool Gliding() const { return _glide.IsActive(); }

 protected:
  void OnFrame() override;

 private:
  struct Placement {
    platform::Vector3 position;
    platform::Quaternion rotation;
  };
  static Placement Of(const platform::Transform& transform) { return {transform.Position(), transform.Rotation()}; }

  bool _remembered = false;
  Placement _rigHome;
  Placement _modelHome;
  float _zoomHome = 0;
  platform::TweenHandle _glide;
};

}  // namespace app::screens
