#pragma once
// The pause menu: a card over the play screen with Resume, Restart, Levels
// and Settings.

#include <functional>

#include "platform/scene.h"

namespace app::screens {

class Flow;

struct PauseMenu {
  /// A modal card on `canvas`; Restart plays `level` again.
  static platform::SceneObject& Build(Flow& flow, platform::SceneObject& canvas, int level,
                                      std::function<void()> resume);
};

}  // namespace app::screens
