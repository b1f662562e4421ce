#pragma once
// A whole play scene for play-screen tests, loaded from data/play.level.json:
// a model with a shared piece and three differences (one seen by camera 1
// only, one by camera 2 only, one pair of two versions) and the shipped play
// screen's prefab around it (the twin-camera rig, the canvas and separator
// bar, the sun, confetti that waits for the finish, the scene manager and the
// controller), with the rig ten units before the model, a bar 20 units high
// and the controller's own default distances and zoom.

#include <functional>

#include "camera/CameraHolder.h"
#include "input/DuoscopeUIHandler.h"
#include "platform/particles.h"
#include "platform/ui.h"
#include "puzzle/DifferentPart.h"
#include "puzzle/DuoscopeSceneManager.h"
#include "support/TestWorld.h"

namespace testing_support {

class PlayScene : public TestWorld {
 protected:
  using Mode = Duoscope::DuoscopeUIHandler::CameraMovementMode;

  /// `configure` sets the controller's fields before its first frame.
  explicit PlayScene(Mode mode = Mode::OrbitalAroundAxisX,
                     const std::function<void(Duoscope::DuoscopeUIHandler&)>& configure = {});

  int32_t Layer(const char* name) const { return platform::Layers::NameToLayer(name); }
  /// Where a world point appears on screen through a camera.
  platform::Vector3 OnScreen(platform::Camera& camera, platform::Vector3 world) const;
  /// A tap: press and release at one point, then the touch-and-drag standby.
  void Tap(platform::Vector3 screen);
  /// A tap and the selection animation that may follow.
  void TapAndResolve(platform::Vector3 screen);

  platform::Camera& Camera1() { return *handler->cameraHolder->Camera1(); }
  platform::Camera& Camera2() { return *handler->cameraHolder->Camera2(); }
  /// The composer that aims a view, or null once aiming is disabled.
  static platform::Composer* ComposerOf(platform::Camera& camera);

  platform::SceneObject* model = nullptr;
  platform::SceneObject* shared = nullptr;
  Duoscope::DifferentPart* onlyCam1 = nullptr;
  Duoscope::DifferentPart* onlyCam2 = nullptr;
  Duoscope::DifferentPart* pairCam1 = nullptr;
  Duoscope::DifferentPart* pairCam2 = nullptr;
  platform::Light* sun = nullptr;
  platform::ParticleSystem* confetti = nullptr;
  platform::RectTransform* separator = nullptr;
  Duoscope::CameraHolder* rig = nullptr;
  Duoscope::DuoscopeSceneManager* manager = nullptr;
  Duoscope::DuoscopeUIHandler* handler = nullptr;
};

}  // namespace testing_support
