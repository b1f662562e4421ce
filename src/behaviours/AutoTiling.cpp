/*
 * Gives the renderer its own copy of its material and sets the copy's texture scale from the
 * object's size, so that the texture keeps its proportions when the object is stretched. Each
 * frame tries Initialize until a copy exists; from then on a frame retiles when the transform
 * reports a change. If the renderer turns out to carry another material, TileTexture gives up the
 * copy and clears `_isInitialized`, which lets a later frame start over with the new one.
 */
#include "behaviours/AutoTiling.h"

#include <cmath>

#include "platform/log.h"

namespace Duoscope {

DUOSCOPE_DEFINE_COMPONENT(AutoTiling)

void AutoTiling::Reflect(platform::TypeBuilder<AutoTiling>& type) {
  using platform::member::kPrivate;
  type.Field("repeatAxis", &AutoTiling::repeatAxis)
      .Field("repeatCount", &AutoTiling::repeatCount)
      .Field("_renderer", &AutoTiling::_renderer, kPrivate)
      .Field("_meshFilter", &AutoTiling::_meshFilter, kPrivate)
      .Field("_material", &AutoTiling::_material, kPrivate)
      .Field("_originalMaterial", &AutoTiling::_originalMaterial, kPrivate)
      .Field("_isInitialized", &AutoTiling::_isInitialized, kPrivate);
}

namespace {
// 1 + 4 + 8 + 16 + 32: hidden, not editable, never saved or unloaded.
constexpr platform::HideFlags kCloneFlags = platform::HideFlags::HideAndDontSave;
}  // namespace

// Looked up on first use, and again whenever the stored reference has become empty.
platform::Renderer* AutoTiling::Renderer() {
  if (!_renderer) _renderer = GetComponent<platform::Renderer>();
  return _renderer.Get();
}

platform::MeshFilter* AutoTiling::MeshFilter() {
  if (!_meshFilter) _meshFilter = GetComponent<platform::MeshFilter>();
  return _meshFilter.Get();
}

// Works on a copy because a shared material may be used by other objects, whose tiling must not
// change. It needs a renderer with a material and does nothing while an earlier copy is still
// held. Nothing is tiled here; that follows on a later frame.
void AutoTiling::Initialize() {
  if (_isInitialized) return;
  if (_material) return;
  platform::Renderer* renderer = Renderer();
  if (!renderer || !renderer->SharedMaterial()) return;

  _originalMaterial = renderer->SharedMaterial();
  platform::Material& copy = platform::Material::CreateCopy(*_originalMaterial);
  copy.SetName(_originalMaterial->Name() + "_clone");
  copy.SetHideFlags(kCloneFlags);
  _material = copy;
  renderer->SetSharedMaterial(_material);
  _isInitialized = true;
}

void AutoTiling::OnFrame() {
  if (_isInitialized) {
    platform::Transform& transform = GetTransform();
    if (transform.HasChanged()) {
      TileTexture();
      // Cleared after use, or every following frame would tile again. A new `repeatCount` or
      // `repeatAxis` doesn't set this flag by itself.
      transform.SetHasChanged(false);
    }
    return;
  }
  platform::Renderer* renderer = Renderer();
  if (!renderer) return;
  const platform::HideFlags flags = renderer->GetHideFlags();
  // A renderer with other hide flags keeps its shared material.
  if (flags == platform::HideFlags::None || platform::HasAllFlags(flags, platform::HideFlags::DontSaveInEditor)) {
    Initialize();
  }
}

void AutoTiling::OnDestroy() {
  if (_isInitialized) DeleteCreatedMaterial();
}

// Once a copy is in use, assigning a different material makes TileTexture notice the mismatch and
// drop the copy; the new material is itself copied on a later frame.
void AutoTiling::UpdateMaterial(platform::Ref<platform::Material> material) {
  if (platform::Renderer* renderer = Renderer()) renderer->SetSharedMaterial(material);
  TileTexture();
}

void AutoTiling::TileTexture() {
  if (!_isInitialized || !_material) return;
  platform::MeshFilter* meshFilter = MeshFilter();
  if (!meshFilter || !meshFilter->SharedMesh()) return;

  platform::Renderer* renderer = Renderer();
  // Someone has put another material on the renderer, so the copy no longer shows and scaling it
  // would be useless.
  if (renderer && renderer->SharedMaterial() != _material.Get()) {
    DeleteCreatedMaterial();
    _isInitialized = false;
    return;
  }

  const platform::Vector3 bounds = meshFilter->SharedMesh()->LocalBounds().Size();
  // Local scale only: the scale of parents doesn't count.
  const platform::Vector3 scale = GetTransform().LocalScale();
  const float n = repeatCount;
  // Object extents along each local axis.
  const float ex = scale.x * bounds.x;
  const float ey = scale.y * bounds.y;
  const float ez = scale.z * bounds.z;

  platform::Vector2 tiling{1.0f, 1.0f};
  const auto axis = static_cast<int32_t>(repeatAxis);
  // A value outside 0 to 4 skips the calculation and sets the scale to 1 x 1.
  if (axis >= 0 && axis <= 4) {
    if ((repeatAxis == RepeatAxis::XZ_RepeatedX || repeatAxis == RepeatAxis::XZ_RepeatedZ) && n <= 0) return;
    // Without a texture, or with a zero size or extent, the quotients are not
    // finite: the tiling stays as it is.
    const platform::Texture* texture = _material->MainTexture();
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return;
    const float w = static_cast<float>(texture->Width());
    const float h = static_cast<float>(texture->Height());
    switch (repeatAxis) {
      case RepeatAxis::X:
        if (ex == 0 || ez == 0) return;
        // One repeat fills the z extent, and its width follows from the texture's proportions.
        // With extents 6 by 2 and a texture of 256 x 128, a repeat is 4 wide, so 1.5 fit along x.
        tiling = {ex / ((ez / h) * w), 1.0f};
        break;
      case RepeatAxis::Y:
        if (ey == 0 || ex == 0) return;
        // The same with the x extent filled by one repeat: x 2, y 6 and a texture of 128 x 256
        // give a repeat 4 high and a scale of 1.5. Z works alike.
        tiling = {1.0f, ey / ((ex / w) * h)};
        break;
      case RepeatAxis::Z:
        if (ez == 0 || ex == 0) return;
        tiling = {1.0f, ez / ((ex / w) * h)};
        break;
      case RepeatAxis::XZ_RepeatedX:
        if (ex == 0 || ez == 0) return;
        // The count fixes the repeats along x, and those along z follow. With 4 repeats over an x
        // extent of 8 and a square texture, each is 2 by 2, so a z extent of 6 takes 3.
        tiling = {n, ez / ((ex / (n * w)) * h)};
        break;
      case RepeatAxis::XZ_RepeatedZ:
        if (ex == 0 || ez == 0) return;
        // The mirror case: 2 repeats over a z extent of 6 are 3 deep, so with a square texture an
        // x extent of 9 takes 3.
        tiling = {ex / ((ez / (n * h)) * w), n};
        break;
    }
    if (!std::isfinite(tiling.x) || !std::isfinite(tiling.y)) return;
  }
  _material->SetMainTextureScale(tiling);
}

void AutoTiling::DeleteCreatedMaterial() {
  if (!_material) return;
  // The copy made by Initialize carries these flags. A material without them is logged and left
  // alone, so that an asset is not destroyed by mistake.
  if (platform::HasAllFlags(_material->GetHideFlags(), platform::HideFlags::DontSave)) {
    platform::Destroy(_material.Get());
  } else {
    platform::Log::Format("flag of {0} isn't DontSave", _material->Name());
  }
}

}  // namespace Duoscope
