#include "app/DemoScene.h"

#include "app/LevelSupport.h"
#include "camera/AutoFocusOffset.h"
#include "camera/CameraHolder.h"
#include "input/DuoscopeUIHandler.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/postfx.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/vcam.h"
#include "puzzle/DifferentPart.h"
#include "puzzle/DuoscopeSceneManager.h"

namespace app {
namespace {

using platform::Color;
using platform::Mesh;
using platform::SceneObject;
using platform::Transform;
using platform::Vector3;

// Height of the middle of the house above the lawn.
constexpr float kHouseMiddle = 1.7f;

struct PieceDef {
  const char* name;
  Mesh& mesh;
  Color color;
  Vector3 position;
  Vector3 scale;
  Vector3 euler{};
  float glossiness = 0.2f;
};

// A lit piece of the model with a collider, so it takes taps (and blocks
// them for what lies behind).
SceneObject& Piece(const PieceDef& def, int32_t layer, Transform& parent, bool withCollider = true) {
  SceneObject& object = SceneObject::Create(def.name, &parent);
  object.SetLayer(layer);
  Transform& transform = object.GetTransform();
  transform.SetLocalPosition(def.position);
  transform.SetLocalEulerAngles(def.euler);
  transform.SetLocalScale(def.scale);
  object.AddComponent<platform::MeshFilter>().SetSharedMesh(def.mesh);
  platform::Material& material = platform::Material::Create(platform::Shader::Find("Duoscope/Lit"));
  material.SetColor(def.color);
  material.SetFloat("_Glossiness", def.glossiness);
  object.AddComponent<platform::MeshRenderer>().SetSharedMaterial(material);
  if (withCollider) {
    if (&def.mesh == &platform::Primitives::Sphere()) {
      object.AddComponent<platform::SphereCollider>();
    } else {
      object.AddComponent<platform::BoxCollider>();
    }
  }
  return object;
}

Duoscope::DifferentPart& Part(const PieceDef& def, int32_t layer, Transform& parent) {
  return Piece(def, layer, parent).AddComponent<Duoscope::DifferentPart>();
}

// A camera under the rig on its view layer, with a brain, and a virtual
// camera beside it that looks at the model and keeps it in focus.
void ViewOf(const char* name, int32_t layer, int32_t mask, platform::Rect viewport, Transform& rig, Transform& model) {
  SceneObject& cameraObject = SceneObject::Create(name, &rig);
  cameraObject.SetLayer(layer);
  auto& camera = cameraObject.AddComponent<platform::Camera>();
  camera.SetCullingMask(mask);
  camera.SetViewportRect(viewport);
  camera.SetBackgroundColor({0.60f, 0.78f, 0.93f, 1.0f});
  camera.SetFieldOfView(50.0f);
  cameraObject.AddComponent<platform::CameraBrain>();

  SceneObject& vcamObject = SceneObject::Create(std::string("V") + name, &rig);
  vcamObject.SetLayer(layer);
  auto& vcam = vcamObject.AddComponent<platform::VirtualCamera>();
  vcam.SetLookAt(model);
  vcam.AddComposer();
  auto& extension = vcamObject.AddComponent<platform::PostProcessingExtension>();
  auto& profile = platform::CreateDataObject<platform::PostProcessProfile>();
  profile.AddDepthOfField().SetFocusDistance(0);
  extension.SetProfile(profile);
  extension.SetFocusTracking(platform::PostProcessingExtension::FocusTrackingMode::LookAtTarget);
  vcamObject.AddComponent<Duoscope::AutoFocusOffset>();
}

}  // namespace

engine::LoadedLevel BuildDemoScene() {
  using platform::Primitives;
  const int32_t def = platform::Layers::NameToLayer("Default");
  const int32_t cam1 = platform::Layers::NameToLayer("Cam1");
  const int32_t cam2 = platform::Layers::NameToLayer("Cam2");

  const Color cream{0.96f, 0.89f, 0.74f, 1};
  const Color roof{0.78f, 0.32f, 0.24f, 1};
  const Color glass{0.62f, 0.83f, 0.95f, 1};
  const Color wood{0.52f, 0.34f, 0.2f, 1};

  SceneObject& house = SceneObject::Create("House");
  Transform& model = house.GetTransform();
  // A round lawn carries the house, so that turning the model turns the
  // garden; it has no collider, so it takes no taps and never pushes the rig.
  Piece({"Lawn", Primitives::Cylinder(), {0.46f, 0.70f, 0.38f, 1}, {0, -0.1f, 0}, {7.5f, 0.2f, 7.5f}, {}, 0.0f}, def,
        model, false);
  Piece({"Walls", Primitives::Cube(), cream, {0, 1, 0}, {3, 2, 2.4f}}, def, model);
  // A cube turned 45 degrees fills the gables under the roof.
  Piece({"Gable", Primitives::Cube(), cream, {0, 2, 0}, {2.12f, 2.12f, 2.3f}, {0, 0, 45}}, def, model);
  Piece({"RoofLeft", Primitives::Cube(), roof, {-0.82f, 2.82f, 0}, {2.5f, 0.16f, 2.8f}, {0, 0, 45}, 0.4f}, def, model);
  Piece({"RoofRight", Primitives::Cube(), roof, {0.82f, 2.82f, 0}, {2.5f, 0.16f, 2.8f}, {0, 0, -45}, 0.4f}, def, model);
  Piece({"WindowRight", Primitives::Cube(), glass, {0.9f, 1.25f, -1.22f}, {0.6f, 0.6f, 0.06f}, {}, 0.8f}, def, model);
  Piece({"Step", Primitives::Cube(), {0.7f, 0.7f, 0.72f, 1}, {0, 0.05f, -1.45f}, {1.0f, 0.1f, 0.5f}}, def, model);
  Piece({"Trunk", Primitives::Cylinder(), wood, {2.45f, 0.6f, 0.5f}, {0.28f, 1.2f, 0.28f}}, def, model);
  Piece({"Post", Primitives::Cylinder(), wood, {-2.2f, 0.4f, -1.0f}, {0.09f, 0.8f, 0.09f}}, def, model);

  // Differences: a chimney seen by camera 1 only, a letterbox and a bird by
  // camera 2 only, and pairs: the door's colour, the window's shape, the tree's season.
  Part({"Chimney", Primitives::Cube(), {0.66f, 0.36f, 0.3f, 1}, {0.85f, 3.25f, 0.35f}, {0.38f, 0.9f, 0.38f}}, cam1, model);
  Part({"Letterbox", Primitives::Cube(), {0.85f, 0.16f, 0.14f, 1}, {-2.2f, 0.92f, -1.0f}, {0.34f, 0.3f, 0.5f}, {}, 0.6f},
       cam2, model);
  Part({"Bird", Primitives::Sphere(), {0.98f, 0.84f, 0.2f, 1}, {-0.45f, 3.62f, -0.3f}, {0.32f, 0.3f, 0.4f}, {}, 0.5f},
       cam2, model);
  auto& door1 = Part({"DoorRed", Primitives::Cube(), {0.78f, 0.16f, 0.16f, 1}, {0, 0.6f, -1.22f}, {0.62f, 1.1f, 0.07f}},
                     cam1, model);
  auto& door2 = Part({"DoorBlue", Primitives::Cube(), {0.18f, 0.36f, 0.76f, 1}, {0, 0.6f, -1.22f}, {0.62f, 1.1f, 0.07f}},
                     cam2, model);
  door1.counterpart = door2;
  auto& window1 = Part({"WindowSquare", Primitives::Cube(), glass, {-0.9f, 1.25f, -1.22f}, {0.6f, 0.6f, 0.06f}, {}, 0.8f},
                       cam1, model);
  auto& window2 = Part({"WindowRound", Primitives::Cylinder(), glass, {-0.9f, 1.25f, -1.22f}, {0.62f, 0.06f, 0.62f},
                        {90, 0, 0}, 0.8f},
                       cam2, model);
  window1.counterpart = window2;
  auto& crown1 = Part({"CrownSummer", Primitives::Sphere(), {0.3f, 0.62f, 0.26f, 1}, {2.45f, 1.75f, 0.5f}, {1.3f, 1.3f, 1.3f}},
                      cam1, model);
  auto& crown2 = Part({"CrownAutumn", Primitives::Sphere(), {0.93f, 0.52f, 0.16f, 1}, {2.45f, 1.75f, 0.5f}, {1.3f, 1.3f, 1.3f}},
                      cam2, model);
  crown1.counterpart = crown2;
  // The model's origin is the middle of the house, so the views centre on it.
  for (int i = 0; i < model.ChildCount(); ++i) {
    Transform& child = model.GetChild(i);
    child.SetLocalPosition(child.LocalPosition() + Vector3{0, -kHouseMiddle, 0});
  }

  SceneObject& sun = SceneObject::Create("Sun");
  sun.GetTransform().SetEulerAngles({48, 35, 0});
  auto& light = sun.AddComponent<platform::Light>();
  light.color = {1.0f, 0.96f, 0.88f, 1};
  light.intensity = 1.05f;

  SceneObject& rigObject = SceneObject::Create("Rig");
  // Looking down at the house a little, so the roof and the lawn show.
  rigObject.GetTransform().SetPosition({0, 2.5f, -8.5f});
  rigObject.GetTransform().LookAt({0, 0, 0});
  auto& rig = rigObject.AddComponent<Duoscope::CameraHolder>();
  auto& volume = rigObject.AddComponent<platform::SphereCollider>();
  volume.SetIsTrigger(true);
  volume.SetRadius(0.3f);
  rigObject.AddComponent<platform::Rigidbody>().SetIsKinematic(true);
  const int32_t defBit = 1 << def;
  ViewOf("Camera1", cam1, defBit | (1 << cam1), {0, 0.5f, 1, 0.5f}, rigObject.GetTransform(), model);
  ViewOf("Camera2", cam2, defBit | (1 << cam2), {0, 0, 1, 0.5f}, rigObject.GetTransform(), model);

  SceneObject& canvasObject = SceneObject::Create("Canvas");
  canvasObject.AddComponent<platform::Canvas>();
  auto& canvasRect = canvasObject.AddComponent<platform::RectTransform>();
  canvasRect.anchorMin = {0, 0};
  canvasRect.anchorMax = {1, 1};
  canvasRect.sizeDelta = {0, 0};
  SceneObject& bar = SceneObject::Create("Separator", &canvasObject.GetTransform());
  auto& separator = bar.AddComponent<platform::RectTransform>();
  separator.anchorMin = {0, 0.5f};
  separator.anchorMax = {1, 0.5f};
  separator.sizeDelta = {0, 14};
  bar.AddComponent<platform::Image>().color = Color{0.16f, 0.17f, 0.22f, 1};

  // Confetti bursts over the house when the last difference is found.
  SceneObject& confettiObject = SceneObject::Create("Confetti");
  confettiObject.GetTransform().SetPosition({0, 4.2f, -0.5f});
  auto& confetti = confettiObject.AddComponent<platform::ParticleSystem>();
  confetti.SetPlayOnAwake(false);
  confetti.SetLoop(false);
  confetti.SetDuration(1.2f);
  confetti.SetStartLifetime(platform::MinMaxCurve::Range(1.5f, 2.8f));
  confetti.SetStartSpeed(2.6f);
  confetti.SetStartSize(0.14f);
  confetti.SetStartColor({1.0f, 0.45f, 0.7f, 1});
  confetti.Emission().SetRateOverTime(400);
  confetti.Shape().SetShapeType(platform::ParticleShapeType::Sphere);
  confetti.Shape().SetRadius(0.4f);

  // The selection effect: golden sparks rising off the part's surface.
  SceneObject& effect = SceneObject::Create("SelectionEffect");
  auto& sparks = effect.AddComponent<platform::ParticleSystem>();
  sparks.SetStartLifetime(platform::MinMaxCurve::Range(0.5f, 1.1f));
  sparks.SetStartSpeed(0.45f);
  sparks.SetStartSize(0.12f);
  sparks.SetStartColor({1.0f, 0.88f, 0.42f, 1});
  sparks.SetDuration(1.0f);
  sparks.Emission().SetRateOverTime(220);
  sparks.Shape().SetShapeType(platform::ParticleShapeType::Mesh);
  effect.SetActive(false);

  SceneObject& managerObject = SceneObject::Create("SceneManager");
  auto& manager = managerObject.AddComponent<Duoscope::DuoscopeSceneManager>();
  manager.selectionParticle = sparks;

  SceneObject& controller = SceneObject::Create("PlayScreen");
  auto& handler = controller.AddComponent<Duoscope::DuoscopeUIHandler>();
  handler.target = model;
  handler.cameraHolder = rig;
  handler.separator = separator;
  handler.directionalLight = light;
  handler.confettiParticle = confetti;
  handler.minDistanceToTarget = 4.0f;
  handler.maxDistanceToTarget = 14.0f;
  handler.defaultCameraZoom = 0.45f;
  // A drag turns the garden about its upright axis, like a toy on a table.
  handler.cameraMovementMode = Duoscope::DuoscopeUIHandler::CameraMovementMode::OnTheLineWithRotationY;

  engine::LoadedLevel built;
  built.byId.emplace(kPlayScreenId, platform::Ref<platform::Object>(&handler));
  built.byId.emplace(kSceneManagerId, platform::Ref<platform::Object>(&manager));
  return built;
}

}  // namespace app
