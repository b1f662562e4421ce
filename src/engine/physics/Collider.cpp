/*
 * Reports a collider's creation, enabling, disabling, destruction and shape changes to the current
 * PhysicsSystem, or to nobody when there is none. Setters reach it through ShapeChanged, which
 * raises the version first. Bounds and the attached body are worked out afresh on each call.
 */
#include "engine/physics/PhysicsSystem.h"

namespace platform {

DUOSCOPE_DEFINE_COMPONENT(Collider)

void Collider::Reflect(TypeBuilder<Collider>& type) {
  type.Property("isTrigger", &Collider::IsTrigger, &Collider::SetIsTrigger, member::kSerialized);
}

void Collider::SetIsTrigger(bool isTrigger) {
  if (_isTrigger == isTrigger) return;
  _isTrigger = isTrigger;
  ShapeChanged();
}

void Collider::ShapeChanged() {
  ++_shapeVersion;
  if (auto* physics = engine::PhysicsSystem::Current()) physics->ColliderChanged(*this);
}

Bounds Collider::WorldBounds() const {
  if (!IsAttached()) return {};
  engine::WorldShape shape;
  engine::ComputeWorldShape(*this, GetTransform().LocalToWorldMatrix(), shape);
  // With no shape, the box shrinks to a point at the transform's position.
  if (shape.kind == engine::ShapeKind::None) return Bounds(GetTransform().Position(), Vector3::Zero());
  Bounds bounds;
  bounds.SetMinMax(shape.bounds.lo, shape.bounds.hi);
  return bounds;
}

Rigidbody* Collider::AttachedRigidbody() const {
  // Nearest body wins, starting with the collider's own object; a destroyed object is skipped, yet
  // its parents are still searched.
  for (const SceneObject* object = &GetSceneObject(); object; object = object->Parent()) {
    if (object->IsDestroyed()) continue;
    if (auto* body = object->GetComponent<Rigidbody>()) return body;
  }
  return nullptr;
}

void Collider::OnCreate() {
  if (auto* physics = engine::PhysicsSystem::Current()) physics->AddCollider(*this);
}

void Collider::OnEnable() {
  if (auto* physics = engine::PhysicsSystem::Current()) physics->ColliderChanged(*this);
}

void Collider::OnDisable() {
  if (auto* physics = engine::PhysicsSystem::Current()) physics->ColliderDisabled(*this);
}

void Collider::OnDestroy() {
  if (auto* physics = engine::PhysicsSystem::Current()) physics->RemoveCollider(*this);
}

}  // namespace platform
