/*
 * Loads the rig's level and binds the fixture's references to the objects in it by id. Tests then
 * call Initialize to start the rig and Box to put obstacles in its way.
 */
#include "camera/RigScene.h"

#include <stdexcept>
#include <string>

namespace testing_support {

using platform::Layers;
using platform::SceneObject;
using platform::Vector3;

namespace {

// The component types are touched before LoadLevel, which has to create components of these types.
engine::LoadedLevel LoadRig() {
  engine::RegisterEngineComponentTypes();
  (void)Duoscope::CameraHolder::StaticType();
  (void)Duoscope::AutoFocusOffset::StaticType();
  return engine::LoadLevel(DUOSCOPE_SOURCE_DIR "/tests/camera/data/rig.level.json");
}

template <class T>
T& Named(const engine::LoadedLevel& level, const std::string& id) {
  auto* found = dynamic_cast<T*>(level.byId.at(id).Get());
  // Naming the id here makes a level that no longer matches the fixture fail at once, instead of
  // binding a reference to null.
  if (!found) throw std::logic_error("the rig level's " + id + " is not what the fixture takes it for");
  return *found;
}

// The index goes into each id: "1" gives "camera1" and "focus1Offset".
RigView ViewOf(const engine::LoadedLevel& level, const std::string& index) {
  return {Named<platform::Camera>(level, "camera" + index), Named<platform::VirtualCamera>(level, "vcamera" + index),
          Named<platform::Composer>(level, "composer" + index),
          Named<platform::PostProcessingExtension>(level, "postProcessing" + index),
          Named<Duoscope::AutoFocusOffset>(level, "focus" + index + "Offset")};
}

}  // namespace

RigScene::RigScene()
    : _level(LoadRig()),
      model(Named<SceneObject>(_level, "model")),
      rigObject(Named<SceneObject>(_level, "rig")),
      rig(Named<Duoscope::CameraHolder>(_level, "cameraHolder")),
      rigTrigger(Named<platform::BoxCollider>(_level, "rigTrigger")),
      rigBody(Named<platform::Rigidbody>(_level, "rigBody")),
      view1(ViewOf(_level, "1")),
      view2(ViewOf(_level, "2")) {}

void RigScene::Initialize(const RigSettings& s) {
  rig.Initialize(model.GetTransform(), s.minDistanceToTarget, s.maxDistanceToTarget, s.maxCameraAngle,
                 s.defaultCameraZoom, s.useZoom, s.allowPenetrating, s.disableAim, s.autoFocusNearest,
                 s.keepAimOffsetMode, s.fixedCameraDirection);
}

SceneObject& RigScene::Box(Vector3 center, Vector3 size, std::string_view layer) {
  SceneObject& box = SceneObject::Create("Box");
  box.SetLayer(Layers::NameToLayer(layer));
  box.GetTransform().SetPosition(center);
  // The size goes to the collider and not to the transform's scale, so it is in world units.
  box.AddComponent<platform::BoxCollider>().SetSize(size);
  return box;
}

}  // namespace testing_support
