/*
 * Turns drags, pinches, the wheel and taps into movement of the camera rig or the model, on a
 * screen split between two cameras. The cameraMovementMode decides nearly everything: the options
 * the rig starts with, what a drag does in OnTouching, and whether a zoom gesture changes the zoom
 * or moves the rig forward. A gesture start picks a pivot under the pointer, which the free mode
 * then uses until the next start. Once all differences are found, input is switched off and tweens
 * bring the camera back and merge the two views into one.
 */
#include "input/DuoscopeUIHandler.h"

#include <cmath>

#include "messaging/EventManager.h"
#include "platform/engine.h"
#include "platform/enum.h"
#include "platform/physics.h"
#include "platform/screen.h"
#include "platform/tween.h"
#include "puzzle/Consts.h"
#include "puzzle/DifferentPart.h"

namespace Duoscope {

using platform::Input;
using platform::Ref;
using platform::Vector3;
using AimMode = CameraHolder::AlignAimTargetMode;
using Mode = DuoscopeUIHandler::CameraMovementMode;

DUOSCOPE_DEFINE_COMPONENT(DuoscopeUIHandler)

void DuoscopeUIHandler::Reflect(platform::TypeBuilder<DuoscopeUIHandler>& type) {
  using platform::member::kPrivate;
  type.Field("target", &DuoscopeUIHandler::target)
      .Field("cameraHolder", &DuoscopeUIHandler::cameraHolder)
      .Field("separator", &DuoscopeUIHandler::separator)
      .Field("directionalLight", &DuoscopeUIHandler::directionalLight)
      .Field("defaultCameraZoom", &DuoscopeUIHandler::defaultCameraZoom)
      .Field("zoomMultiplier", &DuoscopeUIHandler::zoomMultiplier)
      .Field("minDistanceToTarget", &DuoscopeUIHandler::minDistanceToTarget)
      .Field("maxDistanceToTarget", &DuoscopeUIHandler::maxDistanceToTarget)
      .Field("maxCameraAngle", &DuoscopeUIHandler::maxCameraAngle)
      .Field("confettiParticle", &DuoscopeUIHandler::confettiParticle)
      .Field("switchSceneTestButton", &DuoscopeUIHandler::switchSceneTestButton)
      .Field("cameraMovementMode", &DuoscopeUIHandler::cameraMovementMode)
      .Field("_selectedOnTouchStarted", &DuoscopeUIHandler::_selectedOnTouchStarted, kPrivate)
      .Field("_isMouseScrolling", &DuoscopeUIHandler::_isMouseScrolling, kPrivate);
}

namespace {

// The rig options of each mode.
struct RigOptions {
  // OptionsFor fills these by position, and five of the six are bools, so a changed order here
  // would still compile there with the wrong meaning.
  bool useZoom;
  bool allowPenetrating;
  bool disableAim;
  bool autoFocusNearest;
  AimMode keepAimOffsetMode;
  bool fixedCameraDirection;
};

// One row per mode, read both for the rig's set-up and for the content check, so the two agree.
// The switch has no default, which lets the compiler warn about a mode without a row; the return
// after it covers values outside the enum and equals the row of OrbitalAroundAxisX.
RigOptions OptionsFor(Mode mode) {
  switch (mode) {
    case Mode::OrbitalAroundAxisX: return {true, false, false, false, AimMode::CameraPositionX, false};
    case Mode::OrbitalAroundAxisY: return {true, false, false, false, AimMode::CameraPositionY, false};
    case Mode::OrbitalAroundAxisYInRoom: return {true, true, false, true, AimMode::CameraPositionY, false};
    case Mode::OrbitalAroundAxisYWithFixedCameraDirection: return {true, true, true, true, AimMode::None, false};
    case Mode::OrbitalAroundAxisYWithTiltableCameraDirection:
      return {true, true, false, true, AimMode::CameraPositionY, false};
    // The one mode without zoom: its zoom gestures go to MoveCameraOnForwardDirection instead.
    case Mode::Free: return {false, true, false, false, AimMode::None, false};
    case Mode::OnTheLine: return {true, false, false, true, AimMode::None, true};
    case Mode::OnTheLineWithTranslation: return {true, false, true, false, AimMode::None, true};
    case Mode::OnTheLineWithRotationY: return {true, false, true, false, AimMode::None, true};
  }
  return {true, false, false, false, AimMode::CameraPositionX, false};
}

// Masks for Vector3::Scale: kRight keeps the horizontal part of a drag, kUp the vertical part and
// kOne both. kLeft keeps the horizontal part and turns its sign round.
const Vector3 kRight{1, 0, 0};
const Vector3 kLeft{-1, 0, 0};
const Vector3 kUp{0, 1, 0};
const Vector3 kOne{1, 1, 1};

}  // namespace

// >>set-up and listening

void DuoscopeUIHandler::OnBeforeFirstFrame() {
  // The options are handed to the rig once. Changing cameraMovementMode later alters how gestures
  // are read, but not these options.
  const RigOptions options = OptionsFor(cameraMovementMode);
  if (cameraMovementMode == Mode::OnTheLine && directionalLight) {
    // The light turns with the model.
    directionalLight->GetTransform().SetParent(target.Get(), true);
  }
  // cameraHolder must be set by now; CheckContent reports a scene that lacks it.
  cameraHolder->Initialize(target.Get(), minDistanceToTarget, maxDistanceToTarget, maxCameraAngle, defaultCameraZoom,
                           options.useZoom, options.allowPenetrating, options.disableAim, options.autoFocusNearest,
                           options.keepAimOffsetMode, options.fixedCameraDirection);
  SetUseTouchAndDrag(true);
  if (platform::Button* button = switchSceneTestButton.Get()) {
    // The button stays visible only in a debug build running outside the editor.
    if (platform::Application::IsEditor() || !platform::Application::IsDebugBuild()) {
      button->GetSceneObject().SetActive(false);
    } else {
      // The listener holds a Ref and tests it, so a click after this handler is gone does nothing.
      button->OnClick().AddListener([self = Ref<DuoscopeUIHandler>(this)] {
        if (self) self->LoadNextTestScene();
      });
    }
  }
}

// Scene 0 leads to 1 and 1 back to 0; from a later scene such as 2 it goes to (2 + 1) % 2 = 1.
void DuoscopeUIHandler::LoadNextTestScene() {
  // Toggles between the first two scenes of the build.
  platform::Scenes::Load((platform::Scenes::ActiveBuildIndex() + 1) % 2);
}

void DuoscopeUIHandler::OnEnable() {
  EventManager::Instance()->StartListening(Consts::Event_OnAllDifferentPartFound,
                                           MakeListener(this, &DuoscopeUIHandler::OnAllDifferentPartsFound));
}

// Builds the listener from the same object and method as OnEnable, so that the pair matches. Both
// must change together.
void DuoscopeUIHandler::OnDisable() {
  EventManager::Instance()->StopListening(Consts::Event_OnAllDifferentPartFound,
                                          MakeListener(this, &DuoscopeUIHandler::OnAllDifferentPartsFound));
}

// >>each frame

void DuoscopeUIHandler::OnFrame() {
  TouchScreenHandler::OnFrame();
  // With two fingers down the gesture is a pinch, which OnPinching handles, so the wheel is left
  // out for that frame.
  if (!TouchEnabled() || Input::TouchCount() == 2) return;
  if (std::abs(Input::WheelDelta().y) > 0.0001f) {
    // The first frame of a scroll counts as a touch start and picks the pivot under the cursor.
    // The pivot then stays the same until a frame without wheel movement ends the scroll.
    if (!_isMouseScrolling) {
      _isMouseScrolling = true;
      OnTouchStarted(Input::PointerPosition());
    }
    // The two paths need different scales. A wheel step of 1 gives -0.05 in the zooming modes,
    // which UpdateCameraMovement turns into a zoom change of 0.005 before the multiplier. In Free
    // it gives -100, which becomes a move of -2 at a frame duration of 0.02.
    const float k = cameraMovementMode == Mode::Free ? 100.0f : 0.05f;
    UpdateCameraMovement(-(k * Input::WheelDelta().y));
  } else {
    _isMouseScrolling = false;
  }
}

platform::Camera* DuoscopeUIHandler::GetActiveCamera(const Vector3& mousePosition) const {
  // Half the screen in whole pixels: 1080 and 1081 split at 540.
  const float half = static_cast<float>(platform::Screen::Height() / 2);
  // Screen y runs up from the bottom, so camera 1 has the upper half and the middle row belongs to
  // it. The result may be null, and callers test for that.
  return (mousePosition.y >= half ? cameraHolder->Camera1() : cameraHolder->Camera2()).Get();
}

// Remembers what lies under the pointer as the pivot for Free mode. The old pivot is cleared
// first, so a ray that hits nothing leaves null, and RotateCameras then falls back to target.
void DuoscopeUIHandler::OnTouchStarted(Vector3 mousePosition) {
  _selectedOnTouchStarted = nullptr;
  platform::Camera* camera = GetActiveCamera(mousePosition);
  if (!camera) return;
  // View layers do not matter for the pivot: it may be hidden in this view.
  platform::RaycastHit hit;
  if (platform::Physics::Raycast(camera->ScreenPointToRay(mousePosition), hit, 100.0f,
                                 platform::Layers::kDefaultQueryMask)) {
    _selectedOnTouchStarted = hit.GetTransform();
  }
}

// Selects the difference part under a tap. Unlike the pivot ray, this one uses the camera's
// culling mask, so a piece hidden in this view neither takes nor blocks the tap.
void DuoscopeUIHandler::CheckSelectingObject(const Vector3& mousePosition) {
  // The camera of the half where the touch began, through the tap point.
  platform::Camera* camera = GetActiveCamera(StartMousePosition());
  if (!camera) return;
  platform::RaycastHit hit;
  // The reach grows with the largest camera distance, so that parts behind the target's centre are
  // still hit: a maximum of 10 gives a ray of 15.
  if (!platform::Physics::Raycast(camera->ScreenPointToRay(mousePosition), hit, 1.5f * maxDistanceToTarget,
                                  camera->CullingMask())) {
    return;
  }
  platform::Transform* hitTransform = hit.GetTransform();
  if (!hitTransform) return;
  // Only parts on this camera's own layer: nearer shared pieces block the tap.
  if (hitTransform->GetSceneObject().Layer() != camera->GetSceneObject().Layer()) return;
  // Looks at the hit object itself, not its parents. An object without a DifferentPart leaves the
  // tap without effect.
  if (auto* part = hitTransform->GetSceneObject().GetComponent<DifferentPart>()) part->Select();
}

// The pivot is sought halfway between the fingers, as if a single touch had begun there.
void DuoscopeUIHandler::OnPinchStarted(platform::Touch touchZero, platform::Touch touchOne) {
  const platform::Vector2 middle = (touchZero.position + touchOne.position) * 0.5f;
  OnTouchStarted({middle.x, middle.y, 0});
}

// Rebuilds last frame's finger positions from the deltas and passes on how much the distance grew.
// Fingers now 200 apart that were 180 apart give +20; closing fingers give a negative value.
void DuoscopeUIHandler::OnPinching(platform::Touch touchZero, platform::Touch touchOne) {
  const platform::Vector2 p0 = touchZero.position;
  const platform::Vector2 p1 = touchOne.position;
  const platform::Vector2 before0 = p0 - touchZero.deltaPosition;
  const platform::Vector2 before1 = p1 - touchOne.deltaPosition;
  UpdateCameraMovement((p0 - p1).Magnitude() - (before0 - before1).Magnitude());
}

// Only the vertical part counts: dragging up acts like spreading two fingers.
void DuoscopeUIHandler::OnTouchAndDragging(Vector3 mousePosition, Vector3 lastMousePosition) {
  UpdateCameraMovement(mousePosition.y - lastMousePosition.y);
}

// Wheel, pinch and drag all end here with a signed amount in which positive means closer.
// Differences near zero are dropped, so a resting gesture does not touch the rig.
void DuoscopeUIHandler::UpdateCameraMovement(float difference) {
  if (std::abs(difference) < 0.00001f) return;
  switch (cameraMovementMode) {
    case Mode::Free:
      MoveCameraOnForwardDirection(difference);
      break;
    case Mode::OrbitalAroundAxisYWithTiltableCameraDirection:
      break;
    default:
      // The division flips the sign as well as scaling, so a spread of +20 asks for a zoom change
      // of -2, which ZoomTargetObject then cuts to the length of a frame.
      ZoomTargetObject(difference / -10.0f);
      break;
  }
}

void DuoscopeUIHandler::ZoomTargetObject(float deltaScale) {
  // At most one frame's worth per call: fast gestures set only the direction.
  const float step = platform::Mathf::Sign(deltaScale) *
                     std::min(std::abs(deltaScale), platform::Time::FrameDuration()) * zoomMultiplier;
  // With a change of -2, a frame duration of 0.02 and a multiplier of 5, the step is -0.1.
  cameraHolder->SetCameraZoom(cameraHolder->CameraZoom() + step);
}

void DuoscopeUIHandler::MoveCameraOnForwardDirection(float delta) {
  // The pivot is null when the gesture began over empty space, and it is passed on as such.
  cameraHolder->MoveOnForwardDirection(_selectedOnTouchStarted.Get(), platform::Time::FrameDuration() * delta);
}

// >>drag moves

void DuoscopeUIHandler::OnTouching(Vector3 mousePosition) {
  // In the orbital modes one direction of the drag slides the camera and the other rotates it, so
  // the two masks of a case must not overlap. The line modes leave the cameras alone and move the
  // model.
  switch (cameraMovementMode) {
    case Mode::OrbitalAroundAxisX:
      TranslateCameraPosition(mousePosition, kRight);
      RotateCameras(mousePosition, target.Get(), kUp);
      break;
    case Mode::OrbitalAroundAxisY:
      TranslateCameraPosition(mousePosition, kUp);
      RotateCameras(mousePosition, target.Get(), kRight);
      break;
    case Mode::OrbitalAroundAxisYInRoom:
    case Mode::OrbitalAroundAxisYWithFixedCameraDirection:
      TranslateCameraPosition(mousePosition, kUp);
      // kLeft reverses the horizontal rotation compared with OrbitalAroundAxisY.
      RotateCameras(mousePosition, target.Get(), kLeft);
      break;
    case Mode::OrbitalAroundAxisYWithTiltableCameraDirection:
      break;
    case Mode::Free:
      RotateCameras(mousePosition, _selectedOnTouchStarted.Get(), kOne);
      break;
    case Mode::OnTheLine:
      RotateTargetObject(mousePosition, kOne, true);
      break;
    case Mode::OnTheLineWithTranslation:
      // The key is read every time, so pressing or releasing it in mid-drag switches between
      // moving and turning the model.
      if (Input::GetKey(platform::KeyCode::LeftAlt)) {
        TranslateTargetPosition(mousePosition, kOne, true);
      } else {
        RotateTargetObject(mousePosition, kOne, true);
      }
      break;
    case Mode::OnTheLineWithRotationY:
      RotateTargetObject(mousePosition, kRight, false);
      break;
  }
}

// Moves the rig against the drag, so the picture seems to follow the finger. A drag of 50 pixels
// at a frame duration of 0.02 gives 50 * 0.02 / 2.5 = 0.4 units.
void DuoscopeUIHandler::TranslateCameraPosition(const Vector3& mousePosition, const Vector3& deltaAxesMask) {
  const Vector3 d = mousePosition - LastMousePosition();
  const Vector3 v = Vector3::Scale(Vector3{d.x, d.y, 0} * (platform::Time::FrameDuration() / 2.5f), deltaAxesMask);
  cameraHolder->MoveBy(-v);
}

void DuoscopeUIHandler::RotateCameras(const Vector3& mousePosition, platform::Transform* pivotTransform,
                                      const Vector3& deltaAxesMask) {
  // The camera is chosen by where the touch began, so a drag across the middle of the screen keeps
  // its camera.
  platform::Camera* camera = GetActiveCamera(StartMousePosition());
  if (!camera) return;
  const Vector3 a = camera->ScreenToViewportPoint(LastMousePosition());
  const Vector3 b = camera->ScreenToViewportPoint(mousePosition);
  const Vector3 s = Vector3::Scale(b - a, deltaAxesMask);
  platform::Transform* pivot = pivotTransform ? pivotTransform : target.Get();
  // A drag across the whole view means 180 degrees. Vertical movement rotates about x and
  // horizontal about y: a quarter of the view upwards gives -45 about x, a quarter to the right
  // +45 about y.
  cameraHolder->Rotate(pivot, Vector3{-s.y * 180.0f, s.x * 180.0f, 0});
}

// Turns the model about its own position, using the same 180 degrees per view as RotateCameras but
// with opposite signs, since here the model moves and not the camera.
void DuoscopeUIHandler::RotateTargetObject(const Vector3& mousePosition, const Vector3& deltaAxesMask,
                                           bool inCameraLocalDirection) {
  platform::Camera* camera = GetActiveCamera(StartMousePosition());
  platform::Transform* model = target.Get();
  if (!camera || !model) return;
  const Vector3 s = Vector3::Scale(
      camera->ScreenToViewportPoint(mousePosition) - camera->ScreenToViewportPoint(LastMousePosition()),
      deltaAxesMask);
  float tilt = s.y * 180.0f;
  const float turn = -s.x * 180.0f;
  Vector3 upAxis = Vector3::Up();
  Vector3 rightAxis = Vector3::Right();
  // In camera-local mode the turn follows the model's own up axis and the tilt the camera's right
  // axis. Otherwise both use the world axes and the limit below does not apply.
  if (inCameraLocalDirection) {
    upAxis = model->Up();
    rightAxis = camera->Right();
    // Keep the model's up axis more than 5 degrees from the view direction.
    const float alpha = Vector3::Angle(camera->Forward(), upAxis);
    // A tilt that would cross the limit is dropped whole, not shortened: at an angle of 20 degrees
    // a tilt of 18 would leave 2, so it becomes 0, while a tilt of 10 leaves 10 and passes.
    if (!(alpha - tilt > 5.0f && alpha - tilt < 175.0f)) tilt = 0;
  }
  const Vector3 center = model->Position();
  // The turn comes first. In camera-local mode it runs about the model's own up axis and leaves
  // that axis unchanged, so the angle checked above still holds for the tilt.
  if (std::abs(turn) >= 0.01f) model->RotateAround(center, upAxis, turn);
  if (std::abs(tilt) >= 0.01f) model->RotateAround(center, rightAxis, tilt);
}

void DuoscopeUIHandler::TranslateTargetPosition(const Vector3& mousePosition, const Vector3& deltaAxesMask,
                                                bool inCameraLocalDirection) {
  platform::Transform* model = target.Get();
  if (!model) return;
  const Vector3 d = mousePosition - LastMousePosition();
  // Half the speed of TranslateCameraPosition: 50 pixels at a frame duration of 0.02 move the
  // model by 0.2 units.
  const Vector3 s = Vector3::Scale(Vector3{d.x, d.y, 0} * (platform::Time::FrameDuration() / 5.0f), deltaAxesMask);
  // The camera of the half the pointer is in now.
  platform::Camera* camera = GetActiveCamera(mousePosition);
  Vector3 move = s;
  // Moves the model in the plane the camera looks at, so it follows the pointer on screen. Without
  // a camera the drag is applied along the world's x and y axes.
  if (inCameraLocalDirection && camera) move = camera->Right() * s.x + camera->Up() * s.y;
  model->SetPosition(model->Position() + move);
}

// >>finish sequence

void DuoscopeUIHandler::OnAllDifferentPartsFound() {
  using platform::Ease;
  if (platform::ParticleSystem* confetti = confettiParticle.Get()) confetti->Play();
  // Comes before the tweens start: OnFrame stops at this flag, so the wheel cannot work against
  // them.
  SetTouchEnabled(false);

  CameraHolder& rig = *cameraHolder;
  switch (cameraMovementMode) {
    case Mode::OrbitalAroundAxisX:
    case Mode::OrbitalAroundAxisY:
    case Mode::OrbitalAroundAxisYInRoom:
    case Mode::OrbitalAroundAxisYWithFixedCameraDirection:
      // The tween below moves the rig's transform directly, so the component is switched off
      // first. It is not switched on again here.
      rig.SetEnabled(false);
      rig.ResetTargetOffset();
      platform::Tween::Position(rig.GetTransform(), rig.DefaultPosition(), 3.0f).SetEase(Ease::InOutSine);
      break;
    case Mode::Free:
    case Mode::OnTheLine:
    case Mode::OnTheLineWithTranslation:
    case Mode::OnTheLineWithRotationY: {
      // Read before the tween starts, as the callback overwrites the zoom at each step.
      const float startZoomValue = rig.CameraZoom();
      // The value follows the default ease; the zoom eases in and out on top.
      platform::Tween::Value(0.0f, 1.0f, 3.0f,
                             [holder = Ref<CameraHolder>(rig), startZoomValue, end = defaultCameraZoom](float v) {
                               if (!holder) return;
                               // Blends from the start to the default zoom: from 2 to 6, a value
                               // of 0.5 eases to 0.5 and gives 4.
                               holder->SetCameraZoom(startZoomValue + (end - startZoomValue) *
                                                                          platform::Easing::Evaluate(Ease::InOutSine, v));
                             });
      break;
    }
    case Mode::OrbitalAroundAxisYWithTiltableCameraDirection:
      break;
  }

  // Merge the views: camera 2 grows to the whole screen, then camera 1 goes off.
  if (platform::Camera* camera2 = rig.Camera2().Get()) {
    platform::Tween::ViewportRect(*camera2, platform::Rect{0, 0, 1, 1}, 1.5f)
        .SetEase(Ease::InOutSine)
        .OnComplete([camera1 = rig.Camera1()] {
          // Camera 1 must keep drawing until camera 2 covers the whole screen, so it goes off on
          // completion and not at the start.
          if (camera1) camera1->SetEnabled(false);
        });
  }
  // The separator slides up until its lower edge meets its parent's top.
  platform::RectTransform& bar = *separator;
  const float parentHeight = bar.ParentRectTransform()->Rect().height;
  const float height = bar.Rect().height;
  // For a bar anchored and pivoted at its centre, a height of 40 in a parent of 1000 gives 520,
  // which puts the lower edge at 500, the parent's top.
  platform::Tween::AnchoredPositionY(bar, height * 0.5f + parentHeight * 0.5f, 1.5f).SetEase(Ease::InOutSine);
}

// >>content rules

bool DuoscopeUIHandler::AllowsPenetrating(CameraMovementMode mode) { return OptionsFor(mode).allowPenetrating; }

// Adds each problem it finds to the list instead of stopping at the first. The entries point to
// scene objects, so they must be read while those objects exist.
void DuoscopeUIHandler::CheckContent(std::vector<platform::ContentFault>& faults) const {
  const platform::SceneObject& object = GetSceneObject();
  auto fault = [&](const platform::SceneObject& at, std::string what) { faults.push_back({&at, std::move(what)}); };
  if (!target) fault(object, "DuoscopeUIHandler.target is missing");
  if (!separator) fault(object, "DuoscopeUIHandler.separator is missing");
  // The button gets its clicks through an EventSystem, so a scene that sets the button needs one
  // as well.
  if (switchSceneTestButton && !platform::FindObjectOfType<platform::EventSystem>()) {
    fault(object, "DuoscopeUIHandler.switchSceneTestButton is set, but no EventSystem passes it the pointer");
  }
  if (const CameraHolder* rig = cameraHolder.Get()) {
    const platform::SceneObject& rigObject = rig->GetSceneObject();
    // Modes that keep the rig out of other objects need a trigger collider and a rigid body, both
    // on the rig's own object. The modes that allow penetrating need neither.
    if (!AllowsPenetrating(cameraMovementMode)) {
      const auto* collider = rigObject.GetComponent<platform::Collider>();
      if (!collider || !collider->IsTrigger() || !rigObject.GetComponent<platform::Rigidbody>()) {
        fault(rigObject, std::string("the rig needs a trigger collider and a rigid body in mode ") +
                             std::string(platform::EnumName(cameraMovementMode)));
      }
    }
  } else {
    fault(object, "DuoscopeUIHandler.cameraHolder is missing");
  }
  if (!platform::FindObjectOfType<DifferentPart>()) {
    // This fault concerns the scene as a whole, so it names no object.
    faults.push_back({nullptr, "no difference parts: the level can never be finished"});
  }
}

}  // namespace Duoscope

