#pragma once
// A careful player for headless runs. It plays through the same input path
// as a person (scripted pointer presses, moves and releases; it never calls
// into the game): it drags the views a little, then taps each difference in
// turn. For each it looks for a screen point in the view of the part's layer
// where the tap ray the controller will cast hits the part itself, and casts
// that ray first to make sure. It waits out the touch-and-drag standby and
// the selection animation; a tap that did not count is tried again after
// turning the views, and a difference that cannot be had is given up. From
// the title screen it first taps Play and the first level's card.

#include <optional>
#include <string_view>
#include <vector>

#include "app/Session.h"
#include "engine/core/ScriptedInput.h"

namespace app {

class Autoplay {
 public:
  Autoplay(Session& session, engine::ScriptedInput& input) : _session(session), _input(input) {}

  /// Sets the input of the next frame; call before each frame.
  void BeforeFrame();
  /// The finish sequence has run and been watched for a while.
  bool Finished() const { return _finished; }
  /// A difference could not be tapped after every attempt.
  bool GaveUp() const { return _gaveUp; }

  /// A screen point where the controller's tap ray hits `part` itself, in the
  /// view of the part's layer, away from the edges and the HUD's buttons.
  static std::optional<platform::Vector3> TapPoint(Session& session, Duoscope::DifferentPart& part);

  /// Attempts per difference before giving up.
  static constexpr int kMaxAttempts = 8;
  /// Seconds of the finish sequence watched before the run ends.
  static constexpr float kFinishWatch = 3.5f;

 private:
  struct FrameInput {
    enum class Kind { Wait, Press, Move, Release } kind = Kind::Wait;
    platform::Vector3 position;
  };

  void Plan();
  void Wait(float seconds);
  void Drag(platform::Vector3 from, platform::Vector3 by, int frames);
  /// A tap on a button of the screens, found by name.
  void TapButton(std::string_view name);

  Session& _session;
  engine::ScriptedInput& _input;
  std::vector<FrameInput> _queue;
  size_t _next = 0;
  bool _started = false;
  bool _finishing = false;
  bool _finished = false;
  bool _gaveUp = false;
  platform::Ref<Duoscope::DifferentPart> _current;
  int _attempts = 0;
  int _turns = 0;
  int _framesWithoutScene = 0;
};

}  // namespace app
