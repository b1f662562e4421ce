#pragma once
// Input for tests: the script sets what the player does, frame by frame.
//
// The pointer's went-down and went-up flags follow from the held flag changing
// between frames, as a real pointer's would; the wheel moves for one frame.
// SetExactFrame bypasses all of that for one frame (replays use it).

#include <optional>

#include "engine/core/InputBackend.h"

namespace engine {

class ScriptedInput final : public InputBackend {
 public:
  /// Presses the primary pointer at a screen position (held from this frame on).
  void Press(const platform::Vector3& position);
  /// Moves the primary pointer.
  void MoveTo(const platform::Vector3& position);
  /// Releases the primary pointer.
  void Release();
  /// Moves the wheel by `delta` in the next frame only.
  void Scroll(const platform::Vector2& delta);
  void SetKey(platform::KeyCode key, bool held);
  /// Sets the touches down from the next frame on (their count is the size).
  void SetTouches(std::initializer_list<platform::Touch> touches);
  /// Uses `state` exactly as the next frame's snapshot.
  void SetExactFrame(const platform::InputState& state);

  void Fill(platform::InputState& state) override;

 private:
  platform::InputState _script;
  bool _wasHeld = false;
  std::optional<platform::InputState> _exact;
};

}  // namespace engine
