#pragma once
// Levels for the program: loading one as the scene, and checking one.

#include <ostream>
#include <string>

#include "engine/core/World.h"
#include "engine/level/Level.h"

namespace app {

/// The ids by which the program finds a level's play-screen controller and
/// scene manager (the play screen's prefab gives them).
inline constexpr const char* kPlayScreenId = "playScreen";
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
/// `duoscope validate`: reports each content fault on `err`; 0 when there is
/// none, 2 otherwise.
int ValidateLevelFile(const std::string& level, std::ostream& out, std::ostream& err);

}  // namespace app
