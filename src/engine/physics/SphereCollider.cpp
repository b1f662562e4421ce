/*
 * Exposes a sphere's centre and radius as serialized properties; both setters store first and then
 * report the change.
 */
#include "platform/physics.h"

namespace platform {

DUOSCOPE_DEFINE_COMPONENT(SphereCollider)

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& type) {
  type.Property("center", &SphereCollider::Center, &SphereCollider::SetCenter, member::kSerialized)
      .Property("radius", &SphereCollider::Radius, &SphereCollider::SetRadius, member::kSerialized);
}

void SphereCollider::SetCenter(const Vector3& center) {
  _center = center;
  // Runs even when the new centre equals the old one.
  ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
  _radius = radius;
  ShapeChanged();
}

}  // namespace platform
