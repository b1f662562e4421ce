/*
 * Turns the target a little on each physics step while `_isRotating` is set. Direction and running
 * state are kept apart: SetDirection changes only the first, StopRotation only the second, and
 * StartRotation both. OnCreate has to come first, because it notes the start speed that the decay
 * and the resets return to. In sequential mode a trigger exit moves the index on, and the branch
 * found there picks the next direction.
 */
#include "behaviours/AutoRotation.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/time.h"

namespace Duoscope {

DUOSCOPE_DEFINE_COMPONENT(AutoRotation)

void AutoRotation::Reflect(platform::TypeBuilder<AutoRotation>& type) {
  using platform::member::kPrivate;
  type.Field("accel", &AutoRotation::accel)
      .Field("dampingRate", &AutoRotation::dampingRate)
      .Field("rotationAxis", &AutoRotation::rotationAxis)
      .Field("playOnAwake", &AutoRotation::playOnAwake)
      .Field("targetObject", &AutoRotation::targetObject)
      .Field("initialDirection", &AutoRotation::initialDirection)
      .Field("isSequential", &AutoRotation::isSequential)
      .Field("sequenceList", &AutoRotation::sequenceList)
      .Field("_direction", &AutoRotation::_direction, kPrivate)
      .Field("_sequentialIndex", &AutoRotation::_sequentialIndex, kPrivate)
      .Field("_initialAccel", &AutoRotation::_initialAccel, kPrivate)
      .Field("_isRotating", &AutoRotation::_isRotating, kPrivate)
      .Property("Direction", &AutoRotation::Direction, &AutoRotation::SetDirection)
      .Property("SequentialIndex", &AutoRotation::SequentialIndex, &AutoRotation::SetSequentialIndex)
      .Property("IsRotating", &AutoRotation::IsRotating, &AutoRotation::SetIsRotating);
}

// Setting the direction it already has returns early, so a raised speed survives a repeated start.
void AutoRotation::SetDirection(RotationDirection direction) {
  if (direction == _direction) return;
  _direction = direction;
  accel = _initialAccel;
}

void AutoRotation::SetSequentialIndex(int32_t value) {
  // The raw value is compared before it is wrapped. With three entries, 4 is stored as 1 and -4 as
  // -1.
  if (sequenceList.empty() || value == _sequentialIndex) return;
  // C++'s % truncates, so the remainder keeps the value's sign.
  _sequentialIndex = value % static_cast<int32_t>(sequenceList.size());
}

void AutoRotation::OnCreate() {
  // Noted even when nothing starts here, since a later start or trigger exit relies on it.
  _initialAccel = accel;
  if (!playOnAwake && !isSequential) return;
  if (!targetObject) return;
  StartRotation(isSequential ? GetDirectionWithCurrentBranchType() : initialDirection);
}

// None doesn't stop a turning target; a caller that wants it to stand still calls StopRotation
// first.
void AutoRotation::StartRotation(RotationDirection direction) {
  SetDirection(direction);
  if (direction != RotationDirection::None) _isRotating = true;
}

void AutoRotation::StopRotation() { _isRotating = false; }

void AutoRotation::Rotate(float angle) {
  platform::SceneObject* target = targetObject.Get();
  if (!target) return;
  target->GetTransform().RotateAround(GetTransform().Position(), rotationAxis, angle);
}

void AutoRotation::OnPhysicsStep() {
  if (!_isRotating) return;
  const float sign = _direction == RotationDirection::Clockwise ? 1.0f : -1.0f;
  const float step = platform::Time::PhysicsStepDuration();
  // Only the part above the start speed decays. With a start of 10, a speed of 30, a damping rate
  // of 2 and a step of 0.02 s, the excess of 20 loses 0.8: the speed becomes 29.2 and this step
  // turns 0.584 degrees. The outer maximum stops a large rate from overshooting, and also lifts a
  // speed set below the start value back to it.
  const float excess = std::max(0.0f, accel - _initialAccel);
  accel = std::max(_initialAccel, accel - excess * dampingRate * step);
  Rotate(sign * (step * accel));
}

void AutoRotation::OnTriggerExit(platform::Collider& /*other*/) {
  if (!isSequential) return;
  // Stopping comes first because a straight branch yields None, which would leave the target
  // turning. With an empty list the branch is Invalid, so the target stays stopped too.
  StopRotation();
  if (!sequenceList.empty()) {
    _sequentialIndex = (_sequentialIndex + 1) % static_cast<int32_t>(sequenceList.size());
  }
  StartRotation(GetDirectionWithCurrentBranchType());
}

AutoRotation::BranchType AutoRotation::GetCurrentBranchType() const {
  if (_sequentialIndex < 0) {
    throw std::out_of_range("sequenceList index " + std::to_string(_sequentialIndex) + " is out of range");
  }
  // Reached with an empty list, or when the list was shortened after the index was stored.
  if (static_cast<size_t>(_sequentialIndex) >= sequenceList.size()) return BranchType::Invalid;
  return sequenceList[static_cast<size_t>(_sequentialIndex)];
}

AutoRotation::RotationDirection AutoRotation::GetDirectionWithBranchType(BranchType branchType) {
  switch (branchType) {
    case BranchType::Left:
      return RotationDirection::Anticlockwise;
    case BranchType::Right:
      return RotationDirection::Clockwise;
    // Straight and Invalid both mean no turning.
    default:
      return RotationDirection::None;
  }
}

AutoRotation::RotationDirection AutoRotation::GetDirectionWithCurrentBranchType() const {
  return GetDirectionWithBranchType(GetCurrentBranchType());
}

}  // namespace Duoscope
