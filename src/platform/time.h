#pragma once
// Game time, read from the running world. Before a world exists every value is 0
// (the physics step reads its default).

namespace platform {

/// Clock readings of the current frame.
struct Time {
  /// Seconds of game time since the world started, at the start of this frame.
  static float SinceStart();
  /// Duration of the current frame in seconds.
  static float FrameDuration();
  /// Fixed duration of one physics step in seconds (0.02 by default).
  static float PhysicsStepDuration();
  /// The physics step inside physics-step hooks, the frame duration elsewhere.
  static float CurrentStep();
  /// Frames run since the world started.
  static int FrameCount();
};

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

}  // namespace platform
