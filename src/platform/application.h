#pragma once
// Application-wide settings and scene loading by build index.

namespace platform {

/// Application-wide settings.
struct Application {
  /// The frame rate the program aims at (-1: the platform's default).
  static int TargetFrameRate();
  static void SetTargetFrameRate(int framesPerSecond);
  /// Whether the program runs inside an authoring editor (never, here).
  static bool IsEditor() { return false; }
  /// Whether this is a debug build.
  static bool IsDebugBuild();
};

/// Scene loading by build index.
struct Scenes {
  /// The build index of the current scene (-1 for a scene made in code).
  static int ActiveBuildIndex();
  /// Replaces the current scene with the scene at `buildIndex` at the start of
  /// the next frame.
  static void Load(int buildIndex);
};

}  // namespace platform
