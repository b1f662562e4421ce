#pragma once
// Rotations as unit quaternions. Part of platform/math.h; include that instead.
//
// The usual Hamilton product and q v q* rotation, read in the left-handed
// world: AngleAxis(90, Up) turns +z to +x, AngleAxis(90, Right) turns +y to
// +z, AngleAxis(90, Forward) turns +x to +y. a * b rotates by b first, then a.

#include <cmath>

#include "platform/math/vector.h"

namespace platform {

/// A rotation; {0, 0, 0, 1} is no rotation. Operations expect unit length.
struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  /// No rotation.
  static constexpr Quaternion Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

  /// Rotation by z degrees about z, then x about x, then y about y (q = qy * qx * qz).
  static Quaternion Euler(float x, float y, float z);
  /// Euler(degrees.x, degrees.y, degrees.z).
  static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
  /// Angles (x, y, z) with Euler(angles) == *this, each in [0, 360). At pitch
  /// ±90 only y - z (or y + z) is defined; z is then reported as 0.
  Vector3 EulerAngles() const;

  /// Rotation by degrees about axis (any length); identity for a ~zero axis.
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  /// Angle in degrees, in [0, 360], and unit axis; (0, Right) for no rotation.
  void ToAngleAxis(float& degrees, Vector3& axis) const;
  /// Rotation taking +z to forward and +y as close to up as possible; identity
  /// for a ~zero forward. If up is parallel to forward, the shortest turn from +z.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
  /// Shortest rotation turning direction from onto direction to; identity if either is ~zero.
  static Quaternion FromToRotation(Vector3 from, Vector3 to);

  /// The rotation b followed by the rotation a.
  friend constexpr Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  /// v rotated by q.
  friend constexpr Vector3 operator*(Quaternion q, Vector3 v) {
    // v + 2w(u x v) + 2u x (u x v), with u the vector part.
    Vector3 u{q.x, q.y, q.z};
    Vector3 t = 2.0f * Vector3::Cross(u, v);
    return v + q.w * t + Vector3::Cross(u, t);
  }
  /// *this = *this * o: o first, then this rotation.
  constexpr Quaternion& operator*=(Quaternion o) { return *this = *this * o; }
  /// Exact component-wise equality; q and -q are the same rotation but compare unequal.
  friend constexpr bool operator==(Quaternion, Quaternion) = default;

  /// The opposite rotation (the conjugate over the squared length); identity for a zero quaternion.
  static constexpr Quaternion Inverse(Quaternion q) {
    float sqr = Dot(q, q);
    if (sqr == 0.0f) return Identity();
    return {-q.x / sqr, -q.y / sqr, -q.z / sqr, q.w / sqr};
  }
  /// Four-component dot product.
  static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  /// Angle in degrees, 0..180, of the rotation taking a to b.
  static float Angle(Quaternion a, Quaternion b);
  /// Spherical interpolation the short way, t clamped to [0, 1].
  static Quaternion Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }
  /// Spherical interpolation the short way, for any t; the result is normalised.
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  /// from turned toward to by at most maxDegrees, never overshooting.
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
  /// This rotation scaled to unit length; identity if its length is ~zero.
  Quaternion Normalized() const;
  /// Scales this rotation to unit length; identity if its length is ~zero.
  void Normalize() { *this = Normalized(); }
};

}  // namespace platform
