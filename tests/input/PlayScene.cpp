/*
 * Loads the play level and scripts touch input for tests that need the whole scene. The
 * constructor looks the level's objects up by id, sets the controller's mode and options, then
 * runs three frames, so a test body begins with the scene already running. Tap and TapAndResolve
 * play a press through stepped frames, often at a point from OnScreen, which projects a world
 * position through one camera.
 */
#include "input/PlayScene.h"

#include "camera/AutoFocusOffset.h"
#include "engine/level/Level.h"
#include "platform/vcam.h"

namespace testing_support {

using platform::SceneObject;
using platform::Vector3;

namespace {

// An unknown id and an object of another type both give null, so a mismatch with the level data
// shows up as a null member.
template <class T>
T* Named(const engine::LoadedLevel& level, const char* id) {
  auto it = level.byId.find(id);
  return it == level.byId.end() ? nullptr : dynamic_cast<T*>(it->second.Get());
}

}  // namespace

PlayScene::PlayScene(Mode mode, const std::function<void(Duoscope::DuoscopeUIHandler&)>& configure) {
  platform::Screen::SetSize(1080, 2340);
  engine::RegisterEngineComponentTypes();
  // The game's classes the level names register on first use.
  (void)Duoscope::CameraHolder::StaticType();
  (void)Duoscope::AutoFocusOffset::StaticType();
  (void)Duoscope::DifferentPart::StaticType();
  (void)Duoscope::DuoscopeSceneManager::StaticType();
  (void)Duoscope::DuoscopeUIHandler::StaticType();
  // The shipped play screen's prefab, around a model of five cubes.
  engine::LevelOptions options;
  options.contentRoot = DUOSCOPE_SOURCE_DIR "/content";
  const engine::LoadedLevel level = engine::LoadLevel(DUOSCOPE_SOURCE_DIR "/tests/input/data/play.level.json", options);

  model = Named<SceneObject>(level, "model");
  shared = Named<SceneObject>(level, "sharedPiece");
  onlyCam1 = Named<Duoscope::DifferentPart>(level, "onlyCam1Part");
  onlyCam2 = Named<Duoscope::DifferentPart>(level, "onlyCam2Part");
  pairCam1 = Named<Duoscope::DifferentPart>(level, "pairCam1Part");
  pairCam2 = Named<Duoscope::DifferentPart>(level, "pairCam2Part");
  sun = Named<platform::Light>(level, "sunLight");
  confetti = Named<platform::ParticleSystem>(level, "confettiParticles");
  separator = Named<platform::RectTransform>(level, "separator");
  rig = Named<Duoscope::CameraHolder>(level, "cameraHolder");
  manager = Named<Duoscope::DuoscopeSceneManager>(level, "sceneManager");
  handler = Named<Duoscope::DuoscopeUIHandler>(level, "playScreen");
  // Written before configure runs, so a callback may replace the mode, and before the first frames
  // are stepped.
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
  // Drops the depth that WorldToScreenPoint returns in z, since a pointer position has none.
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
  // The 3 s selection animation takes 180 frames at 60 a second; one more carries the scene past
  // its end.
  Frames(181);
}

}  // namespace testing_support
