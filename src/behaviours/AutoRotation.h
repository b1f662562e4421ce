#pragma once
// AutoRotation: spins a target object about a fixed world axis through this
// component's position. A speed raised from outside decays back to its start
// value. In sequential mode each collider leaving this object's trigger
// advances a list of branches (straight, left, right) that stop the target,
// or turn it anticlockwise or clockwise.

#include <cstdint>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"

namespace Duoscope {

class AutoRotation : public platform::Component {
  DUOSCOPE_COMPONENT(AutoRotation, platform::Component)
 public:
  /// Values as stored in scene data.
  enum class RotationDirection : int32_t { Clockwise = 0, Anticlockwise = 1, None = 2 };
  DUOSCOPE_ENUM_NAMES(RotationDirection, Clockwise, Anticlockwise, None)

  /// Values as stored in scene data.
  enum class BranchType : int32_t { Straight = 0, Left = 1, Right = 2, Invalid = 3 };
  DUOSCOPE_ENUM_NAMES(BranchType, Straight, Left, Right, Invalid)

  /// Angular speed in degrees per second; decays back to its value at creation.
  float accel = 1.0f;
  /// Decay rate of the speed above the start value, per second (0: none).
  float dampingRate = 0.0f;
  /// World-space axis through this component's position.
  platform::Vector3 rotationAxis{0.0f, 1.0f, 0.0f};
  /// Start at creation (ignored in sequential mode).
  bool playOnAwake = false;
  /// The object that is turned.
  platform::Ref<platform::SceneObject> targetObject;
  /// The direction of the start at creation, when not sequential.
  RotationDirection initialDirection = RotationDirection::Clockwise;
  /// Follow sequenceList, advancing whenever a collider leaves the trigger.
  bool isSequential = false;
  std::vector<BranchType> sequenceList;

  RotationDirection Direction() const { return _direction; }
  /// A different direction is stored and resets accel; nothing starts or stops.
  void SetDirection(RotationDirection direction);
  int32_t SequentialIndex() const { return _sequentialIndex; }
  /// Ignored for an empty list or the current value; otherwise stores the
  /// value modulo the list length, keeping the value's sign. A negative index
  /// makes the next read of the current branch throw std::out_of_range.
  void SetSequentialIndex(int32_t value);
  bool IsRotating() const { return _isRotating; }
  void SetIsRotating(bool rotating) { _isRotating = rotating; }

  /// Starts (or keeps) turning in `direction`; None only records it.
  virtual void StartRotation(RotationDirection direction);
  virtual void StopRotation();
  /// Turns the target once by `angle` degrees; nothing without a target.
  void Rotate(float angle);
  void ResetAcceleration() { accel = _initialAccel; }

 protected:
  void OnCreate() override;
  void OnPhysicsStep() override;
  void OnTriggerExit(platform::Collider& other) override;

  /// accel at creation.
  float _initialAccel = 0.0f;
  RotationDirection _direction = RotationDirection::Clockwise;
  int32_t _sequentialIndex = 0;
  bool _isRotating = false;

 private:
  /// The entry at _sequentialIndex; Invalid past the end or for an empty
  /// list. Throws std::out_of_range for a negative index.
  BranchType GetCurrentBranchType() const;
  static RotationDirection GetDirectionWithBranchType(BranchType branchType);
  RotationDirection GetDirectionWithCurrentBranchType() const;
};

}  // namespace Duoscope
