/*
 * Resolves one difference between the two camera views by moving objects between layers. The first
 * selection marks the part, puts a highlight material on a renderer, spawns a particle effect and
 * starts a timer. When the timer ends, the version seen by camera 1 becomes visible to both
 * cameras, the one seen only by camera 2 is hidden, and an event announces the part. The part's
 * current layer decides the roles at both steps, so the layer numbers looked up at creation must
 * be in place before a selection. A separate content check reports parts that are set up
 * incompletely.
 */
#include "puzzle/DifferentPart.h"

#include "messaging/EventManager.h"
#include "platform/tween.h"
#include "puzzle/Consts.h"
#include "puzzle/ParticleSystemDestroyer.h"
#include "utils/Utils.h"

namespace Duoscope {

using platform::Ref;
using platform::SceneObject;

DUOSCOPE_DEFINE_COMPONENT(DifferentPart)

void DifferentPart::Reflect(platform::TypeBuilder<DifferentPart>& type) {
  using platform::member::kPrivate;
  type.Field("counterpart", &DifferentPart::counterpart)
      .Property("SelectionParticle", &DifferentPart::SelectionParticle, &DifferentPart::SetSelectionParticle)
      .Property("SelectionAnimationDuration", &DifferentPart::SelectionAnimationDuration,
                &DifferentPart::SetSelectionAnimationDuration)
      .Field("_selectionParticle", &DifferentPart::_selectionParticle, kPrivate)
      .Field("_selectionAnimationDuration", &DifferentPart::_selectionAnimationDuration, kPrivate)
      .Field("_isSelected", &DifferentPart::_isSelected, kPrivate)
      .Field("_layerDefault", &DifferentPart::_layerDefault, kPrivate)
      .Field("_layerCam1", &DifferentPart::_layerCam1, kPrivate)
      .Field("_layerCam2", &DifferentPart::_layerCam2, kPrivate)
      .Field("_layerHidden", &DifferentPart::_layerHidden, kPrivate)
      .Field("_meshFilter", &DifferentPart::_meshFilter, kPrivate);
}

void DifferentPart::OnCreate() {
  using platform::Layers;
  _layerDefault = Layers::NameToLayer(Consts::Layer_DEFAULT);
  _layerCam1 = Layers::NameToLayer(Consts::Layer_CAM1);
  _layerCam2 = Layers::NameToLayer(Consts::Layer_CAM2);
  _layerHidden = Layers::NameToLayer(Consts::Layer_HIDDEN);
  _meshFilter = GetComponent<platform::MeshFilter>();
}

// Repeated selections do nothing, because the flag is set before the effect and the timer start.
void DifferentPart::Select() {
  if (!_isSelected) SelectInternal();
}

// Hiding changes only the layers of the object and its descendants. The object is not switched off
// here.
void DifferentPart::Hide() { Utils::SetLayerRecursively(&GetSceneObject(), _layerHidden); }

void DifferentPart::ShowInBothCameras() { Utils::SetLayerRecursively(&GetSceneObject(), _layerDefault); }

void DifferentPart::SelectInternal() {
  _isSelected = true;
  SceneObject* effect = CreateSelectionParticleObject();
  // Without an effect there is nothing to wait for, so the delay is 0 whatever duration is set.
  const float delay = effect ? _selectionAnimationDuration : 0.0f;
  // Linked to the part: a part destroyed meanwhile resolves nothing.
  platform::Tween::NewTimeline().InsertCallback(delay, [this] { OnSelectAnimationEnded(); }).SetLink(*this);
}

namespace {
platform::Mesh* MeshOf(const platform::MeshFilter* filter) { return filter ? filter->SharedMesh() : nullptr; }
}  // namespace

SceneObject* DifferentPart::CreateSelectionParticleObject() {
  const int32_t layer = GetSceneObject().Layer();
  DifferentPart* other = counterpart.Get();

  // Effect layer, shape mesh, placement source and highlight renderer, by the
  // part's layer: the effect takes the shape and place of the version that
  // view 2 will show after resolution.
  int32_t effectLayer = 0;
  platform::Mesh* shapeMesh = nullptr;
  platform::Transform* placement = nullptr;
  platform::Renderer* highlight = nullptr;
  // A part on the camera 1 layer is the version that stays, so its own mesh and place shape the
  // effect. The highlight goes to the counterpart, or to the part itself when it has none.
  if (layer == _layerCam1) {
    effectLayer = _layerCam2;
    shapeMesh = MeshOf(_meshFilter.Get());
    placement = &GetTransform();
    highlight = other ? other->GetComponent<platform::Renderer>() : GetComponent<platform::Renderer>();
  } else if (layer == _layerCam2 && !other) {
    effectLayer = _layerCam2;
    shapeMesh = MeshOf(_meshFilter.Get());
    placement = &GetTransform();
    highlight = GetComponent<platform::Renderer>();
  } else if (layer == _layerCam2) {
    // Here the counterpart is the version that stays: it gives mesh and place, while this part,
    // about to be hidden, takes the highlight.
    effectLayer = _layerCam2;
    shapeMesh = MeshOf(other->GetComponent<platform::MeshFilter>());
    placement = &other->GetTransform();
    highlight = GetComponent<platform::Renderer>();
  }

  if (highlight) {
    if (platform::Shader* rainbow = platform::Shader::Find("Custom/Rainbow")) {
      platform::Material& material = platform::Material::Create(*rainbow);
      const float extent = highlight->Bounds().extents.Magnitude();
      // Larger objects get a smaller amplitude: an extent of 1.5 gives 0.5, 10 gives 0.075 raised
      // to 0.1, and 0.25 gives 3 cut to 1.5. The test for zero avoids a division by zero.
      const float amplitude = extent > 0 ? platform::Mathf::Clamp(0.75f / extent, 0.1f, 1.5f) : 1.5f;
      material.SetFloat("_Amplitude", amplitude);
      material.SetFloat("_Glossiness", 0);
      // Never put back: a renderer that stays visible keeps the rainbow.
      highlight->SetSharedMaterial(material);
    }
  }

  platform::ParticleSystem* particle = _selectionParticle.Get();
  // The highlight above is applied even when no particle template is set.
  if (!particle) return nullptr;
  // The copy becomes a sibling of the part, not a child, so hiding the part later does not change
  // the effect's layer.
  SceneObject& copy = platform::Instantiate(particle->GetSceneObject(), GetTransform().Parent());
  // Templates wait in the scene switched off so that they never play
  // themselves; the copy is the effect, so it runs.
  copy.SetActive(true);
  if (placement) {
    copy.GetTransform().SetPosition(placement->Position());
    copy.GetTransform().SetRotation(placement->Rotation());
    copy.GetTransform().SetLocalScale(placement->LocalScale());
  }
  Utils::SetLayerRecursively(&copy, effectLayer);
  if (auto* system = copy.GetComponent<platform::ParticleSystem>()) system->Shape().SetMesh(Ref<platform::Mesh>(shapeMesh));
  copy.AddComponent<ParticleSystemDestroyer>();
  return &copy;
}

// The layer is read afresh, since resolving the counterpart may have moved this part during the
// delay. On any other layer nothing moves, but the event is still raised.
void DifferentPart::OnSelectAnimationEnded() {
  const int32_t layer = GetSceneObject().Layer();
  DifferentPart* other = counterpart.Get();
  if (layer == _layerCam1) {
    if (other) other->Hide();
    ShowInBothCameras();
  } else if (layer == _layerCam2) {
    Hide();
    // Only a counterpart still on the camera 1 layer is revealed; one already shown to both or
    // hidden stays as it is.
    if (other && other->GetSceneObject().Layer() == _layerCam1) other->ShowInBothCameras();
  }
  // The event follows the layer changes, so listeners find the views already updated.
  if (EventManager* bus = EventManager::Instance()) {
    bus->TriggerEvent<platform::Object>(Consts::Event_OnDifferentPartSelected, Ref<platform::Object>(this));
  }
}

// Layers are looked up by name here, so the check does not depend on the creation hook having run.
// Faults are appended and checking goes on after each, so one part can report several.
void DifferentPart::CheckContent(std::vector<platform::ContentFault>& faults) const {
  using platform::Layers;
  const platform::SceneObject& object = GetSceneObject();
  auto fault = [&](const platform::SceneObject& at, std::string what) { faults.push_back({&at, std::move(what)}); };
  if (!object.GetComponent<platform::MeshFilter>()) fault(object, "difference part without a MeshFilter");
  if (!object.GetComponent<platform::Renderer>()) fault(object, "difference part without a renderer");
  if (!object.GetComponent<platform::Collider>()) fault(object, "difference part without a collider");
  if (object.Layer() != Layers::NameToLayer("Cam1") && object.Layer() != Layers::NameToLayer("Cam2")) {
    fault(object, "difference part on layer \"" + Layers::LayerToName(object.Layer()) + "\", not \"Cam1\" or \"Cam2\"");
  }
  // Having no counterpart is valid: the difference then exists in one view only.
  if (const DifferentPart* other = counterpart.Get()) {
    if (other->GetSceneObject().Layer() == object.Layer()) {
      fault(object, "counterpart " + Utils::PathOf(other->GetSceneObject()) + " is on the same layer");
    }
  }
}

}  // namespace Duoscope
