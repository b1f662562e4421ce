/*
 * Turns one held mouse button into two opposite touches in an input snapshot. Fill passes the
 * source's snapshot to Apply, which carries the pinch flag and the last pointer from one frame to
 * the next and so needs the frames in order.
 */
#include "app/MousePinchInput.h"

#include "platform/screen.h"

namespace app {

using platform::KeyCode;
using platform::TouchPhase;
using platform::Vector2;

void MousePinchInput::Fill(platform::InputState& state) {
  _source.Fill(state);
  Apply(state);
}

void MousePinchInput::Apply(platform::InputState& state) {
  const bool ctrl = state.keysHeld.test(static_cast<size_t>(KeyCode::LeftControl)) ||
                    state.keysHeld.test(static_cast<size_t>(KeyCode::RightControl));
  // Real touches win over the mouse.
  if (!ctrl || !state.pointerHeld || (state.touchCount > 0 && !_pinching)) {
    // Forgetting the pinch makes the next one start with Began and a zero delta, not a jump from
    // the old `_last`.
    _pinching = false;
    return;
  }
  const Vector2 pointer{state.pointerPosition.x, state.pointerPosition.y};
  const Vector2 centre{static_cast<float>(platform::Screen::Width()) * 0.5f,
                       static_cast<float>(platform::Screen::Height()) * 0.5f};
  const Vector2 delta = _pinching ? pointer - _last : Vector2{};
  const TouchPhase phase = !_pinching ? TouchPhase::Began
                           : (delta.x != 0 || delta.y != 0) ? TouchPhase::Moved
                                                            : TouchPhase::Stationary;
  _pinching = true;
  _last = pointer;

  state.touchCount = 2;
  for (int i = 0; i < 2; ++i) {
    platform::Touch& touch = state.touches[static_cast<size_t>(i)];
    touch = platform::Touch{};
    touch.fingerId = i;
    // With the centre at (400, 300), a pointer at (500, 300) puts the second touch at (300, 300).
    touch.position = i == 0 ? pointer : centre * 2.0f - pointer;
    touch.rawPosition = touch.position;
    touch.deltaPosition = i == 0 ? delta : delta * -1.0f;
    touch.tapCount = 1;
    touch.phase = phase;
  }
}

}  // namespace app
