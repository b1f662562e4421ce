/*
 * Holds one input state that the script edits between frames and copies it out on each Fill,
 * deriving the pointer's edges from the held flag of the fill before.
 */
#include "engine/core/ScriptedInput.h"

#include <algorithm>

namespace engine {

void ScriptedInput::Press(const platform::Vector3& position) {
  _script.pointerPosition = position;
  _script.pointerHeld = true;
}

void ScriptedInput::MoveTo(const platform::Vector3& position) { _script.pointerPosition = position; }

void ScriptedInput::Release() { _script.pointerHeld = false; }

void ScriptedInput::Scroll(const platform::Vector2& delta) { _script.wheelDelta = delta; }

void ScriptedInput::SetKey(platform::KeyCode key, bool held) { _script.SetKey(key, held); }

void ScriptedInput::SetTouches(std::initializer_list<platform::Touch> touches) {
  // Touches past kMaxTouches are dropped. Entries beyond the new count keep old values, so
  // touchCount decides what is valid.
  _script.touchCount = static_cast<int32_t>(std::min<size_t>(touches.size(), platform::InputState::kMaxTouches));
  std::copy_n(touches.begin(), _script.touchCount, _script.touches.begin());
}

void ScriptedInput::SetExactFrame(const platform::InputState& state) { _exact = state; }

void ScriptedInput::Fill(platform::InputState& state) {
  if (_exact) {
    state = *_exact;
    // The next scripted frame compares with this one: held here but not in the script gives
    // went-up then.
    _wasHeld = state.pointerHeld;
    _exact.reset();
    return;
  }
  state = _script;
  // Only the state at each fill counts, so a press and release between two fills leaves no edge.
  state.pointerWentDown = _script.pointerHeld && !_wasHeld;
  state.pointerWentUp = !_script.pointerHeld && _wasHeld;
  _wasHeld = _script.pointerHeld;
  _script.wheelDelta = {};
}

}  // namespace engine
