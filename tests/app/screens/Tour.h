#pragma once
// The whole game walked through as a player would, in a session of the
// shipped build, with every frame's raw input recorded as a replay: the
// title, the level select, the first level (two finds, a tap on nothing, a
// hint, the pause menu and its settings card (the shape marker on, the sound
// a step down), a turn and the reset-view button, a turn and a double tap on
// empty sky, then every other find), the result card, the next level, and
// through its pause menu the level select again.
//
// Each step notes the frame it ends on, so a replay cut there shows it.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/Session.h"
#include "app/screens/PlayHud.h"
#include "engine/core/ScriptedInput.h"

namespace testing_support {

struct TourStop {
  std::string name;
  int frame = 0;
  std::string screen;
  int found = 0;
  int mistakes = 0;
  int hints = 0;
  int level = -1;
};

struct TourResult {
  std::vector<TourStop> stops;
  /// The rig's position and zoom when the level started, after a turn, and after each way back.
  platform::Vector3 rigHome, rigTurned, rigAfterButton, rigAfterDoubleTap;
  float zoomHome = 0, zoomAfterButton = 0;
  /// Marks seen after the tap on nothing, and whether the hint showed its ring or arrow.
  int missMarks = 0;
  bool hintShown = false;
  /// Settings as the settings card left them, and the find marks seen after.
  bool shapeMarker = false;
  float soundVolume = 0;
  int findMarks = 0;
  /// Which sounds were playing right after a find, the miss and the hint; the volumes after the settings.
  bool findSound = false, missSound = false, hintSound = false, finishSound = false;
  float effectVolume = 0, musicVolume = 0;
  /// Play time did not run while paused.
  double secondsBeforePause = 0, secondsAfterPause = 0;
  bool levelOneFinished = false;
  int frames = 0;
};

/// The folder that holds content/build.json.
std::string SourceDir();

/// Walks the tour on a screen of `width` x `height`, keeping progress in
/// `dataDir` and writing the replay to `replayPath`.
TourResult WalkTour(const std::string& dataDir, const std::string& replayPath, int width = 1080, int height = 2340);

}  // namespace testing_support
