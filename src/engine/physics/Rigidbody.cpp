/*
 * Ties a rigid body to the running world's physics module from creation to destruction. It keeps
 * no position of its own here: reads and writes go straight to the transform.
 */
#include "engine/physics/PhysicsSystem.h"

namespace platform {

DUOSCOPE_DEFINE_COMPONENT(Rigidbody)

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& type) {
  // Velocity lacks the serialized flag that the other two properties carry.
  type.Property("isKinematic", &Rigidbody::IsKinematic, &Rigidbody::SetIsKinematic, member::kSerialized)
      .Property("useGravity", &Rigidbody::UseGravity, &Rigidbody::SetUseGravity, member::kSerialized)
      .Property("velocity", &Rigidbody::Velocity, &Rigidbody::SetVelocity);
}

Vector3 Rigidbody::Position() const { return GetTransform().Position(); }

void Rigidbody::SetPosition(const Vector3& position) {
  // The move marks the colliders below, so queries see it at once.
  GetTransform().SetPosition(position);
}

void Rigidbody::OnCreate() {
  if (auto* physics = engine::PhysicsSystem::Current()) physics->AddBody(*this);
}

void Rigidbody::OnDestroy() {
  if (auto* physics = engine::PhysicsSystem::Current()) physics->RemoveBody(*this);
}

}  // namespace platform
