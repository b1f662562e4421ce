/*
 * Swaps a collider's mesh and signals a shape change every time, even for the mesh already set.
 */
#include "platform/physics.h"

namespace platform {

DUOSCOPE_DEFINE_COMPONENT(MeshCollider)

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& type) {
  type.Property("sharedMesh", &MeshCollider::SharedMesh, &MeshCollider::SetSharedMesh, member::kSerialized);
}

void MeshCollider::SetSharedMesh(Ref<Mesh> mesh) {
  _sharedMesh = mesh;
  ShapeChanged();
}

}  // namespace platform
