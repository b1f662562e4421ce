#include <cmath>

#include "platform/math.h"

namespace platform {

namespace {

constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

// An angle in degrees wrapped into [0, 360), with -0 and values that round
// up to 360 in single precision reported as 0.
float WrapDegrees(double degrees) {
  double wrapped = std::fmod(degrees, 360.0);
  if (wrapped < 0.0) wrapped += 360.0;
  float result = static_cast<float>(wrapped);
  return (result >= 360.0f || result == 0.0f) ? 0.0f : result;
}

// The rotation whose matrix has columns right, up and forward (orthonormal).
Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 forward) {
  float m00 = right.x, m10 = right.y, m20 = right.z;
  float m01 = up.x, m11 = up.y, m21 = up.z;
  float m02 = forward.x, m12 = forward.y, m22 = forward.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  // Divide by the largest of the four candidates for precision.
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
  auto half = [](float degrees) { return degrees * Mathf::Deg2Rad * 0.5f; };
  Quaternion qx{std::sin(half(x)), 0.0f, 0.0f, std::cos(half(x))};
  Quaternion qy{0.0f, std::sin(half(y)), 0.0f, std::cos(half(y))};
  Quaternion qz{0.0f, 0.0f, std::sin(half(z)), std::cos(half(z))};
  return qy * qx * qz;
}

// With R = Ry(yaw) * Rx(pitch) * Rz(roll): R[1][2] = -sin(pitch),
// R[0][2] / R[2][2] give yaw, R[1][0] / R[1][1] give roll.
Vector3 Quaternion::EulerAngles() const {
  double n = std::sqrt(double(x) * x + double(y) * y + double(z) * z + double(w) * w);
  if (n == 0.0) return Vector3::Zero();
  double qx = x / n, qy = y / n, qz = z / n, qw = w / n;
  double m02 = 2.0 * (qx * qz + qw * qy);
  double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
  double m12 = 2.0 * (qy * qz - qw * qx);
  double m10 = 2.0 * (qx * qy + qw * qz);
  double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
  double cosPitch = std::hypot(m02, m22);
  double pitch = std::atan2(-m12, cosPitch);
  double yaw;
  double roll;
  if (cosPitch > 1e-6) {
    yaw = std::atan2(m02, m22);
    roll = std::atan2(m10, m11);
  } else {
    // Gimbal pole: yaw and roll turn about the same axis. Put it all in yaw.
    double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    double m20 = 2.0 * (qx * qz - qw * qy);
    yaw = std::atan2(-m20, m00);
    roll = 0.0;
  }
  return {WrapDegrees(pitch * kRadToDeg), WrapDegrees(yaw * kRadToDeg), WrapDegrees(roll * kRadToDeg)};
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 unit = axis.Normalized();
  if (unit == Vector3::Zero()) return Identity();
  float half = degrees * Mathf::Deg2Rad * 0.5f;
  Vector3 v = unit * std::sin(half);
  return {v.x, v.y, v.z, std::cos(half)};
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
  Quaternion q = Normalized();
  Vector3 v{q.x, q.y, q.z};
  float sinHalf = v.Magnitude();
  if (sinHalf < 1e-7f) {
    degrees = 0.0f;
    axis = Vector3::Right();
    return;
  }
  // atan2 rather than acos(w): accurate for small angles too.
  degrees = 2.0f * std::atan2(sinHalf, q.w) * Mathf::Rad2Deg;
  axis = v / sinHalf;
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.Normalized();
  if (f == Vector3::Zero()) return Identity();
  Vector3 right = Vector3::Cross(up.Normalized(), f);
  if (right.SqrMagnitude() < 1e-12f) return FromToRotation(Vector3::Forward(), f);
  right.Normalize();
  return FromBasis(right, Vector3::Cross(f, right), f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.Normalized();
  Vector3 b = to.Normalized();
  if (a == Vector3::Zero() || b == Vector3::Zero()) return Identity();
  float d = Vector3::Dot(a, b);
  if (d >= 1.0f - 1e-6f) return Identity();
  if (d <= -1.0f + 1e-6f) {
    // Opposite: any axis perpendicular to from will do for the half turn.
    Vector3 axis = Vector3::Cross(Vector3::Right(), a);
    if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), a);
    axis.Normalize();
    return {axis.x, axis.y, axis.z, 0.0f};
  }
  // Half-way quaternion: (a x b, 1 + a.b) normalised has half the angle.
  Vector3 c = Vector3::Cross(a, b);
  return Quaternion{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  Quaternion delta = Inverse(a) * b;
  float sinHalf = Vector3{delta.x, delta.y, delta.z}.Magnitude();
  // |w| picks the short way: q and -q are the same rotation.
  return 2.0f * std::atan2(sinHalf, std::abs(delta.w)) * Mathf::Rad2Deg;
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float d = Dot(a, b);
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  float wa;
  float wb;
  if (d > 0.9995f) {
    // Nearly equal: sin(theta) is too small to divide by; lerp is as good.
    wa = 1.0f - t;
    wb = t;
  } else {
    float theta = std::acos(d);
    float sinTheta = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / sinTheta;
    wb = std::sin(t * theta) / sinTheta;
  }
  return Quaternion{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w}
      .Normalized();
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegrees / angle));
}

Quaternion Quaternion::Normalized() const {
  float n = std::sqrt(Dot(*this, *this));
  if (n < 1e-6f) return Identity();
  return {x / n, y / n, z / n, w / n};
}

}  // namespace platform
