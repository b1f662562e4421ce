#pragma once
// The built-in demo: a toy house on a lawn, made of primitives, with six
// differences of all three kinds (seen by camera 1 only, by camera 2 only,
// and pairs of two versions) and the play screen's prefab. It is the level
// content/levels/demo.level.json, built into the program with the prefab so
// that it plays where no content folder is found. Played when no level is given.

#include "engine/level/Level.h"

namespace app {

/// Loads the demo into the current scene; its play screen ("playScreen") and
/// scene manager ("sceneManager") are among the ids, as in any level.
engine::LoadedLevel BuildDemoScene();

/// The text of the shared play screen's prefab, as content/ has it.
extern const char* const kPlayScreenPrefabText;

}  // namespace app
