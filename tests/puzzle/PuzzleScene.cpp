/*
 * Builds the scene that the puzzle tests share: a model root, a switched-off effect template and a
 * probe listening on the event bus. Tests add parts below the model, select them and then read the
 * outcome from the probe, the effect copies and the shader names.
 */
#include "puzzle/PuzzleScene.h"

namespace testing_support {

using Duoscope::Consts;
using Duoscope::EventManager;
using Duoscope::MakeListener;

DUOSCOPE_DEFINE_COMPONENT(PuzzleEventProbe)
void PuzzleEventProbe::Reflect(platform::TypeBuilder<PuzzleEventProbe>&) {}

void PuzzleEventProbe::OnEnable() {
  EventManager::Instance()->StartListening<platform::Object>(Consts::Event_OnDifferentPartSelected,
                                                              MakeListener(this, &PuzzleEventProbe::OnSelected));
  EventManager::Instance()->StartListening(Consts::Event_OnAllDifferentPartFound,
                                           MakeListener(this, &PuzzleEventProbe::OnAllFound));
}

// Must mirror OnEnable() in name, payload kind and operation. The listeners are built anew and
// match by equality, so a difference in any of these would leave a registration behind.
void PuzzleEventProbe::OnDisable() {
  EventManager::Instance()->StopListening<platform::Object>(Consts::Event_OnDifferentPartSelected,
                                                             MakeListener(this, &PuzzleEventProbe::OnSelected));
  EventManager::Instance()->StopListening(Consts::Event_OnAllDifferentPartFound,
                                          MakeListener(this, &PuzzleEventProbe::OnAllFound));
}

namespace {
platform::ParticleSystem& MakeTemplate() {
  platform::SceneObject& object = platform::SceneObject::Create("SelectionEffect");
  auto& system = object.AddComponent<platform::ParticleSystem>();
  system.SetStartLifetime(platform::MinMaxCurve::Range(1.0f, 2.0f));
  // No mesh is set here; the tests expect the copy made for a part to carry one.
  system.Shape().SetShapeType(platform::ParticleShapeType::Mesh);
  object.SetActive(false);  // a template, never played itself
  return system;
}
}  // namespace

// The template gets no parent, which keeps it out of Effects(), as that looks only at children of
// the model.
PuzzleScene::PuzzleScene()
    : model(platform::SceneObject::Create("Model")),
      effectTemplate(MakeTemplate()),
      probe(platform::SceneObject::Create("Probe").AddComponent<PuzzleEventProbe>()) {}

Duoscope::DifferentPart& PuzzleScene::MakePart(const std::string& name, const std::string& layer,
                                               platform::Vector3 position, platform::Transform* parent) {
  platform::SceneObject& object = platform::SceneObject::Create(name, parent ? parent : &model.GetTransform());
  object.SetLayer(Layer(layer));
  // Relative to the parent, so it equals the world position only while the parents are not moved,
  // turned or scaled.
  object.GetTransform().SetLocalPosition(position);
  object.AddComponent<platform::MeshFilter>().SetSharedMesh(platform::Primitives::Cube());
  // Each part gets a material of its own, so a highlight on one part cannot show on another.
  object.AddComponent<platform::MeshRenderer>().SetSharedMaterial(
      platform::Material::Create(platform::Shader::Find("Duoscope/Lit")));
  return object.AddComponent<Duoscope::DifferentPart>();
}

std::vector<platform::SceneObject*> PuzzleScene::Effects() const {
  std::vector<platform::SceneObject*> effects;
  for (const auto& child : model.Children()) {
    // The name must stay the one MakeTemplate() uses. Destroyed children can still be listed,
    // hence the first check.
    if (!child->IsDestroyed() && child->Name() == "SelectionEffect") effects.push_back(child.get());
  }
  return effects;
}

std::string PuzzleScene::ShaderOf(const platform::Component& part) {
  // Without a renderer or a material the result is an empty string, so a comparison fails instead
  // of crashing.
  const auto* renderer = part.GetComponent<platform::Renderer>();
  return renderer && renderer->SharedMaterial() ? renderer->SharedMaterial()->Shader().Name() : "";
}

}  // namespace testing_support
