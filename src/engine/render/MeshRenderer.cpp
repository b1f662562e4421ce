/*
 * Lists mesh renderers for drawing while they exist, and works out world bounds from the mesh of
 * the MeshFilter on the same object.
 */
#include "engine/render/Drawables.h"
#include "platform/render/renderer.h"

namespace platform {

DUOSCOPE_DEFINE_COMPONENT(MeshRenderer)

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& /*type*/) {}

void MeshRenderer::OnCreate() { engine::MeshRenderers().Add(*this); }

void MeshRenderer::OnDestroy() {
  engine::MeshRenderers().Remove(*this);
  Renderer::OnDestroy();
}

Bounds MeshRenderer::Bounds() const {
  const Transform& transform = GetTransform();
  const MeshFilter* filter = GetComponent<MeshFilter>();
  const platform::Mesh* mesh = filter ? filter->SharedMesh() : nullptr;
  // Without a filter or mesh the bounds shrink to a point at the object's position.
  if (!mesh) return platform::Bounds(transform.Position(), Vector3::Zero());
  return TransformBounds(mesh->LocalBounds(), transform.LocalToWorldMatrix());
}

}  // namespace platform
