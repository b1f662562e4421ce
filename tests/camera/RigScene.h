#pragma once
// The play scene's camera rig, loaded from data/rig.level.json: a target
// model and the rig that carries both views, each a camera driven by a
// virtual camera with a body and a composer, post-processing and automatic focus.
//
//   Model (Default)     2 x 2 x 2 cube at the origin: renderer and collider
//   Rig (0, 0, -10)     CameraHolder, trigger box, kinematic rigid body; faces +z
//     Camera1 (Cam1)    Camera seeing Default + Cam1 in the upper half, brain
//     VirtualCamera1    (Cam1) looks at the model: extension, focus; a Pipeline
//                       child with its body and composer
//     Camera2 (Cam2)    Camera seeing Default + Cam2 in the lower half, brain
//     VirtualCamera2    (Cam2) the same for the lower view

#include <string_view>

#include "camera/AutoFocusOffset.h"
#include "camera/CameraHolder.h"
#include "engine/level/Level.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/vcam.h"
#include "support/TestWorld.h"

namespace testing_support {

/// The arguments of CameraHolder::Initialize, with the values most tests use:
/// a 10-unit pathway from 2 to 12 units before the target.
struct RigSettings {
  float minDistanceToTarget = 2;
  float maxDistanceToTarget = 12;
  float maxCameraAngle = 30;
  float defaultCameraZoom = 0.8f;
  bool useZoom = true;
  bool allowPenetrating = false;
  bool disableAim = false;
  bool autoFocusNearest = false;
  Duoscope::CameraHolder::AlignAimTargetMode keepAimOffsetMode = Duoscope::CameraHolder::AlignAimTargetMode::None;
  bool fixedCameraDirection = false;
};

/// One view of the rig: the camera and the virtual camera that drives it.
struct RigView {
  platform::Camera& camera;
  platform::VirtualCamera& virtualCamera;
  platform::Composer& composer;
  platform::PostProcessingExtension& extension;
  Duoscope::AutoFocusOffset& focus;
};

class RigScene : public TestWorld {
 public:
  /// The composers' dampings as the rig's level sets them.
  static constexpr float kSceneHorizontalDamping = 3;
  static constexpr float kSceneVerticalDamping = 4;
  /// The trigger's size in the rig's level: a little smaller than the zoom
  /// sweep's box, so a rig stopped by the sweep does not touch what stopped it.
  static constexpr platform::Vector3 kTriggerSize{0.9f, 0.9f, 0.6f};

 protected:
  RigScene();

  /// Initializes the rig with the model as target.
  void Initialize(const RigSettings& settings = {});
  /// A box collider with its centre and full size, on a layer.
  platform::SceneObject& Box(platform::Vector3 center, platform::Vector3 size, std::string_view layer = "Default");

 private:
  engine::LoadedLevel _level;

 protected:
  platform::SceneObject& model;
  platform::SceneObject& rigObject;
  Duoscope::CameraHolder& rig;
  platform::BoxCollider& rigTrigger;
  platform::Rigidbody& rigBody;
  RigView view1;
  RigView view2;
};

}  // namespace testing_support
