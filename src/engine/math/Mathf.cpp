#include <limits>

#include "platform/math.h"

namespace platform {

namespace {

// Halving the smallest normal gives a denormal, unless the processor (or
// the compiler's fast-math start-up code) flushes denormals to zero.
// volatile keeps the compiler from folding the answer at build time.
float DetectEpsilon() {
  volatile float smallestNormal = std::numeric_limits<float>::min();
  volatile float half = smallestNormal * 0.5f;
  return half == 0.0f ? std::numeric_limits<float>::min() : std::numeric_limits<float>::denorm_min();
}

}  // namespace

float Mathf::Epsilon() {
  // A function-local static: detected once, safely even if two threads ask first.
  static const float epsilon = DetectEpsilon();
  return epsilon;
}

}  // namespace platform
