#include "camera/RigScene.h"

#include <string>

#include "puzzle/Consts.h"

namespace testing_support {

using Duoscope::Consts;
using platform::Layers;
using platform::SceneObject;
using platform::Vector3;

namespace {

SceneObject& MakeModel() {
  SceneObject& model = SceneObject::Create("Model");
  model.GetTransform().SetLocalScale({2, 2, 2});
  model.AddComponent<platform::MeshFilter>().SetSharedMesh(platform::Primitives::Cube());
  model.AddComponent<platform::MeshRenderer>().SetSharedMaterial(
      platform::Material::Create(platform::Shader::Find("Duoscope/Lit")));
  model.AddComponent<platform::BoxCollider>();
  return model;
}

SceneObject& MakeRig() {
  SceneObject& rig = SceneObject::Create("Rig");
  rig.GetTransform().SetPosition({0, 0, -10});
  return rig;
}

platform::BoxCollider& MakeTrigger(SceneObject& rig, Vector3 size) {
  auto& trigger = rig.AddComponent<platform::BoxCollider>();
  trigger.SetSize(size);
  trigger.SetIsTrigger(true);
  return trigger;
}

platform::Rigidbody& MakeBody(SceneObject& rig) {
  auto& body = rig.AddComponent<platform::Rigidbody>();
  body.SetIsKinematic(true);
  body.SetUseGravity(false);
  return body;
}

// A camera and its virtual camera under the rig; the virtual camera's body
// keeps the camera where the virtual camera sits, so both move with the rig.
RigView MakeView(SceneObject& rig, const std::string& layer, int index, platform::Rect viewport, SceneObject& model,
                 float horizontalDamping, float verticalDamping) {
  const int32_t layerNumber = Layers::NameToLayer(layer);
  SceneObject& cameraObject = SceneObject::Create("Camera" + std::to_string(index), &rig.GetTransform());
  cameraObject.SetLayer(layerNumber);
  auto& camera = cameraObject.AddComponent<platform::Camera>();
  camera.SetCullingMask(Layers::GetMask({Consts::Layer_DEFAULT, layer}));
  camera.SetViewportRect(viewport);
  cameraObject.AddComponent<platform::CameraBrain>();

  SceneObject& virtualObject = SceneObject::Create("VirtualCamera" + std::to_string(index), &rig.GetTransform());
  virtualObject.SetLayer(layerNumber);
  auto& virtualCamera = virtualObject.AddComponent<platform::VirtualCamera>();
  virtualCamera.SetLookAt(model.GetTransform());
  virtualCamera.AddStage<platform::TransformBody>();
  auto& composer = virtualCamera.AddComposer();
  composer.SetHorizontalDamping(horizontalDamping);
  composer.SetVerticalDamping(verticalDamping);
  auto& extension = virtualObject.AddComponent<platform::PostProcessingExtension>();
  auto& profile = platform::CreateDataObject<platform::PostProcessProfile>();
  profile.AddDepthOfField().SetFocusDistance(10);
  extension.SetProfile(profile);
  extension.SetFocusTracking(platform::PostProcessingExtension::FocusTrackingMode::LookAtTarget);
  auto& focus = virtualObject.AddComponent<Duoscope::AutoFocusOffset>();
  return {camera, virtualCamera, composer, extension, focus};
}

}  // namespace

RigScene::RigScene()
    : model(MakeModel()),
      rigObject(MakeRig()),
      rig(rigObject.AddComponent<Duoscope::CameraHolder>()),
      rigTrigger(MakeTrigger(rigObject, kTriggerSize)),
      rigBody(MakeBody(rigObject)),
      view1(MakeView(rigObject, Consts::Layer_CAM1, 1, {0, 0.5f, 1, 0.5f}, model, kSceneHorizontalDamping,
                     kSceneVerticalDamping)),
      view2(MakeView(rigObject, Consts::Layer_CAM2, 2, {0, 0, 1, 0.5f}, model, kSceneHorizontalDamping,
                     kSceneVerticalDamping)) {}

void RigScene::Initialize(const RigSettings& s) {
  rig.Initialize(model.GetTransform(), s.minDistanceToTarget, s.maxDistanceToTarget, s.maxCameraAngle,
                 s.defaultCameraZoom, s.useZoom, s.allowPenetrating, s.disableAim, s.autoFocusNearest,
                 s.keepAimOffsetMode, s.fixedCameraDirection);
}

SceneObject& RigScene::Box(Vector3 center, Vector3 size, std::string_view layer) {
  SceneObject& box = SceneObject::Create("Box");
  box.SetLayer(Layers::NameToLayer(layer));
  box.GetTransform().SetPosition(center);
  box.AddComponent<platform::BoxCollider>().SetSize(size);
  return box;
}

}  // namespace testing_support
