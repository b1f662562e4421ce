#pragma once
// The settings card: sound and music volume in tenths, and the shape marker
// for finds (a dashed ring and a tick as well as the rainbow, since some
// differences are a colour only). Changes apply at once; the flow keeps them
// in the player's progress when the card closes.

#include "platform/scene.h"

namespace app::screens {

class Flow;

struct SettingsPanel {
  /// A modal card over whatever `canvas` shows.
  static platform::SceneObject& Build(Flow& flow, platform::SceneObject& canvas);
  /// Volume steps: 0 to 10 tenths.
  static constexpr int kSteps = 10;
};

}  // namespace app::screens
