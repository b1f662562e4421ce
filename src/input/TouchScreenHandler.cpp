/*
 * Gesture recognition is split between two switches: OnFrame picks the next state from the finger
 * count and the pointer's pressed and held flags, and SetCurrentState does the work of entering
 * it. Both share the start position, which tells a tap from a drag at release, and the last
 * position, from which movement is measured. A state entered in one frame gets its own per-frame
 * handling from the next.
 */
#include "input/TouchScreenHandler.h"

namespace Duoscope {

using platform::Input;
using platform::Time;
using platform::Vector3;

DUOSCOPE_DEFINE_COMPONENT(TouchScreenHandler)

void TouchScreenHandler::Reflect(platform::TypeBuilder<TouchScreenHandler>& type) {
  using platform::member::kPrivate;
  type.Property("TouchEnabled", &TouchScreenHandler::TouchEnabled, &TouchScreenHandler::SetTouchEnabled)
      .Property("UseTouchAndDrag", &TouchScreenHandler::UseTouchAndDrag, &TouchScreenHandler::SetUseTouchAndDrag,
                kPrivate)
      .Field("_currentState", &TouchScreenHandler::_currentState, kPrivate)
      .Field("_touchEnabled", &TouchScreenHandler::_touchEnabled, kPrivate)
      .Field("_startMousePosition", &TouchScreenHandler::_startMousePosition, kPrivate)
      .Field("_lastMousePosition", &TouchScreenHandler::_lastMousePosition, kPrivate)
      .Field("_touchAndDragStandbyTimestamp", &TouchScreenHandler::_touchAndDragStandbyTimestamp, kPrivate);
}

void TouchScreenHandler::SetTouchEnabled(bool enabled) {
  if (_touchEnabled == enabled) return;
  _touchEnabled = enabled;
  // A finger still down when touch is enabled again begins a new touch, because Idling accepts
  // held as well as pressed.
  if (!enabled) SetCurrentState(State::Idling);
}

void TouchScreenHandler::OnFrame() {
  if (!_touchEnabled) return;
  const Vector3 p = Input::PointerPosition();
  const bool twoTouches = Input::TouchCount() == 2;
  const bool held = Input::PointerHeld();
  const bool pressed = Input::PointerWentDown();

  switch (_currentState) {
    case State::Idling:
      if (twoTouches) {
        SetCurrentState(State::Pinching);
      } else if (pressed || held) {
        SetCurrentState(State::TouchStarted);
      }
      break;
    case State::TouchStarted:
      if (twoTouches) {
        SetCurrentState(State::Pinching);
      } else if (held) {
        SetCurrentState(State::Touching);
      } else {
        // Let go within a frame of the press (a quick tap, a touch pad's tap-to-click):
        // the touch ends here as it would from Touching, so the tap is not lost.
        SetCurrentState(State::TouchEnded);
      }
      break;
    case State::Touching:
      if (twoTouches) {
        SetCurrentState(State::Pinching);
      } else if (held) {
        // The last position is stored after the callback, so OnTouching can still read the
        // previous one: moving from x = 100 to x = 112 shows a step of 12.
        OnTouching(p);
        _lastMousePosition = p;
      } else {
        SetCurrentState(State::TouchEnded);
      }
      break;
    case State::Pinching:
      if (twoTouches) {
        OnPinching(Input::GetTouch(0), Input::GetTouch(1));
      } else if (held) {
        // Going through TouchStarted resets both positions to the remaining pointer; entering
        // Touching directly would measure from a point stored before the pinch.
        SetCurrentState(State::TouchStarted);
      } else {
        SetCurrentState(State::Idling);
      }
      break;
    case State::TouchAndDragStandby:
      // The touch count is not looked at here: a second finger is no pinch.
      if (Time::SinceStart() - _touchAndDragStandbyTimestamp >= _TouchAndDragStandbyDuration) {
        // The tap is reported only once the wait runs out: after a release at 5.0 s, a press seen
        // at 5.2 s starts a drag, while from 5.3 s the tap comes first.
        OnSingleTouchUp(p);
        SetCurrentState(State::Idling);
      } else if (pressed || held) {
        SetCurrentState(State::TouchAndDragging);
      }
      break;
    case State::TouchAndDragging:
      if (held) {
        OnTouchAndDragging(p, _lastMousePosition);
        _lastMousePosition = p;
      } else {
        SetCurrentState(State::TouchAndDragEnded);
      }
      break;
    case State::TouchEnded:
    case State::TouchAndDragEnded:
      break;  // transient: their entry actions always move on
  }
}

void TouchScreenHandler::SetCurrentState(State state) {
  if (_currentState == state) return;
  // Must be stored before the entry action runs: a nested call may already have moved on to
  // Idling, and a later store would overwrite that.
  _currentState = state;
  const Vector3 q = Input::PointerPosition();
  switch (state) {
    case State::Idling:
      _startMousePosition = Vector3::Zero();
      _lastMousePosition = Vector3::Zero();
      break;
    case State::TouchStarted:
      _startMousePosition = q;
      _lastMousePosition = q;
      OnTouchStarted(q);
      break;
    case State::Touching:
      OnTouching(q);
      _lastMousePosition = q;
      break;
    case State::TouchEnded: {
      // Only the end points count, not the path: an offset of (12, 15) is about 19.2 pixels and a
      // tap, (12, 16) is exactly 20 and not.
      const bool stayed = (q - _startMousePosition).Magnitude() < _MouseStayingThreshold;
      if (stayed && _useTouchAndDrag) {
        SetCurrentState(State::TouchAndDragStandby);
        return;
      }
      // Both callbacks run before Idling zeroes the start position, so they can still read it.
      if (stayed) OnSingleTouchUp(q);
      OnTouchEnded(q);
      SetCurrentState(State::Idling);
      break;
    }
    case State::Pinching:
      OnPinchStarted(Input::GetTouch(0), Input::GetTouch(1));
      break;
    case State::TouchAndDragStandby:
      _touchAndDragStandbyTimestamp = Time::SinceStart();
      _lastMousePosition = q;
      break;
    case State::TouchAndDragging:
      break;
    case State::TouchAndDragEnded:
      OnTouchEnded(q);
      SetCurrentState(State::Idling);
      break;
  }
}

}  // namespace Duoscope
