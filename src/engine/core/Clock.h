#pragma once
// The frame clock as a pure function: a frame's measured duration in, the
// number of physics steps to run and the time carried to the next frame out.

namespace engine {

struct ClockSettings {
  /// Duration of one physics step.
  double physicsStep = 0.02;
  /// Longest frame the game sees; a longer hitch is cut to this, so that it
  /// cannot make the next frame run ever more physics steps.
  double maxFrameDuration = 1.0 / 3.0;
};

struct ClockStep {
  /// The frame's duration as the game sees it (the measured one, capped).
  double frameDuration = 0;
  /// Physics steps to run in this frame.
  int physicsSteps = 0;
  /// Time not yet covered by a physics step, carried to the next frame.
  double carry = 0;
};

/// Advances the clock by one frame of `measuredDuration` seconds, starting
/// from `carry` seconds not yet stepped.
ClockStep AdvanceClock(double carry, double measuredDuration, const ClockSettings& settings);

}  // namespace engine
