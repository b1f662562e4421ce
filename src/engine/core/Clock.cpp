/*
 * Splits frame time into fixed physics steps and carries over the remainder.
 */
#include "engine/core/Clock.h"

#include <algorithm>
#include <cmath>

namespace engine {

ClockStep AdvanceClock(double carry, double measuredDuration, const ClockSettings& settings) {
  ClockStep step;
  step.frameDuration = std::clamp(std::isfinite(measuredDuration) ? measuredDuration : 0.0, 0.0,
                                  settings.maxFrameDuration);
  double pending = carry + step.frameDuration;
  if (settings.physicsStep <= 0) {
    step.carry = 0;
    return step;
  }
  // A small tolerance keeps 0.02 + 0.02 + ... from losing a step to rounding.
  const double tolerance = settings.physicsStep * 1e-9;
  step.physicsSteps = static_cast<int>(std::floor((pending + tolerance) / settings.physicsStep));
  // With steps of 0.02, a carry of 0.01 and a frame of 0.035 give two steps and carry 0.005. The
  // tolerance can grant a step slightly early, so the remainder is held at zero.
  step.carry = std::max(0.0, pending - step.physicsSteps * settings.physicsStep);
  return step;
}

}  // namespace engine
