#include "platform/render/renderer.h"

namespace platform {

DUOSCOPE_DEFINE_COMPONENT(MeshFilter)

void MeshFilter::Reflect(TypeBuilder<MeshFilter>& type) {
  // A template's copy shares the mesh and makes its own copy when asked.
  type.Property("sharedMesh", &MeshFilter::SharedMesh, &MeshFilter::SetSharedMesh, member::kSerialized);
}

void MeshFilter::SetSharedMesh(Ref<platform::Mesh> mesh) { _sharedMesh = mesh; }

platform::Mesh* MeshFilter::Mesh() {
  platform::Mesh* shared = _sharedMesh.Get();
  if (!shared) return nullptr;
  if (shared == _ownMesh.Get()) return shared;
  // An earlier copy may have been handed on, so it stays.
  platform::Mesh& copy = platform::Mesh::CreateCopy(*shared);
  _ownMesh = copy;
  _madeOwnMesh = true;
  _sharedMesh = copy;
  return &copy;
}

void MeshFilter::SetMesh(Ref<platform::Mesh> mesh) {
  _sharedMesh = mesh;
  _ownMesh = mesh;
  _madeOwnMesh = false;
}

void MeshFilter::OnDestroy() {
  if (_madeOwnMesh) Destroy(_ownMesh.Get());
}

}  // namespace platform
