#pragma once
// Vector2, Vector3 and Vector4. Part of platform/math.h; include that instead.

#include <cassert>
#include <cmath>

#include "platform/math/mathf.h"

namespace platform {

struct Vector3;
struct Vector4;

// Shorter vectors than this normalise to zero: their direction is noise.
inline constexpr float kNormalizeEpsilon = 1e-5f;
// Squared lengths (or products of two) below this count as zero length.
inline constexpr float kZeroSqrMagnitude = 1e-15f;

// ---------------------------------------------------------------- Vector2

/// A 2D vector or point.
struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  /// (0, 0).
  static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
  /// (1, 1).
  static constexpr Vector2 One() { return {1.0f, 1.0f}; }
  /// (0, 1).
  static constexpr Vector2 Up() { return {0.0f, 1.0f}; }
  /// (0, -1).
  static constexpr Vector2 Down() { return {0.0f, -1.0f}; }
  /// (-1, 0).
  static constexpr Vector2 Left() { return {-1.0f, 0.0f}; }
  /// (1, 0).
  static constexpr Vector2 Right() { return {1.0f, 0.0f}; }

  /// Component i: 0 is x, 1 is y.
  constexpr float& operator[](int i) {
    assert(i >= 0 && i < 2);
    return i == 0 ? x : y;
  }
  /// Component i: 0 is x, 1 is y.
  constexpr float operator[](int i) const {
    assert(i >= 0 && i < 2);
    return i == 0 ? x : y;
  }

  /// Length squared; cheaper than Magnitude for comparisons.
  constexpr float SqrMagnitude() const { return x * x + y * y; }
  /// Length.
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  /// This vector scaled to length 1, or zero if its length is 1e-5 or less.
  Vector2 Normalized() const;
  /// Scales this vector to length 1, or sets it to zero if its length is 1e-5 or less.
  void Normalize() { *this = Normalized(); }
  /// (x, y, z).
  constexpr Vector3 ToVector3(float z = 0.0f) const;

  /// Adds o component-wise.
  constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
  /// Subtracts o component-wise.
  constexpr Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
  /// Multiplies every component by s.
  constexpr Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
  /// Divides every component by s.
  constexpr Vector2& operator/=(float s) { x /= s; y /= s; return *this; }
  /// Component-wise sum.
  friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
  /// Component-wise difference.
  friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
  /// Every component negated.
  friend constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
  /// Every component times s.
  friend constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
  /// Every component times s.
  friend constexpr Vector2 operator*(float s, Vector2 a) { return {a.x * s, a.y * s}; }
  /// Every component divided by s.
  friend constexpr Vector2 operator/(Vector2 a, float s) { return {a.x / s, a.y / s}; }
  /// Exact component-wise equality.
  friend constexpr bool operator==(Vector2, Vector2) = default;

