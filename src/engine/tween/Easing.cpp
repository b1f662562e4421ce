// The ease curves of platform/tween.h.

#include <cmath>

#include "platform/tween.h"

namespace platform {

namespace {

// sin(u) for |u| <= pi/2, by its series to u^11 (error below 6e-8), summed in
// pairs so that the terms do not wait on each other. The sine curves run for
// every tween every frame, and libm's sine and cosine were the largest part
// of a frame of 10,000 eased moves.
float SineNearZero(float u) {
  const float z = u * u;
  const float z2 = z * z;
  const float z4 = z2 * z2;
  const float low = (1.0f - z * (1.0f / 6.0f)) + z2 * (1.0f / 120.0f - z * (1.0f / 5040.0f));
  const float high = 1.0f / 362880.0f - z * (1.0f / 39916800.0f);
  return u * (low + z4 * high);
}

float Power(float t, int n) {
  float result = t;
  for (int i = 1; i < n; ++i) result *= t;
  return result;
}

// The in-out form of the power curve t^n: the in curve up to 0.5, the out curve after.
float InOutPower(float t, int n) {
  if (t < 0.5f) return static_cast<float>(1 << (n - 1)) * Power(t, n);
  return 1.0f - Power(-2.0f * t + 2.0f, n) * 0.5f;
}

}  // namespace

float Easing::Evaluate(Ease ease, float t) {
  // The ends are exact for every curve, also where a formula only comes close.
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  constexpr float kHalfPi = Mathf::PI * 0.5f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.0f - SineNearZero((1.0f - t) * kHalfPi);  // 1 - cos(t pi / 2)
    case Ease::OutSine:
      return SineNearZero(t * kHalfPi);
    case Ease::InOutSine:
      return 0.5f + 0.5f * SineNearZero((t - 0.5f) * Mathf::PI);  // 0.5 (1 - cos(pi t))
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad:
      return InOutPower(t, 2);
    case Ease::InCubic:
      return Power(t, 3);
    case Ease::OutCubic:
      return 1.0f - Power(1.0f - t, 3);
    case Ease::InOutCubic:
      return InOutPower(t, 3);
    case Ease::InQuart:
      return Power(t, 4);
    case Ease::OutQuart:
      return 1.0f - Power(1.0f - t, 4);
    case Ease::InOutQuart:
      return InOutPower(t, 4);
    case Ease::InQuint:
      return Power(t, 5);
    case Ease::OutQuint:
      return 1.0f - Power(1.0f - t, 5);
    case Ease::InOutQuint:
      return InOutPower(t, 5);
    // The exponential curves jump to their end values at the ends, where 2^-10 is not 0.
    case Ease::InExpo:
      return std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo:
      return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) * 0.5f : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) * 0.5f;
    case Ease::InCirc:
      return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc:
      return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
      return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) * 0.5f
                      : (std::sqrt(1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f)) + 1.0f) * 0.5f;
  }
  return t;
}

}  // namespace platform
