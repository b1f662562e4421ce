#pragma once
// Mesh holders and renderers. Part of platform/render.h; include that instead.
//
// A renderer draws its object with its material for every camera whose
// culling mask takes in the object's layer (Camera::Sees).
//
// Shared and own copies: SharedMesh and SharedMaterial are the assets as
// given, possibly used by many objects. Mesh() and Material() make a copy for
// this component on first access, put it in place of the shared asset and
// return it from then on. Setting a shared asset again drops the link to the
// copy (the next access copies the new asset; the old copy stays, as it may
// have been handed on). The component destroys the copy it holds when it is
// destroyed itself.

#include <vector>

#include "platform/math.h"
#include "platform/mesh.h"
#include "platform/reflection.h"
#include "platform/render/material.h"
#include "platform/scene.h"

namespace platform {

/// Holds the mesh that the object's renderer draws.
class MeshFilter final : public Component {
  DUOSCOPE_COMPONENT(MeshFilter, Component)
 public:
  MeshFilter() = default;

  /// The mesh as given (null when none).
  platform::Mesh* SharedMesh() const { return _sharedMesh.Get(); }
  void SetSharedMesh(Ref<platform::Mesh> mesh);
  /// This filter's own copy of the shared mesh, made on first access; null
  /// without a shared mesh.
  platform::Mesh* Mesh();
  /// Uses `mesh` as this filter's own mesh: it becomes the shared mesh and
  /// Mesh() returns it without copying. The filter does not destroy it.
  void SetMesh(Ref<platform::Mesh> mesh);

 protected:
  void OnDestroy() override;

 private:
  Ref<platform::Mesh> _sharedMesh;
  Ref<platform::Mesh> _ownMesh;
  bool _madeOwnMesh = false;
};

/// Base of everything that draws an object.
class Renderer : public Component {
  DUOSCOPE_COMPONENT(Renderer, Component)
 public:
  /// The material as given (null when none): the first of SharedMaterials.
  platform::Material* SharedMaterial() const { return _sharedMaterial.Get(); }
  /// Makes `material` the only one, drawing every sub-mesh.
  void SetSharedMaterial(Ref<platform::Material> material);
  /// One material per sub-mesh of the mesh, in order; a sub-mesh past the
  /// end of the list draws with the last one.
  std::vector<Ref<platform::Material>> SharedMaterials() const;
  /// SharedMaterials()[min(index, count - 1)] without copying the list; null without materials.
  platform::Material* SharedMaterialAt(size_t index) const {
    const size_t at = index < _moreMaterials.size() ? index : _moreMaterials.size();
    return at == 0 ? _sharedMaterial.Get() : _moreMaterials[at - 1].Get();
  }
  void SetSharedMaterials(std::vector<Ref<platform::Material>> materials);
  /// This renderer's own copy of the shared material, made on first access;
  /// null without a shared material.
  platform::Material* Material();
  /// Uses `material` as this renderer's own material: it becomes the shared
  /// material and Material() returns it without copying. The renderer does
  /// not destroy it.
  void SetMaterial(Ref<platform::Material> material);

  /// The axis-aligned box around what it draws, in world space.
  virtual platform::Bounds Bounds() const = 0;

 protected:
  Renderer() = default;
  void OnDestroy() override;

 private:
  Ref<platform::Material> _sharedMaterial;
  // The materials after the first.
  std::vector<Ref<platform::Material>> _moreMaterials;
  Ref<platform::Material> _ownMaterial;
  bool _madeOwnMaterial = false;
};

/// Draws the mesh of the object's MeshFilter.
class MeshRenderer final : public Renderer {
  DUOSCOPE_COMPONENT(MeshRenderer, Renderer)
 public:
  MeshRenderer() = default;

  /// The box around the eight corners of the mesh's local bounds, placed by
  /// the transform; an empty box at the object's position without a mesh.
  platform::Bounds Bounds() const override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;
};

/// The box around the eight corners of `local` transformed by `localToWorld`.
Bounds TransformBounds(const Bounds& local, const Matrix4x4& localToWorld);

}  // namespace platform
