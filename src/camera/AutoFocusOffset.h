#pragma once
// AutoFocusOffset: keeps a virtual camera's depth-of-field focus on the
// surface the player looks at. Each frame it measures with a ray how far the
// visible surface lies and writes the result into the post-processing
// extension's focus offset.
//
// LookAtTarget (the initial mode): the ray follows the aim line toward the
// composer's tracked point; the offset corrects the look-at-target focus by
// how far before that point the first surface lies. Nearest: the ray goes
// straight ahead, the extension switches to camera-relative focus, and the
// focus distance becomes the distance to the nearest surface ahead.

#include <cstdint>

#include "platform/engine.h"
#include "platform/vcam.h"

namespace Duoscope {

class AutoFocusOffset final : public platform::Component {
  DUOSCOPE_COMPONENT(AutoFocusOffset, platform::Component)
 public:
  enum class FocusMode : int32_t { LookAtTarget = 0, Nearest = 1 };
  DUOSCOPE_ENUM_NAMES(FocusMode, LookAtTarget, Nearest)

  FocusMode Mode() const { return _mode; }
  /// Switching to Nearest sets the extension to camera-relative focus;
  /// switching back leaves its tracking as it is.
  void SetMode(FocusMode mode);

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  /// How far the focus rays reach.
  static constexpr float kRayLength = 100.0f;

  FocusMode _mode = FocusMode::LookAtTarget;
  platform::Ref<platform::PostProcessingExtension> _cpp;
  platform::Ref<platform::Composer> _composer;
  float _focusDistance = 0;
  int32_t _raycastLayerMask = 0;
};

}  // namespace Duoscope
