#pragma once
// The camera system's way into the private state of virtual-camera components.

#include "platform/render.h"
#include "platform/vcam.h"

namespace platform {

struct VcamAccess {
  static uint64_t EnableSequence(const VirtualCamera& v) { return v._enableSequence; }
  /// Computes the state of frame `frame` unless it was computed already.
  static const VirtualCameraState& UpdateState(VirtualCamera& v, const Camera& camera, float deltaTime, int frame) {
    return v.UpdateState(camera, deltaTime, frame);
  }
  static void ApplyFocus(PostProcessingExtension& e, Camera& camera, const VirtualCamera& v) { e.ApplyTo(camera, v); }
};

}  // namespace platform
