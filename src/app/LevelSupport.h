#pragma once
// Levels for the program: loading one as the scene, and checking one.

#include <functional>
#include <ostream>
#include <string>

#include "app/Fairness.h"
#include "engine/core/World.h"
#include "engine/level/Level.h"

namespace app {

class Session;

/// The ids by which the program finds a level's play-screen controller and
/// scene manager (the play screen's prefab gives them).
inline constexpr const char* kPlayScreenId = "playScreen";
/// The shared play screen every level includes, in its content folder.
inline constexpr const char* kPlayScreenPrefab = "prefabs/play-screen.prefab.json";
inline constexpr const char* kSceneManagerId = "sceneManager";

/// Where the program looks for the build file, relative to the working directory.
inline constexpr const char* kDefaultBuildFile = "content/build.json";
/// kDefaultBuildFile when it exists, else empty.
std::string DefaultBuildFile();
/// A scene builder over the levels of a build file (build index 0 first);
/// throws InputError for a bad build file.
engine::World::SceneBuilder BuildSceneBuilderFor(const std::string& build, engine::LevelLoaded loaded = {});

/// Whether this build has the level loader.
bool LevelsAvailable();
/// A scene builder that loads `level`; a fault in it surfaces as InputError
/// from the frame that loads it. Throws InputError when the file is missing.
engine::World::SceneBuilder LevelSceneBuilderFor(const std::string& level, engine::LevelLoaded loaded = {});
struct ValidateOptions {
  /// Unfair differences count as faults, not warnings.
  bool strict = false;
  FairnessRules rules;
};
/// `duoscope validate`: reports each content fault on `err`, and each unfair
/// difference as a warning (a fault when strict); 0 when there is no fault,
/// 2 otherwise.
int ValidateLevelFile(const std::string& level, const ValidateOptions& options, std::ostream& out,
                      std::ostream& err);
inline int ValidateLevelFile(const std::string& level, std::ostream& out, std::ostream& err) {
  return ValidateLevelFile(level, ValidateOptions{}, out, err);
}
/// Plays `level`'s first frame aside (in a context of its own, on a screen of
/// FairnessRules' size, nothing kept) and hands its session to `judge`.
/// Throws InputError for a level that cannot load.
void JudgeStartingView(const std::string& level, const std::function<void(Session&)>& judge);
/// The unfair differences of a playable level, judged from its starting view.
/// Throws InputError for a level that cannot load.
std::vector<UnfairDifference> StartingViewFairness(const std::string& level, const FairnessRules& rules);

}  // namespace app
