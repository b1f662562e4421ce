#pragma once
// A 3x4 affine map: the part of a placement matrix that physics needs.

#include <cmath>

#include "platform/math.h"

namespace engine {

using platform::Vector3;

struct Affine {
  Vector3 column[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vector3 translation;

  static Affine From(const platform::Matrix4x4& m) {
    Affine a;
    for (int i = 0; i < 3; ++i) a.column[i] = {m.m[i * 4], m.m[i * 4 + 1], m.m[i * 4 + 2]};
    a.translation = {m.m[12], m.m[13], m.m[14]};
    return a;
  }
  Vector3 Point(const Vector3& p) const { return Vector(p) + translation; }
  Vector3 Vector(const Vector3& v) const { return column[0] * v.x + column[1] * v.y + column[2] * v.z; }
  /// The transpose of the linear part applied to v.
  Vector3 TransposedVector(const Vector3& v) const {
    return {Vector3::Dot(column[0], v), Vector3::Dot(column[1], v), Vector3::Dot(column[2], v)};
  }
  /// The inverse map; false (and `out` untouched) when the map is singular.
  bool Inverse(Affine& out) const {
    const Vector3 r0 = Vector3::Cross(column[1], column[2]);
    const Vector3 r1 = Vector3::Cross(column[2], column[0]);
    const Vector3 r2 = Vector3::Cross(column[0], column[1]);
    const float det = Vector3::Dot(column[0], r0);
    if (!std::isfinite(det) || std::abs(det) < 1e-30f) return false;
    const float inv = 1.0f / det;
    // Rows of the inverse are r0, r1, r2 over det; store them as columns.
    Affine result;
    result.column[0] = Vector3{r0.x, r1.x, r2.x} * inv;
    result.column[1] = Vector3{r0.y, r1.y, r2.y} * inv;
    result.column[2] = Vector3{r0.z, r1.z, r2.z} * inv;
    result.translation = -result.Vector(translation);
    out = result;
    return true;
  }
};

}  // namespace engine
