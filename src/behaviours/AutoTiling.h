#pragma once
// AutoTiling: gives the object's renderer a private copy of its material and
// keeps the copy's main-texture tiling in step with the object's size, so a
// texture on a scaled box or plane keeps its proportions (or repeats a set
// number of times along one axis).
//
// Lifetimes: the copy ("<source>_clone", hide flags 61) belongs to this
// component and is destroyed with it, or as soon as something else replaces
// the renderer's material; the next frame then copies the new material. The
// source material is never modified.

#include <cstdint>

#include "platform/engine.h"
#include "platform/render.h"

namespace Duoscope {

class AutoTiling final : public platform::Component {
  DUOSCOPE_COMPONENT(AutoTiling, platform::Component)
 public:
  /// The tiling rule; values as stored in scene data.
  enum class RepeatAxis : int32_t {
    X = 0,
    Y = 1,
    Z = 2,
    XZ_RepeatedX = 3,
    XZ_RepeatedZ = 4,
  };
  DUOSCOPE_ENUM_NAMES(RepeatAxis, X, Y, Z, XZ_RepeatedX, XZ_RepeatedZ)

  RepeatAxis repeatAxis = RepeatAxis::X;
  /// Repeat count of the two XZ_ rules; 0 or less leaves the tiling as it is.
  float repeatCount = 1.0f;

  /// Puts `material` on the renderer as its shared material, then re-tiles.
  /// Another material than the copy replaces the copy at the next frame.
  void UpdateMaterial(platform::Ref<platform::Material> material);

 protected:
  void OnBeforeFirstFrame() override { Initialize(); }
  void OnFrame() override;
  void OnDestroy() override;

 private:
  /// The renderer and mesh filter on the same object, looked up again while
  /// the cache is absent or destroyed.
  platform::Renderer* Renderer();
  platform::MeshFilter* MeshFilter();

  void Initialize();
  void TileTexture();
  void DeleteCreatedMaterial();

  platform::Ref<platform::Renderer> _renderer;
  platform::Ref<platform::MeshFilter> _meshFilter;
  platform::Ref<platform::Material> _material;
  platform::Ref<platform::Material> _originalMaterial;
  bool _isInitialized = false;
};

}  // namespace Duoscope
