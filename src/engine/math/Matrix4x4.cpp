/*
 * Builds rotation, placement and projection matrices for column vectors, with translation in
 * column 3, and computes determinants and inverses. TRS starts from Rotate, while Determinant and
 * Inverse share ComputeMinors. The builders write only the elements they need, so they depend on a
 * default-constructed matrix being all zero.
 */
#include <cmath>

#include "platform/math.h"

namespace platform {

// Expects a unit quaternion; with another length the columns generally stop being orthonormal. A
// quarter turn about z has z = w = 0.7071, so zz and wz are 0.5 and the first column becomes (0,
// 1, 0): x turns to y.
Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Matrix4x4 r;
  r(0, 0) = 1.0f - 2.0f * (yy + zz);
  r(0, 1) = 2.0f * (xy - wz);
  r(0, 2) = 2.0f * (xz + wy);
  r(1, 0) = 2.0f * (xy + wz);
  r(1, 1) = 1.0f - 2.0f * (xx + zz);
  r(1, 2) = 2.0f * (yz - wx);
  r(2, 0) = 2.0f * (xz - wy);
  r(2, 1) = 2.0f * (yz + wx);
  r(2, 2) = 1.0f - 2.0f * (xx + yy);
  r(3, 3) = 1.0f;
  return r;
}

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
  Matrix4x4 r = Rotate(rotation);
  // Scaling columns equals Rotate * diag(scale), so a point is scaled first, then rotated, then
  // moved.
  for (int row = 0; row < 3; ++row) {
    r(row, 0) *= scale.x;
    r(row, 1) *= scale.y;
    r(row, 2) *= scale.z;
  }
  r.SetColumn(3, position.ToVector4(1.0f));
  return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float near, float far) {
  float focal = 1.0f / std::tan(fovYDegrees * Mathf::Deg2Rad * 0.5f);
  float depth = far - near;
  Matrix4x4 r;
  r(0, 0) = focal / aspect;
  r(1, 1) = focal;
  // z_ndc = A + B / z: -1 at z = near, +1 at z = far.
  r(2, 2) = (far + near) / depth;
  // With near 1 and far 3, A is 2 and B is -3: z = 1 gives -1 and z = 3 gives 2 - 1 = 1.
  r(2, 3) = -2.0f * far * near / depth;
  // Puts view-space z into w, which is the divisor in the formula above.
  r(3, 2) = 1.0f;
  return r;
}

// Each range maps linearly to [-1, 1], so its two ends must differ: left 0 and right 10 give scale
// 0.2 and offset -1.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float near, float far) {
  Matrix4x4 r;
  r(0, 0) = 2.0f / (right - left);
  r(0, 3) = -(right + left) / (right - left);
  r(1, 1) = 2.0f / (top - bottom);
  r(1, 3) = -(top + bottom) / (top - bottom);
  r(2, 2) = 2.0f / (far - near);
  r(2, 3) = -(far + near) / (far - near);
  r(3, 3) = 1.0f;
  return r;
}

namespace {

// The 2x2 minors of the top two rows (s) and the bottom two rows (c); every
// 4x4 cofactor, and the determinant, is a sum of products of one of each.
// Doubles, since projection matrices mix large and small elements.
struct Minors {
  // In both arrays, indices 0 to 5 stand for column pairs 01, 02, 03, 12, 13, 23, so s[i] and c[5
  // - i] cover complementary columns.
  double s[6];
  double c[6];
  double det;
};

Minors ComputeMinors(const Matrix4x4& a) {
  auto e = [&a](int row, int col) { return static_cast<double>(a(row, col)); };
  Minors n;
  n.s[0] = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
  n.s[1] = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
  n.s[2] = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
  n.s[3] = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
  n.s[4] = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
  n.s[5] = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
  n.c[0] = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
  n.c[1] = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
  n.c[2] = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
  n.c[3] = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
  n.c[4] = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
  n.c[5] = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
  n.det = n.s[0] * n.c[5] - n.s[1] * n.c[4] + n.s[2] * n.c[3] + n.s[3] * n.c[2] - n.s[4] * n.c[1] +
          n.s[5] * n.c[0];
  return n;
}

}  // namespace

float Matrix4x4::Determinant() const { return static_cast<float>(ComputeMinors(*this).det); }

Matrix4x4 Matrix4x4::Inverse() const {
  Minors n = ComputeMinors(*this);
  // Only an exactly zero determinant counts as singular, and the caller then gets the default
  // matrix.
  if (n.det == 0.0) return Matrix4x4{};
  const double* s = n.s;
  const double* c = n.c;
  auto e = [this](int row, int col) { return static_cast<double>((*this)(row, col)); };
  // The adjugate, meaning the cofactors already transposed; dividing by det below completes the
  // inverse.
  double inv[4][4] = {
      {e(1, 1) * c[5] - e(1, 2) * c[4] + e(1, 3) * c[3], -e(0, 1) * c[5] + e(0, 2) * c[4] - e(0, 3) * c[3],
       e(3, 1) * s[5] - e(3, 2) * s[4] + e(3, 3) * s[3], -e(2, 1) * s[5] + e(2, 2) * s[4] - e(2, 3) * s[3]},
      {-e(1, 0) * c[5] + e(1, 2) * c[2] - e(1, 3) * c[1], e(0, 0) * c[5] - e(0, 2) * c[2] + e(0, 3) * c[1],
       -e(3, 0) * s[5] + e(3, 2) * s[2] - e(3, 3) * s[1], e(2, 0) * s[5] - e(2, 2) * s[2] + e(2, 3) * s[1]},
      {e(1, 0) * c[4] - e(1, 1) * c[2] + e(1, 3) * c[0], -e(0, 0) * c[4] + e(0, 1) * c[2] - e(0, 3) * c[0],
       e(3, 0) * s[4] - e(3, 1) * s[2] + e(3, 3) * s[0], -e(2, 0) * s[4] + e(2, 1) * s[2] - e(2, 3) * s[0]},
      {-e(1, 0) * c[3] + e(1, 1) * c[1] - e(1, 2) * c[0], e(0, 0) * c[3] - e(0, 1) * c[1] + e(0, 2) * c[0],
       -e(3, 0) * s[3] + e(3, 1) * s[1] - e(3, 2) * s[0], e(2, 0) * s[3] - e(2, 1) * s[1] + e(2, 2) * s[0]},
  };
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) r(row, col) = static_cast<float>(inv[row][col] / n.det);
  }
  return r;
}

}  // namespace platform