  /// Dot product.
  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  /// Distance between two points.
  static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
  /// a + (b - a) * t with t clamped to [0, 1].
  static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  /// a + (b - a) * t for any t.
  static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
  /// Component-wise product.
  static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  /// Component-wise minimum.
  static constexpr Vector2 Min(Vector2 a, Vector2 b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
  /// Component-wise maximum.
  static constexpr Vector2 Max(Vector2 a, Vector2 b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
  /// Unsigned angle between two directions in degrees, 0..180; 0 if either is ~zero.
  static float Angle(Vector2 from, Vector2 to);
  /// v shortened to maxLength if it is longer; direction kept.
  static Vector2 ClampMagnitude(Vector2 v, float maxLength);
  /// current moved toward target by at most maxDistance, never overshooting.
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistance);
  /// The part of v along onNormal (any length); zero if onNormal is ~zero.
  static constexpr Vector2 Project(Vector2 v, Vector2 onNormal);
  /// v minus its part along planeNormal.
  static constexpr Vector2 ProjectOnPlane(Vector2 v, Vector2 planeNormal) { return v - Project(v, planeNormal); }
  /// v mirrored in the line whose unit normal is inNormal.
  static constexpr Vector2 Reflect(Vector2 v, Vector2 inNormal) { return v - 2.0f * Dot(v, inNormal) * inNormal; }
};

// ---------------------------------------------------------------- Vector3

/// A 3D vector or point in the left-handed world (y up, +z forward, +x right).
struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  /// (0, 0, 0).
  static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
  /// (1, 1, 1).
  static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
  /// (0, 1, 0).
  static constexpr Vector3 Up() { return {0.0f, 1.0f, 0.0f}; }
  /// (0, -1, 0).
  static constexpr Vector3 Down() { return {0.0f, -1.0f, 0.0f}; }
  /// (-1, 0, 0).
  static constexpr Vector3 Left() { return {-1.0f, 0.0f, 0.0f}; }
  /// (1, 0, 0).
  static constexpr Vector3 Right() { return {1.0f, 0.0f, 0.0f}; }
  /// (0, 0, 1).
  static constexpr Vector3 Forward() { return {0.0f, 0.0f, 1.0f}; }
  /// (0, 0, -1).
  static constexpr Vector3 Back() { return {0.0f, 0.0f, -1.0f}; }

  /// Component i: 0 is x, 1 is y, 2 is z.
  constexpr float& operator[](int i) {
    assert(i >= 0 && i < 3);
    return i == 0 ? x : (i == 1 ? y : z);
  }
  /// Component i: 0 is x, 1 is y, 2 is z.
  constexpr float operator[](int i) const {
    assert(i >= 0 && i < 3);
    return i == 0 ? x : (i == 1 ? y : z);
  }

  /// Length squared; cheaper than Magnitude for comparisons.
  constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
  /// Length.
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  /// This vector scaled to length 1, or zero if its length is 1e-5 or less.
  Vector3 Normalized() const;
  /// Scales this vector to length 1, or sets it to zero if its length is 1e-5 or less.
  void Normalize() { *this = Normalized(); }
  /// (x, y); z is dropped.
  constexpr Vector2 ToVector2() const { return {x, y}; }
  /// (x, y, z, w).
  constexpr Vector4 ToVector4(float w = 0.0f) const;

  /// Adds o component-wise.
  constexpr Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  /// Subtracts o component-wise.
  constexpr Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  /// Multiplies every component by s.
  constexpr Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  /// Divides every component by s.
  constexpr Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
  /// Component-wise sum.
  friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  /// Component-wise difference.
  friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  /// Every component negated.
  friend constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
  /// Every component times s.
  friend constexpr Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  /// Every component times s.
  friend constexpr Vector3 operator*(float s, Vector3 a) { return {a.x * s, a.y * s, a.z * s}; }
  /// Every component divided by s.
  friend constexpr Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
  /// Exact component-wise equality.
  friend constexpr bool operator==(Vector3, Vector3) = default;

  /// Dot product.
  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  /// Cross product; in this left-handed world Cross(Up, Forward) is Right.
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  /// Distance between two points.
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  /// a + (b - a) * t with t clamped to [0, 1].
  static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  /// a + (b - a) * t for any t.
  static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  /// Component-wise product.
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  /// Component-wise minimum.
  static constexpr Vector3 Min(Vector3 a, Vector3 b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
  }
  /// Component-wise maximum.
  static constexpr Vector3 Max(Vector3 a, Vector3 b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
  }
  /// Unsigned angle between two directions in degrees, 0..180; 0 if either is ~zero.
  static float Angle(Vector3 from, Vector3 to);
  /// v shortened to maxLength if it is longer; direction kept.
  static Vector3 ClampMagnitude(Vector3 v, float maxLength);
  /// current moved toward target by at most maxDistance, never overshooting.
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistance);
  /// The part of v along onNormal (any length); zero if onNormal is ~zero.
  static constexpr Vector3 Project(Vector3 v, Vector3 onNormal);
  /// v minus its part along planeNormal.
  static constexpr Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) { return v - Project(v, planeNormal); }
  /// v mirrored in the plane whose unit normal is inNormal.
  static constexpr Vector3 Reflect(Vector3 v, Vector3 inNormal) { return v - 2.0f * Dot(v, inNormal) * inNormal; }
};

