/*
 * Exposes a box's centre and size as serialized properties, whose setters store the value and then
 * call ShapeChanged.
 */
#include "platform/physics.h"

namespace platform {

DUOSCOPE_DEFINE_COMPONENT(BoxCollider)

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& type) {
  type.Property("center", &BoxCollider::Center, &BoxCollider::SetCenter, member::kSerialized)
      .Property("size", &BoxCollider::Size, &BoxCollider::SetSize, member::kSerialized);
}

void BoxCollider::SetCenter(const Vector3& center) {
  // Assigned before ShapeChanged, so anything that call reads is already the new centre.
  _center = center;
  ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& size) {
  _size = size;
  ShapeChanged();
}

}  // namespace platform
