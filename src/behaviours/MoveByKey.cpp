/*
 * Reads the arrow keys and shifts the object's world position by one step. The three engine
 * callbacks share UpdatePosition, and each calls it only when updateType names that callback, so
 * the setting decides when the move happens and not how.
 */
#include "behaviours/MoveByKey.h"

#include "platform/input.h"
#include "platform/time.h"

namespace Duoscope {

DUOSCOPE_DEFINE_COMPONENT(MoveByKey)

void MoveByKey::Reflect(platform::TypeBuilder<MoveByKey>& type) {
  type.Field("speed", &MoveByKey::speed).Field("updateType", &MoveByKey::updateType);
}

void MoveByKey::OnFrame() {
  if (updateType == UpdateType::Update) UpdatePosition();
}

void MoveByKey::OnPhysicsStep() {
  if (updateType == UpdateType::FixedUpdate) UpdatePosition();
}

void MoveByKey::OnAfterFrame() {
  if (updateType == UpdateType::LateUpdate) UpdatePosition();
}

void MoveByKey::UpdatePosition() {
  using platform::Input;
  using platform::KeyCode;
  // With speed 2 and a step of 0.02 the move is 0.04 units. A negative speed reverses the keys.
  const float step = speed * platform::Time::CurrentStep();
  platform::Vector3 movement;
  if (Input::GetKey(KeyCode::RightAlt)) {
    // Left and right are ignored while right Alt is held.
    if (Input::GetKey(KeyCode::UpArrow)) {
      movement.y = step;
    } else if (Input::GetKey(KeyCode::DownArrow)) {
      movement.y = -step;
    } else {
      return;
    }
  } else if (Input::GetKey(KeyCode::UpArrow)) {
    movement.z = step;
  } else if (Input::GetKey(KeyCode::DownArrow)) {
    movement.z = -step;
  } else if (Input::GetKey(KeyCode::LeftArrow)) {
    movement.x = -step;
  } else if (Input::GetKey(KeyCode::RightArrow)) {
    movement.x = step;
  } else {
    // With no arrow key held the transform is not written at all.
    return;
  }
  platform::Transform& transform = GetTransform();
  transform.SetPosition(transform.Position() + movement);
}

}  // namespace Duoscope
