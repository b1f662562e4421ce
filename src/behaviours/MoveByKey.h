#pragma once
// MoveByKey: moves the object along the world axes while arrow keys are held.
// Up and down move along z, or along y while the right Alt key is held; left
// and right move along x. At most one axis moves per step.

#include <cstdint>

#include "platform/engine.h"

namespace Duoscope {

class MoveByKey final : public platform::Component {
  DUOSCOPE_COMPONENT(MoveByKey, platform::Component)
 public:
  /// When the movement is applied; values as stored in scene data (any other
  /// number never moves).
  enum class UpdateType : int32_t { Update = 0, FixedUpdate = 1, LateUpdate = 2 };
  DUOSCOPE_ENUM_NAMES(UpdateType, Update, FixedUpdate, LateUpdate)

  /// World units per second.
  float speed = 1.0f;
  UpdateType updateType = UpdateType::Update;

 protected:
  void OnFrame() override;
  void OnPhysicsStep() override;
  void OnAfterFrame() override;

 private:
  void UpdatePosition();
};

}  // namespace Duoscope
