#pragma once
// TouchScreenHandler: turns raw pointer and touch input into gesture callbacks.
//
// Once per frame it polls the input snapshot and advances an eight-state
// machine. Entering a state runs its entry action through the CurrentState
// setter, which entry actions may call again (TouchEnded moves on to
// TouchAndDragStandby or Idling, TouchAndDragEnded to Idling). The class does
// nothing with the gestures itself: a subclass gives them their meaning.
//
// Positions are screen pixels, origin bottom-left, y up, z = 0.

#include <cstdint>

#include "platform/engine.h"

namespace Duoscope {

class TouchScreenHandler : public platform::Component {
  DUOSCOPE_COMPONENT(TouchScreenHandler, platform::Component)
 public:
  enum class State : int32_t {
    Idling = 0,
    TouchStarted = 1,
    Touching = 2,
    TouchEnded = 3,
    Pinching = 4,
    TouchAndDragStandby = 5,
    TouchAndDragging = 6,
    TouchAndDragEnded = 7,
  };
  DUOSCOPE_ENUM_NAMES(State, Idling, TouchStarted, Touching, TouchEnded, Pinching, TouchAndDragStandby,
                      TouchAndDragging, TouchAndDragEnded)

  /// Whether the per-frame step reads input at all.
  bool TouchEnabled() const { return _touchEnabled; }
  /// Turning touch off drops whatever gesture is under way without a callback.
  void SetTouchEnabled(bool enabled);

 protected:
  /// A release counts as a tap only closer than this to the touch's start, in pixels.
  static constexpr float _MouseStayingThreshold = 20.0f;
  /// Seconds after a tap in which a new press starts a touch-and-drag.
  static constexpr float _TouchAndDragStandbyDuration = 0.3f;

  TouchScreenHandler() = default;

  /// The per-frame step; a subclass that overrides it calls it first.
  void OnFrame() override;

  virtual void OnTouchStarted(platform::Vector3 mousePosition) = 0;
  virtual void OnTouching(platform::Vector3 mousePosition) = 0;
  virtual void OnTouchEnded(platform::Vector3 mousePosition) = 0;
  virtual void OnSingleTouchUp(platform::Vector3 mousePosition) = 0;
  virtual void OnPinchStarted(platform::Touch /*touchZero*/, platform::Touch /*touchOne*/) {}
  virtual void OnPinching(platform::Touch /*touchZero*/, platform::Touch /*touchOne*/) {}
  virtual void OnTouchAndDragging(platform::Vector3 /*mousePosition*/, platform::Vector3 /*lastMousePosition*/) {}

  State CurrentState() const { return _currentState; }
  platform::Vector3 StartMousePosition() const { return _startMousePosition; }
  platform::Vector3 LastMousePosition() const { return _lastMousePosition; }
  bool UseTouchAndDrag() const { return _useTouchAndDrag; }
  void SetUseTouchAndDrag(bool use) { _useTouchAndDrag = use; }

 private:
  /// Stores the state, then runs its entry action; the same state does nothing.
  void SetCurrentState(State state);

  State _currentState = State::Idling;
  bool _touchEnabled = true;
  platform::Vector3 _startMousePosition;
  platform::Vector3 _lastMousePosition;
  bool _useTouchAndDrag = false;
  float _touchAndDragStandbyTimestamp = 0;
};

}  // namespace Duoscope
