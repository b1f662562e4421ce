#pragma once
// Pointer-on-collider notifications for the primary pointer.
//
// When the primary button goes down, the ray from the main camera through the
// pointer picks the nearest collider (default query layers, up to the
// camera's far-plane distance); the active and enabled components on that collider's
// object get their press hook. While the button is held they get the drag
// hook once per frame, and the release hook in the frame it goes up. A button
// that goes down and up within one frame gives a press and a release. An
// object destroyed meanwhile is dropped without a release.

#include <vector>

#include "platform/engine.h"

namespace engine {

class PointerEvents {
 public:
  /// Sends this frame's notifications; once per frame, after the physics steps.
  void Run();
  /// Forgets the pressed object without notifying it (the scene is going away).
  void Clear() { _pressed = {}; }

 private:
  /// Casts the ray through the pointer; the hit collider's object, or null.
  static platform::SceneObject* ObjectUnderPointer();
  void Send(platform::SceneObject& object, platform::HookMask hook);

  platform::Ref<platform::SceneObject> _pressed;
  std::vector<platform::Component*> _recipients;
};

}  // namespace engine
