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

}  // namespace platform
