#pragma once
// Scalar helpers. Part of platform/math.h; include that instead.

#include <cmath>
#include <limits>

namespace platform {

/// Scalar float helpers; angles in degrees unless a name says otherwise.
struct Mathf {
  /// Pi in single precision.
  static constexpr float PI = 3.14159265358979323846f;
  /// Multiply degrees by this to get radians.
  static constexpr float Deg2Rad = PI / 180.0f;
  /// Multiply radians by this to get degrees.
  static constexpr float Rad2Deg = 180.0f / PI;
  /// Positive infinity.
  static constexpr float Infinity = std::numeric_limits<float>::infinity();
  /// Negative infinity.
  static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

  /// The engine's float epsilon: the smallest positive normal float when the
  /// processor flushes denormals to zero, otherwise the smallest positive
  /// denormal. Detected once per process.
  static float Epsilon();

  /// The smaller of a and b.
  static constexpr float Min(float a, float b) { return a < b ? a : b; }
  /// The larger of a and b.
  static constexpr float Max(float a, float b) { return a > b ? a : b; }
  /// The smaller of a and b.
  static constexpr int Min(int a, int b) { return a < b ? a : b; }
  /// The larger of a and b.
  static constexpr int Max(int a, int b) { return a > b ? a : b; }
  /// The absolute value of f.
  static constexpr float Abs(float f) { return f < 0.0f ? -f : f; }
  /// The absolute value of i.
  static constexpr int Abs(int i) { return i < 0 ? -i : i; }
  /// value limited to [min, max]; min wins if the range is empty.
  static constexpr float Clamp(float value, float min, float max) {
    return value < min ? min : (value > max ? max : value);
  }
  /// value limited to [min, max]; min wins if the range is empty.
  static constexpr int Clamp(int value, int min, int max) {
    return value < min ? min : (value > max ? max : value);
  }
  /// value limited to [0, 1].
  static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }
  /// +1 for values >= 0 (including -0), -1 otherwise.
  static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

  /// a + (b - a) * t with t clamped to [0, 1].
  static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  /// a + (b - a) * t for any t.
  static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  /// Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
  static constexpr float InverseLerp(float a, float b, float value) {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
  }
  /// Like Lerp, but for angles: goes the shorter way round.
  static float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

  /// True when a and b differ by no more than float rounding would explain:
  /// a relative tolerance of 1e-6, and a few epsilons near zero.
  static bool Approximately(float a, float b) {
    return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon() * 8.0f);
  }

  /// t wrapped into [0, length), like a modulo that is never negative.
  static float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
  }
  /// t bounced back and forth in [0, length].
  static float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - Abs(t - length);
  }
  /// The shortest signed difference target - current between two angles, in (-180, 180].
  static float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
  }
  /// current moved toward target by at most maxDelta, never overshooting.
  static constexpr float MoveTowards(float current, float target, float maxDelta) {
    if (Abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
  }
  /// Like MoveTowards for angles, going the shorter way round; may return
  /// target's equivalent angle nearest current.
  static float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
  }
  /// Hermite ease between from and to, t clamped to [0, 1].
  static constexpr float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = t * t * (3.0f - 2.0f * t);
    return to * t + from * (1.0f - t);
  }

  /// Square root.
  static float Sqrt(float f) { return std::sqrt(f); }
  /// Sine of an angle in radians.
  static float Sin(float radians) { return std::sin(radians); }
  /// Cosine of an angle in radians.
  static float Cos(float radians) { return std::cos(radians); }
  /// Tangent of an angle in radians.
  static float Tan(float radians) { return std::tan(radians); }
  /// Arc sine, in radians.
  static float Asin(float f) { return std::asin(f); }
  /// Arc cosine, in radians.
  static float Acos(float f) { return std::acos(f); }
  /// Angle of (x, y) from the x axis, in radians.
  static float Atan2(float y, float x) { return std::atan2(y, x); }
  /// f raised to the power p.
  static float Pow(float f, float p) { return std::pow(f, p); }
  /// Largest integral value not above f.
  static float Floor(float f) { return std::floor(f); }
  /// Smallest integral value not below f.
  static float Ceil(float f) { return std::ceil(f); }
  /// Floor(f) as an int.
  static int FloorToInt(float f) { return static_cast<int>(std::floor(f)); }
  /// Ceil(f) as an int.
  static int CeilToInt(float f) { return static_cast<int>(std::ceil(f)); }
};

}  // namespace platform
