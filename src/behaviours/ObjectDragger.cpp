/*
 * Turns pointer presses, drags and releases into motion of the object. A press records the gap
 * between object and pointer, a drag projects the pointer back into the world and adds that gap,
 * and a release puts the rigid body back in its resting state. Engine callbacks and physics-step
 * polling run the same three handlers, so _isMouseDown keeps a press or release reported twice
 * from acting twice.
 */
#include "behaviours/ObjectDragger.h"

#include "platform/input.h"
#include "platform/screen.h"
#include "platform/time.h"

namespace Duoscope {

DUOSCOPE_DEFINE_COMPONENT(ObjectDragger)

void ObjectDragger::Reflect(platform::TypeBuilder<ObjectDragger>& type) {
  using platform::member::kPrivate;
  type.Field("targetCamera", &ObjectDragger::targetCamera)
      .Field("fixedAxis", &ObjectDragger::fixedAxis)
      .Field("fixedAxisPosition", &ObjectDragger::fixedAxisPosition)
      .Field("screenTouchOperation", &ObjectDragger::screenTouchOperation)
      .Field("controlRigidbodyVelocity", &ObjectDragger::controlRigidbodyVelocity)
      .Field("_rigidbody", &ObjectDragger::_rigidbody, kPrivate)
      .Field("_isMouseDown", &ObjectDragger::_isMouseDown, kPrivate)
      .Field("_screenPoint", &ObjectDragger::_screenPoint, kPrivate)
      .Field("_offset", &ObjectDragger::_offset, kPrivate);
}

void ObjectDragger::OnCreate() {
  _rigidbody = GetComponent<platform::Rigidbody>();
  if (platform::Rigidbody* body = _rigidbody.Get()) body->SetIsKinematic(controlRigidbodyVelocity);
}

void ObjectDragger::OnBeforeFirstFrame() {
  if (!targetCamera) targetCamera = platform::Camera::Main();
}

void ObjectDragger::OnPhysicsStep() {
  if (!screenTouchOperation) return;
  if (platform::Input::PointerWentDown()) {
    OnPointerPress();
  } else if (platform::Input::PointerHeld()) {
    const float x = platform::Input::PointerPosition().x;
    // Leaving the screen sideways ends the drag; the height is not checked. When the held pointer
    // returns, OnPointerDrag finds no press and starts a new one with a new offset.
    if (x >= 0.0f && x <= static_cast<float>(platform::Screen::Width())) {
      OnPointerDrag();
    } else if (_isMouseDown) {
      OnPointerRelease();
    }
  } else if (platform::Input::PointerWentUp()) {
    OnPointerRelease();
  }
}

void ObjectDragger::OnPointerPress() {
  if (_isMouseDown) return;
  _isMouseDown = true;
  platform::Camera* camera = targetCamera.Get();
  if (!camera) return;
  const platform::Vector3 position = GetTransform().Position();
  _screenPoint = camera->WorldToScreenPoint(position);
  const platform::Vector3 pointer = platform::Input::PointerPosition();
  // With the object at x = 5 and the pointer over x = 4 the offset is 1, so a pointer moved to x =
  // 6 asks for x = 7 and the object does not jump to the pointer.
  _offset = position - camera->ScreenToWorldPoint({pointer.x, pointer.y, _screenPoint.z});
  // A kinematic body ignores velocity, so velocity mode must switch that off while dragging.
  if (platform::Rigidbody* body = _rigidbody.Get()) body->SetIsKinematic(!controlRigidbodyVelocity);
  UpdatePosition();
}

void ObjectDragger::OnPointerDrag() {
  if (_isMouseDown) {
    UpdatePosition();
  } else {
    OnPointerPress();
  }
}

void ObjectDragger::UpdatePosition() {
  platform::Camera* camera = targetCamera.Get();
  if (!camera) return;
  platform::Transform& transform = GetTransform();
  // The depth is taken again at each move because the object or the camera may have moved since
  // the press.
  _screenPoint = camera->WorldToScreenPoint(transform.Position());
  const platform::Vector3 pointer = platform::Input::PointerPosition();
  platform::Vector3 p = camera->ScreenToWorldPoint({pointer.x, pointer.y, _screenPoint.z}) + _offset;
  switch (fixedAxis) {
    case FixedAxis::X:
      p.x = fixedAxisPosition;
      break;
    case FixedAxis::Y:
      p.y = fixedAxisPosition;
      break;
    case FixedAxis::Z:
      p.z = fixedAxisPosition;
      break;
  }

  platform::Rigidbody* body = _rigidbody.Get();
  if (!body) {
    transform.SetPosition(p);
  } else if (controlRigidbodyVelocity) {
    // A zero step has no velocity that arrives in it: leave the body as it is.
    const float step = platform::Time::CurrentStep();
    // Closes the whole gap in one step: 0.5 units in 0.02 seconds needs a velocity of 25.
    if (step > 0.0f) body->SetVelocity((p - body->Position()) / step);
  } else {
    body->SetPosition(p);
  }
}

void ObjectDragger::OnPointerRelease() {
  if (!_isMouseDown) return;
  if (platform::Rigidbody* body = _rigidbody.Get()) {
    body->SetIsKinematic(controlRigidbodyVelocity);
    // Drops the velocity of the last drag step so it does not outlast the drag.
    if (controlRigidbodyVelocity) body->SetVelocity(platform::Vector3::Zero());
  }
  _isMouseDown = false;
}

}  // namespace Duoscope
