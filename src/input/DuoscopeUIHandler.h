#pragma once
// DuoscopeUIHandler: the play-screen controller. For now it holds the model
// that both views show; the gestures' meaning comes with the camera rig.

#include "input/TouchScreenHandler.h"

namespace Duoscope {

class DuoscopeUIHandler final : public TouchScreenHandler {
  DUOSCOPE_COMPONENT(DuoscopeUIHandler, TouchScreenHandler)
 public:
  /// The model shown in both views. Required.
  platform::Ref<platform::Transform> target;

 protected:
  void OnTouchStarted(platform::Vector3) override {}
  void OnTouching(platform::Vector3) override {}
  void OnTouchEnded(platform::Vector3) override {}
  void OnSingleTouchUp(platform::Vector3) override {}
};

}  // namespace Duoscope
