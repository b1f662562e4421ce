#pragma once
// The built-in demo: a toy house on a lawn, made of primitives, with six
// differences of all three kinds (seen by camera 1 only, by camera 2 only,
// and pairs of two versions), the twin-camera rig, a separator bar,
// confetti and a selection effect. Played when no level is given.

#include "engine/level/Level.h"

namespace app {

/// Builds the demo into the current (empty) scene; gives its play screen
/// ("playScreen") and scene manager ("sceneManager") by the ids a level's have.
engine::LoadedLevel BuildDemoScene();

}  // namespace app
