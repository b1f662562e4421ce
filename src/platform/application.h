#pragma once
// Application-wide settings, scene loading by build index, and the start-up
// hooks that run once before the first scene loads.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Application-wide settings.
struct Application {
  /// The frame rate the program aims at (-1: the platform's default).
  static int TargetFrameRate();
  static void SetTargetFrameRate(int framesPerSecond);
  /// Whether the program runs inside an authoring editor: never here, unless overridden.
  static bool IsEditor();
  /// Overrides IsEditor, so that tests can play an editor run (nullopt: never again).
  static void SetEditorOverride(std::optional<bool> isEditor);
  /// Whether this is a debug build: the build's own answer unless overridden.
  static bool IsDebugBuild();
  /// Overrides IsDebugBuild (nullopt: back to the build's own answer).
  static void SetDebugBuildOverride(std::optional<bool> isDebugBuild);
  /// The per-user folder for files the application keeps: the setting when
  /// one is made, else $XDG_DATA_HOME/duoscope (an absolute XDG_DATA_HOME
  /// only), else $HOME/.local/share/duoscope, else "duoscope" in the working
  /// directory. The folder may not exist yet.
  static std::string PersistentDataPath();
  /// Overrides PersistentDataPath (tests); an empty path goes back to the default.
  static void SetPersistentDataPath(std::string path);
};

/// Scene loading by build index.
struct Scenes {
  /// The build index of the current scene (-1 for a scene made in code).
  static int ActiveBuildIndex();
  /// Replaces the current scene with the scene at `buildIndex` at the start of
  /// the next frame. With a build list set, an index outside it is logged and
  /// ignored; without one, scenes are built in code and any index is passed on.
  static void Load(int buildIndex);

  /// The scenes of the build, by name or path, in build-index order.
  static const std::vector<std::string>& BuildList();
  static void SetBuildList(std::vector<std::string> scenes);
  static int SceneCountInBuild() { return static_cast<int>(BuildList().size()); }
  /// The build index of a scene by its name or path, or -1.
  static int BuildIndexOf(std::string_view scene);
  /// The current scene's entry in the build list; empty when it has none.
  static std::string ActiveSceneName();
};

/// Static operations that run once when the application starts, before the
/// first scene loads. The program calls RunBeforeFirstScene.
///
/// Registering from a static initialiser (Registrar) works only when the
/// linker keeps that file: a file of a static library that nothing refers to
/// is left out.
struct StartupHooks {
  using Hook = void (*)();
  /// Adds a hook; a hook registered twice is kept once.
  static void Register(Hook hook);
  /// Runs, in registration order, each hook that has not run yet. A hook that
  /// throws is logged and the others still run.
  static void RunBeforeFirstScene();

  struct Registrar {
    explicit Registrar(Hook hook) { Register(hook); }
  };
};

}  // namespace platform
