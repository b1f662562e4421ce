/*
 * Manages a renderer's material slots and computes world-space bounds. The first slot is held
 * apart from the rest, and the list accessors join and split the two. Material() swaps the first
 * slot's shared material for a private copy on demand, and OnDestroy destroys that copy only if
 * this renderer made it.
 */
#include <cmath>

#include "platform/render/renderer.h"

namespace platform {

DUOSCOPE_DEFINE_COMPONENT(Renderer)

void Renderer::Reflect(TypeBuilder<Renderer>& type) {
  type.Property("sharedMaterial", &Renderer::SharedMaterial, &Renderer::SetSharedMaterial, member::kSerialized)
      .Property("sharedMaterials", &Renderer::SharedMaterials, &Renderer::SetSharedMaterials, member::kSerialized);
}

void Renderer::SetSharedMaterial(Ref<platform::Material> material) {
  _sharedMaterial = material;
  _moreMaterials.clear();
}

std::vector<Ref<platform::Material>> Renderer::SharedMaterials() const {
  std::vector<Ref<platform::Material>> all;
  // With no first material but later ones present, the null first slot is still returned so the
  // others keep their indices.
  if (!_sharedMaterial && _moreMaterials.empty()) return all;
  all.push_back(_sharedMaterial);
  all.insert(all.end(), _moreMaterials.begin(), _moreMaterials.end());
  return all;
}

void Renderer::SetSharedMaterials(std::vector<Ref<platform::Material>> materials) {
  _sharedMaterial = materials.empty() ? Ref<platform::Material>() : materials.front();
  // The offset is 0 for an empty list, since begin() + 1 would step past its end.
  _moreMaterials.assign(materials.begin() + (materials.empty() ? 0 : 1), materials.end());
}

platform::Material* Renderer::Material() {
  platform::Material* shared = _sharedMaterial.Get();
  if (!shared) return nullptr;
  // The slot already holds this renderer's own material, so repeated calls return the same object
  // instead of copying again.
  if (shared == _ownMaterial.Get()) return shared;
  // An earlier copy may have been handed on, so it stays.
  platform::Material& copy = platform::Material::CreateCopy(*shared);
  copy.SetName(shared->Name() + " (Instance)");
  _ownMaterial = copy;
  _madeOwnMaterial = true;
  _sharedMaterial = copy;
  return &copy;
}

// The given material counts as the renderer's own, so Material() returns it uncopied, but the
// cleared flag keeps OnDestroy from destroying it. Slots after the first are left as they are.
void Renderer::SetMaterial(Ref<platform::Material> material) {
  _sharedMaterial = material;
  _ownMaterial = material;
  _madeOwnMaterial = false;
}

void Renderer::OnDestroy() {
  if (_madeOwnMaterial) Destroy(_ownMaterial.Get());
}

Bounds TransformBounds(const Bounds& local, const Matrix4x4& localToWorld) {
  // The box around the eight transformed corners: each world half-extent is
  // the sum of the local half-extents along the matrix's absolute row.
  Vector3 extents;
  for (int row = 0; row < 3; ++row) {
    // Absolute values keep rotations from cancelling extents: turned 90 degrees about y, local
    // extents (1, 2, 3) become (3, 2, 1).
    extents[row] = std::fabs(localToWorld(row, 0)) * local.extents.x +
                   std::fabs(localToWorld(row, 1)) * local.extents.y +
                   std::fabs(localToWorld(row, 2)) * local.extents.z;
  }
  Bounds world;
  world.center = localToWorld.MultiplyPoint3x4(local.center);
  world.extents = extents;
  return world;
}

}  // namespace platform