// ---------------------------------------------------------------- Vector4

/// A 4D vector: homogeneous points, shader parameters, matrix rows and columns.
struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  /// (0, 0, 0, 0).
  static constexpr Vector4 Zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  /// (1, 1, 1, 1).
  static constexpr Vector4 One() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

  /// Component i: 0 is x, 1 is y, 2 is z, 3 is w.
  constexpr float& operator[](int i) {
    assert(i >= 0 && i < 4);
    return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
  }
  /// Component i: 0 is x, 1 is y, 2 is z, 3 is w.
  constexpr float operator[](int i) const {
    assert(i >= 0 && i < 4);
    return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
  }

  /// Length squared; cheaper than Magnitude for comparisons.
  constexpr float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  /// Length.
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  /// This vector scaled to length 1, or zero if its length is 1e-5 or less.
  Vector4 Normalized() const;
  /// Scales this vector to length 1, or sets it to zero if its length is 1e-5 or less.
  void Normalize() { *this = Normalized(); }
  /// (x, y); z and w are dropped.
  constexpr Vector2 ToVector2() const { return {x, y}; }
  /// (x, y, z); w is dropped (no perspective divide).
  constexpr Vector3 ToVector3() const { return {x, y, z}; }

  /// Adds o component-wise.
  constexpr Vector4& operator+=(Vector4 o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
  /// Subtracts o component-wise.
  constexpr Vector4& operator-=(Vector4 o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
  /// Multiplies every component by s.
  constexpr Vector4& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
  /// Divides every component by s.
  constexpr Vector4& operator/=(float s) { x /= s; y /= s; z /= s; w /= s; return *this; }
  /// Component-wise sum.
  friend constexpr Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
  /// Component-wise difference.
  friend constexpr Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
  /// Every component negated.
  friend constexpr Vector4 operator-(Vector4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
  /// Every component times s.
  friend constexpr Vector4 operator*(Vector4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
  /// Every component times s.
  friend constexpr Vector4 operator*(float s, Vector4 a) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
  /// Every component divided by s.
  friend constexpr Vector4 operator/(Vector4 a, float s) { return {a.x / s, a.y / s, a.z / s, a.w / s}; }
  /// Exact component-wise equality.
  friend constexpr bool operator==(Vector4, Vector4) = default;

  /// Dot product.
  static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  /// Distance between two points.
  static float Distance(Vector4 a, Vector4 b) { return (a - b).Magnitude(); }
  /// a + (b - a) * t with t clamped to [0, 1].
  static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  /// a + (b - a) * t for any t.
  static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) { return a + (b - a) * t; }
  /// Component-wise product.
  static constexpr Vector4 Scale(Vector4 a, Vector4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
  /// Component-wise minimum.
  static constexpr Vector4 Min(Vector4 a, Vector4 b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
  }
  /// Component-wise maximum.
  static constexpr Vector4 Max(Vector4 a, Vector4 b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
  }
  /// Unsigned angle between two directions in degrees, 0..180; 0 if either is ~zero.
  static float Angle(Vector4 from, Vector4 to);
  /// v shortened to maxLength if it is longer; direction kept.
  static Vector4 ClampMagnitude(Vector4 v, float maxLength);
  /// current moved toward target by at most maxDistance, never overshooting.
  static Vector4 MoveTowards(Vector4 current, Vector4 target, float maxDistance);
  /// The part of v along onNormal (any length); zero if onNormal is ~zero.
  static constexpr Vector4 Project(Vector4 v, Vector4 onNormal);
  /// v minus its part along planeNormal.
  static constexpr Vector4 ProjectOnPlane(Vector4 v, Vector4 planeNormal) { return v - Project(v, planeNormal); }
};

// ---------------------------------------------------------------- shared bodies
// The same few algorithms for all three sizes, written once.

namespace math_detail {

template <class V>
inline V Normalized(V v) {
  float magnitude = v.Magnitude();
  return magnitude > kNormalizeEpsilon ? v / magnitude : V{};
}

template <class V>
inline V ClampMagnitude(V v, float maxLength) {
  float sqr = v.SqrMagnitude();
  if (sqr <= maxLength * maxLength) return v;
  return v * (maxLength / std::sqrt(sqr));
}

template <class V>
inline V MoveTowards(V current, V target, float maxDistance) {
  V delta = target - current;
  float sqr = delta.SqrMagnitude();
  if (sqr == 0.0f || (maxDistance >= 0.0f && sqr <= maxDistance * maxDistance)) return target;
  return current + delta * (maxDistance / std::sqrt(sqr));
}

template <class V>
constexpr V Project(V v, V onNormal) {
  float sqr = V::Dot(onNormal, onNormal);
  if (sqr < kZeroSqrMagnitude) return V{};
  return onNormal * (V::Dot(v, onNormal) / sqr);
}

// Via the dot product: fine for 2D and 4D, where there is no cross product.
template <class V>
inline float AngleFromDot(V from, V to) {
  float sqrProduct = from.SqrMagnitude() * to.SqrMagnitude();
  if (sqrProduct < kZeroSqrMagnitude) return 0.0f;
  return std::acos(Mathf::Clamp(V::Dot(from, to) / std::sqrt(sqrProduct), -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

}  // namespace math_detail

inline Vector2 Vector2::Normalized() const { return math_detail::Normalized(*this); }
inline Vector3 Vector3::Normalized() const { return math_detail::Normalized(*this); }
inline Vector4 Vector4::Normalized() const { return math_detail::Normalized(*this); }

inline Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) { return math_detail::ClampMagnitude(v, maxLength); }
inline Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) { return math_detail::ClampMagnitude(v, maxLength); }
inline Vector4 Vector4::ClampMagnitude(Vector4 v, float maxLength) { return math_detail::ClampMagnitude(v, maxLength); }

inline Vector2 Vector2::MoveTowards(Vector2 c, Vector2 t, float d) { return math_detail::MoveTowards(c, t, d); }
inline Vector3 Vector3::MoveTowards(Vector3 c, Vector3 t, float d) { return math_detail::MoveTowards(c, t, d); }
inline Vector4 Vector4::MoveTowards(Vector4 c, Vector4 t, float d) { return math_detail::MoveTowards(c, t, d); }

constexpr Vector2 Vector2::Project(Vector2 v, Vector2 n) { return math_detail::Project(v, n); }
constexpr Vector3 Vector3::Project(Vector3 v, Vector3 n) { return math_detail::Project(v, n); }
constexpr Vector4 Vector4::Project(Vector4 v, Vector4 n) { return math_detail::Project(v, n); }

inline float Vector4::Angle(Vector4 from, Vector4 to) { return math_detail::AngleFromDot(from, to); }

// atan2 of |sin| and cos keeps small angles accurate, where acos of a dot
// product near 1 loses most of its digits.
inline float Vector2::Angle(Vector2 from, Vector2 to) {
  if (from.SqrMagnitude() * to.SqrMagnitude() < kZeroSqrMagnitude) return 0.0f;
  float sine = std::abs(from.x * to.y - from.y * to.x);
  return std::atan2(sine, Dot(from, to)) * Mathf::Rad2Deg;
}
inline float Vector3::Angle(Vector3 from, Vector3 to) {
  if (from.SqrMagnitude() * to.SqrMagnitude() < kZeroSqrMagnitude) return 0.0f;
  return std::atan2(Cross(from, to).Magnitude(), Dot(from, to)) * Mathf::Rad2Deg;
}

constexpr Vector3 Vector2::ToVector3(float z) const { return {x, y, z}; }
constexpr Vector4 Vector3::ToVector4(float w) const { return {x, y, z, w}; }

}  // namespace platform
