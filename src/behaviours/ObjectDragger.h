#pragma once
// ObjectDragger: the object follows the point under the pointer at its own
// depth from the camera, keeping the grab offset it had when the press began,
// on a plane where one world coordinate is pinned. It moves its transform, or
// its rigid body by position or by velocity.
//
// Presses reach it from the engine when the primary button goes down with the
// pointer on the object's collider; in screen-touch mode the physics step also
// polls the pointer, so a press anywhere on the screen drags it.
//
// Rigid body: kinematic at rest when controlRigidbodyVelocity is set, and the
// other way round while dragged.

#include <cstdint>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace Duoscope {

class ObjectDragger : public platform::Component {
  DUOSCOPE_COMPONENT(ObjectDragger, platform::Component)
 public:
  /// The world coordinate that dragging pins; values as stored in scene data
  /// (any other number pins nothing).
  enum class FixedAxis : int32_t { X = 0, Y = 1, Z = 2 };
  DUOSCOPE_ENUM_NAMES(FixedAxis, X, Y, Z)

  /// Maps between screen and world; the main camera when missing before the first frame.
  platform::Ref<platform::Camera> targetCamera;
  FixedAxis fixedAxis = FixedAxis::Z;
  /// The value of the pinned coordinate.
  float fixedAxisPosition = 0.0f;
  /// Poll the pointer each physics step and drag on a press anywhere.
  bool screenTouchOperation = false;
  /// With a rigid body, drive it by velocity instead of by position.
  bool controlRigidbodyVelocity = false;

 protected:
  void OnCreate() override;
  void OnBeforeFirstFrame() override;
  void OnPhysicsStep() override;
  void OnPointerPress() override;
  /// A drag without a press starts one.
  void OnPointerDrag() override;
  void OnPointerRelease() override;

  /// The rigid body on this object at creation, if any.
  platform::Ref<platform::Rigidbody> _rigidbody;

 private:
  void UpdatePosition();

  bool _isMouseDown = false;
  /// The object's position in screen space (z: depth from the camera).
  platform::Vector3 _screenPoint;
  /// Object position minus the world point under the pointer at the press.
  platform::Vector3 _offset;
};

}  // namespace Duoscope
