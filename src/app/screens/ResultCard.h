#pragma once
// The result card: time, mistakes, hints and the stars they earn, with the
// way on: the next level, the same level again, or the level select.

#include "platform/scene.h"

namespace app::screens {

class Flow;

struct FinishStats {
  int level = 0;
  double seconds = 0;
  int mistakes = 0;
  int hints = 0;
  int stars = 0;
};

struct ResultCard {
  /// Rises over the play screen on `canvas`.
  static void Show(Flow& flow, platform::SceneObject& canvas, const FinishStats& stats);
};

}  // namespace app::screens
