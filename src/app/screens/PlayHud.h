#pragma once
// The play screen's HUD, beside a level's scene: a "found k / n" counter in
// the separator bar (it follows the bar when the finish slides it away), a
// reset-view and a hint button at the bar's ends, a pause button and a clock
// at the top edge, the marks of taps that missed, the hint's ring, the pause
// menu and, once the finish sequence has played, the result card.
//
// It reads the puzzle only through what the puzzle shows: the selection and
// all-found events on the bus, the scene manager's list, and the taps as a
// watcher of its own sees them (PlayWatcher).

#include <string>

#include "input/DuoscopeUIHandler.h"
#include "platform/ui.h"
#include "puzzle/DuoscopeSceneManager.h"

namespace app::screens {

class Flow;
class HintGuide;
class PlayWatcher;
class ViewReset;

class PlayHud final : public platform::Component {
  DUOSCOPE_COMPONENT(PlayHud, platform::Component)
 public:
  PlayHud() = default;

  /// Seconds from the all-found event to the result card: the finish sequence's length and a breath.
  static constexpr float kResultDelay = 3.3f;
  /// Seconds after a hint ends before the next may start.
  static constexpr float kHintCooldown = 5.0f;

  /// Builds the HUD and its helpers beside the level just loaded.
  static PlayHud& Build(Flow& flow, int buildIndex);
  /// The play screen's controller the HUD found in the scene, or null.
  Duoscope::DuoscopeUIHandler* Controller() const { return _controller.Get(); }

  int Found() const { return _found; }
  int Total() const { return _total; }
  int Mistakes() const { return _mistakes; }
  int Hints() const { return _hints; }
  /// Play time so far, paused time and the finish left out.
  double Seconds() const { return _seconds; }
  bool Finished() const { return _finished; }

  void Pause();
  void Resume();
  void ShowHint();
  void ResetView();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;

 private:
  void Setup();
  void OnPartResolved(platform::Ref<platform::Object> payload);
  void OnAllFound();
  void OnMiss(platform::Vector3 tap, platform::Vector3 start);
  void OnPartSelected(Duoscope::DifferentPart& part);
  void UpdateCounter();
  void FollowSeparator();
  void ShowResult();
  void SetButtonsShown(bool shown);

  Flow* _flow = nullptr;
  int _level = -1;
  platform::Ref<Duoscope::DuoscopeUIHandler> _controller;
  platform::Ref<Duoscope::DuoscopeSceneManager> _manager;
  platform::Ref<PlayWatcher> _watcher;
  platform::Ref<HintGuide> _hint;
  platform::Ref<ViewReset> _viewReset;
  platform::Ref<platform::SceneObject> _canvas;
  platform::Ref<platform::SceneObject> _marks;
  platform::Ref<platform::SceneObject> _bar;
  platform::Ref<platform::Text> _counter;
  platform::Ref<platform::Text> _clock;
  platform::Ref<platform::SceneObject> _clockPill;
  platform::Ref<platform::Button> _hintButton;
  platform::Ref<platform::Button> _resetButton;
  platform::Ref<platform::Button> _pauseButton;
  platform::Ref<platform::SceneObject> _pausePanel;
  // The differences as the scene manager lists them at the start, and which are found.
  std::vector<platform::Ref<Duoscope::DifferentPart>> _differences;
  std::vector<bool> _resolved;
  int _found = 0;
  int _total = 0;
  int _mistakes = 0;
  int _hints = 0;
  double _seconds = 0;
  bool _counted = false;
  bool _finished = false;
  float _sinceFinish = 0;
  bool _resultShown = false;
  float _hintCooldown = 0;
  bool _escapeHeld = false;
};

}  // namespace app::screens
