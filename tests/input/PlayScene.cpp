#include "input/PlayScene.h"

#include "camera/AutoFocusOffset.h"
#include "platform/physics.h"
#include "platform/postfx.h"
#include "platform/render.h"
#include "platform/vcam.h"

namespace testing_support {

using platform::SceneObject;
using platform::Vector3;

namespace {

SceneObject& Piece(const char* name, int32_t layer, Vector3 position, platform::Transform& parent) {
  SceneObject& object = SceneObject::Create(name, &parent);
  object.SetLayer(layer);
  object.GetTransform().SetLocalPosition(position);
  object.AddComponent<platform::MeshFilter>().SetSharedMesh(platform::Primitives::Cube());
  object.AddComponent<platform::MeshRenderer>().SetSharedMaterial(
      platform::Material::Create(platform::Shader::Find("Duoscope/Lit")));
  object.AddComponent<platform::BoxCollider>();
  return object;
}

// A camera under the rig on its view layer, with a brain, and a virtual
// camera beside it that looks at the model.
void ViewOf(const char* name, int32_t layer, int32_t mask, platform::Rect viewport, platform::Transform& rig,
            platform::Transform& model) {
  SceneObject& cameraObject = SceneObject::Create(name, &rig);
  cameraObject.SetLayer(layer);
  auto& camera = cameraObject.AddComponent<platform::Camera>();
  camera.SetCullingMask(mask);
  camera.SetViewportRect(viewport);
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

PlayScene::PlayScene(Mode mode, const std::function<void(Duoscope::DuoscopeUIHandler&)>& configure) {
  platform::Screen::SetSize(1080, 2340);
  const int32_t def = Layer("Default");
  const int32_t cam1 = Layer("Cam1");
  const int32_t cam2 = Layer("Cam2");

  model = &SceneObject::Create("Model");
  platform::Transform& root = model->GetTransform();
  shared = &Piece("Shared", def, {0, 0, 0}, root);
  onlyCam1 = &Piece("OnlyCam1", cam1, {-2, 0, 0}, root).AddComponent<Duoscope::DifferentPart>();
  onlyCam2 = &Piece("OnlyCam2", cam2, {2, 0, 0}, root).AddComponent<Duoscope::DifferentPart>();
  pairCam1 = &Piece("PairCam1", cam1, {0, 2, 0}, root).AddComponent<Duoscope::DifferentPart>();
  pairCam2 = &Piece("PairCam2", cam2, {0, 2, 0}, root).AddComponent<Duoscope::DifferentPart>();
  pairCam1->counterpart = *pairCam2;

  SceneObject& rigObject = SceneObject::Create("Rig");
  rigObject.GetTransform().SetPosition({0, 0, -10});
  rig = &rigObject.AddComponent<Duoscope::CameraHolder>();
  auto& volume = rigObject.AddComponent<platform::SphereCollider>();
  volume.SetIsTrigger(true);
  volume.SetRadius(0.3f);
  rigObject.AddComponent<platform::Rigidbody>().SetIsKinematic(true);
  const int32_t defBit = 1 << def;
  ViewOf("Camera1", cam1, defBit | (1 << cam1), {0, 0.5f, 1, 0.5f}, rigObject.GetTransform(), root);
  ViewOf("Camera2", cam2, defBit | (1 << cam2), {0, 0, 1, 0.5f}, rigObject.GetTransform(), root);

  SceneObject& canvasObject = SceneObject::Create("Canvas");
  canvasObject.AddComponent<platform::Canvas>();
  auto& canvasRect = canvasObject.AddComponent<platform::RectTransform>();
  canvasRect.anchorMin = {0, 0};
  canvasRect.anchorMax = {1, 1};
  canvasRect.sizeDelta = {0, 0};
  SceneObject& bar = SceneObject::Create("Separator", &canvasObject.GetTransform());
  separator = &bar.AddComponent<platform::RectTransform>();
  separator->anchorMin = {0, 0.5f};
  separator->anchorMax = {1, 0.5f};
  separator->sizeDelta = {0, 20};

  SceneObject& sunObject = SceneObject::Create("Sun");
  sunObject.GetTransform().SetEulerAngles({40, 30, 0});
  sun = &sunObject.AddComponent<platform::Light>();

  // A burst that waits for the finish to play it, as in the shipped levels.
  SceneObject& confettiObject = SceneObject::Create("Confetti");
  confettiObject.GetTransform().SetPosition({0, 3.8f, -0.5f});
  confetti = &confettiObject.AddComponent<platform::ParticleSystem>();
  confetti->SetPlayOnAwake(false);
  confetti->SetLoop(false);
  confetti->SetDuration(1.2f);
  confetti->SetStartLifetime(platform::MinMaxCurve::Range(1.5f, 2.8f));

  SceneObject& effect = SceneObject::Create("SelectionEffect");
  auto& effectSystem = effect.AddComponent<platform::ParticleSystem>();
  effect.SetActive(false);

  SceneObject& managerObject = SceneObject::Create("SceneManager");
  manager = &managerObject.AddComponent<Duoscope::DuoscopeSceneManager>();
  manager->selectionParticle = effectSystem;

  SceneObject& controller = SceneObject::Create("PlayScreen");
  handler = &controller.AddComponent<Duoscope::DuoscopeUIHandler>();
  handler->target = root;
  handler->cameraHolder = *rig;
  handler->separator = *separator;
  handler->directionalLight = *sun;
  handler->confettiParticle = *confetti;
  handler->cameraMovementMode = mode;
  if (configure) configure(*handler);
  Frames(3);
}

platform::Composer* PlayScene::ComposerOf(platform::Camera& camera) {
  const auto* brain = camera.GetComponent<platform::CameraBrain>();
  platform::VirtualCamera* vcam = brain ? brain->ActiveVirtualCamera() : nullptr;
  return vcam ? vcam->GetComposer() : nullptr;
}

Vector3 PlayScene::OnScreen(platform::Camera& camera, Vector3 world) const {
  const Vector3 p = camera.WorldToScreenPoint(world);
  return {p.x, p.y, 0};
}

void PlayScene::Tap(Vector3 screen) {
  input.Press(screen);
  Frames(2);
  input.Release();
  Frames(20);  // the touch-and-drag standby runs out after 0.3 s
}

void PlayScene::TapAndResolve(Vector3 screen) {
  Tap(screen);
  Frames(181);
}

}  // namespace testing_support
