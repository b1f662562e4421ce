#pragma once
// Where a frame's input comes from: a window's events, a replay, or a script.

#include "platform/input.h"

namespace engine {

class InputBackend {
 public:
  virtual ~InputBackend() = default;
  /// Fills this frame's snapshot. Called once at the start of each frame.
  virtual void Fill(platform::InputState& state) = 0;
};

}  // namespace engine
