#include "app/screens/PlayWatcher.h"

#include <utility>

#include "platform/physics.h"
#include "platform/screen.h"
#include "platform/time.h"

namespace app::screens {

using platform::Vector3;
using Duoscope::DifferentPart;

DUOSCOPE_DEFINE_COMPONENT(PlayWatcher)
void PlayWatcher::Reflect(platform::TypeBuilder<PlayWatcher>& type) { type.Field("controller", &PlayWatcher::controller); }

namespace {
// The gesture machine's own limits: a second press within its standby, and a
// release that moved less than a tap may.
constexpr double kSecondTapSeconds = 0.3;
constexpr float kTapPixels = 20.0f;

platform::Camera* CameraFor(Duoscope::DuoscopeUIHandler& controller, Vector3 start) {
  Duoscope::CameraHolder* rig = controller.cameraHolder.Get();
  if (!rig) return nullptr;
  // The controller's split: the upper view from half the height, in whole pixels.
  const float half = static_cast<float>(platform::Screen::Height() / 2);
  return (start.y >= half ? rig->Camera1() : rig->Camera2()).Get();
}
}  // namespace

bool PlayWatcher::IsSelected(const DifferentPart& part) {
  const platform::MemberInfo* member = part.GetType().FindMember("_isSelected");
  if (!member || !member->get) return false;
  const platform::Value value = member->get(part);
  return value.Is<bool>() && value.As<bool>();
}

platform::Transform* PlayWatcher::TapHit(Duoscope::DuoscopeUIHandler& controller, Vector3 tap, Vector3 start,
                                         Vector3* point) {
  platform::Camera* camera = CameraFor(controller, start);
  if (!camera) return nullptr;
  platform::RaycastHit hit;
  if (!platform::Physics::Raycast(camera->ScreenPointToRay(tap), hit, 1.5f * controller.maxDistanceToTarget,
                                  camera->CullingMask())) {
    return nullptr;
  }
  if (point) *point = hit.point;
  return hit.GetTransform();
}

void PlayWatcher::OnBeforeFirstFrame() {
  // The controller turns the same gesture on before its first frame.
  SetUseTouchAndDrag(true);
  if (Duoscope::DuoscopeUIHandler* handler = controller.Get()) {
    if (platform::Transform* model = handler->target.Get()) {
      std::vector<DifferentPart*> parts;
      model->GetSceneObject().GetComponentsInChildren(parts, true);
      for (DifferentPart* part : parts) {
        _parts.emplace_back(*part);
        _selected.push_back(IsSelected(*part));
      }
    }
  }
}

void PlayWatcher::OnFrame() {
  Duoscope::DuoscopeUIHandler* handler = controller.Get();
  // Touch off in the controller (the finish) is touch off here.
  if (!handler || !handler->TouchEnabled()) {
    SetTouchEnabled(false);
    _taps.clear();
    return;
  }
  TouchScreenHandler::OnFrame();
  const State state = CurrentState();
  if (_previousState == State::TouchAndDragStandby && state == State::TouchAndDragging) {
    // The second press of a double tap, maybe; the first tap was released at LastMousePosition.
    _doubleTapCandidate = true;
    _secondPressTime = platform::Time::SinceStart();
    _secondPress = platform::Input::PointerPosition();
    _firstTapOnNothing = ShowsNothing(LastMousePosition(), StartMousePosition());
  }
  _previousState = CurrentState();
}

void PlayWatcher::OnTouchEnded(Vector3 mousePosition) {
  if (!_doubleTapCandidate || CurrentState() != State::TouchAndDragEnded) return;
  _doubleTapCandidate = false;
  const bool quick = platform::Time::SinceStart() - _secondPressTime < kSecondTapSeconds;
  const bool still = (mousePosition - _secondPress).Magnitude() < kTapPixels;
  if (quick && still && _firstTapOnNothing) _doubleTap = true;
}

void PlayWatcher::OnSingleTouchUp(Vector3 mousePosition) {
  _doubleTapCandidate = false;
  _taps.push_back({mousePosition, StartMousePosition()});
}

bool PlayWatcher::ShowsNothing(Vector3 point, Vector3 start) const {
  Duoscope::DuoscopeUIHandler* handler = controller.Get();
  return handler && !TapHit(*handler, point, start);
}

void PlayWatcher::OnAfterFrame() {
  // Every frame hook has run: a tap the controller turned into a selection has set its part's flag.
  bool anySelected = false;
  for (size_t i = 0; i < _parts.size(); ++i) {
    DifferentPart* part = _parts[i].Get();
    const bool selected = part && IsSelected(*part);
    if (selected && !_selected[i]) {
      anySelected = true;
      if (onSelected) onSelected(*part);
    }
    _selected[i] = selected;
  }
  Duoscope::DuoscopeUIHandler* handler = controller.Get();
  for (const Tap& tap : _taps) {
    if (anySelected || !handler) continue;
    // A tap on a difference already found is no mistake.
    platform::Transform* hit = TapHit(*handler, tap.point, tap.start);
    const DifferentPart* part = hit ? hit->GetSceneObject().GetComponent<DifferentPart>() : nullptr;
    if (part && IsSelected(*part)) continue;
    if (onMiss) onMiss(tap.point, tap.start);
  }
  _taps.clear();
  if (std::exchange(_doubleTap, false) && onDoubleTapOnNothing) onDoubleTapOnNothing();
}

}  // namespace app::screens
