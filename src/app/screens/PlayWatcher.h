#pragma once
// Watches the play scene's taps as the controller sees them, without
// changing what it does: a gesture machine of its own with touch-and-drag on
// reads the same input in the same frames, so it reports each tap in the
// frame the controller handles it. After every frame hook has run it tells:
//
//   - a miss: a tap that selected no difference (and did not land on one
//     already found), with the tap point and where the touch began;
//   - a double tap on nothing: a tap and a second quick tap, where the view
//     shows nothing (the controller takes the second press for a zoom drag,
//     which hardly moves);
//   - each part that became selected this frame.
//
// Whether a part is selected is read through the reflection registry
// ("_isSelected"), so the puzzle's code stays as it is.

#include <functional>
#include <vector>

#include "input/DuoscopeUIHandler.h"
#include "input/TouchScreenHandler.h"
#include "puzzle/DifferentPart.h"

namespace app::screens {

class PlayWatcher final : public Duoscope::TouchScreenHandler {
  DUOSCOPE_COMPONENT(PlayWatcher, Duoscope::TouchScreenHandler)
 public:
  PlayWatcher() = default;

  /// The controller whose taps are watched; its touch switch is followed.
  platform::Ref<Duoscope::DuoscopeUIHandler> controller;
  std::function<void(platform::Vector3 tap, platform::Vector3 start)> onMiss;
  std::function<void()> onDoubleTapOnNothing;
  std::function<void(Duoscope::DifferentPart&)> onSelected;

  /// Whether a part's selection has begun (read through reflection).
  static bool IsSelected(const Duoscope::DifferentPart& part);
  /// The controller's tap ray: the camera of the half where the touch began,
  /// its culling mask and reach. The hit's transform, or null.
  static platform::Transform* TapHit(Duoscope::DuoscopeUIHandler& controller, platform::Vector3 tap,
                                     platform::Vector3 start, platform::Vector3* point = nullptr);

 protected:
  void OnBeforeFirstFrame() override;
  void OnFrame() override;
  void OnAfterFrame() override;
  void OnTouchStarted(platform::Vector3) override {}
  void OnTouching(platform::Vector3) override {}
  void OnTouchEnded(platform::Vector3 mousePosition) override;
  void OnSingleTouchUp(platform::Vector3 mousePosition) override;

 private:
  bool ShowsNothing(platform::Vector3 point, platform::Vector3 start) const;

  struct Tap {
    platform::Vector3 point;
    platform::Vector3 start;
  };
  std::vector<platform::Ref<Duoscope::DifferentPart>> _parts;
  std::vector<bool> _selected;
  std::vector<Tap> _taps;
  State _previousState = State::Idling;
  bool _doubleTapCandidate = false;
  bool _firstTapOnNothing = false;
  double _secondPressTime = 0;
  platform::Vector3 _secondPress;
  bool _doubleTap = false;
};

}  // namespace app::screens
