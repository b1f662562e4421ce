#pragma once
// Pinching with a mouse: while Ctrl is held with the button down, the frame
// reports two touches, one under the cursor and one mirrored about the
// screen's centre, so that dragging toward or away from the centre pinches.
// Otherwise the source's snapshot passes through unchanged.

#include "engine/core/InputBackend.h"

namespace app {

class MousePinchInput final : public engine::InputBackend {
 public:
  explicit MousePinchInput(engine::InputBackend& source) : _source(source) {}

  void Fill(platform::InputState& state) override;
  /// The same, applied to a snapshot already taken (tests and replays).
  void Apply(platform::InputState& state);

 private:
  engine::InputBackend& _source;
  bool _pinching = false;
  platform::Vector2 _last;
};

}  // namespace app
