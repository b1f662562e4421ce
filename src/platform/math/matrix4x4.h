#pragma once
// 4x4 matrices. Part of platform/math.h; include that instead.
//
// Column-major, as OpenGL takes them: m[col * 4 + row]. Matrices act on
// column vectors, so A * B applies B first.

#include <cassert>

#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace platform {

/// A 4x4 float matrix; value-initialised to all zero.
struct Matrix4x4 {
  /// Elements in column-major order: m[col * 4 + row].
  float m[16] = {};

  /// The identity matrix.
  static constexpr Matrix4x4 Identity() {
    Matrix4x4 r;
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
  }
  /// Translation by offset.
  static constexpr Matrix4x4 Translate(Vector3 offset) {
    Matrix4x4 r = Identity();
    r.m[12] = offset.x;
    r.m[13] = offset.y;
    r.m[14] = offset.z;
    return r;
  }
  /// Rotation by q (expected to be unit length).
  static Matrix4x4 Rotate(Quaternion q);
  /// Scaling along the axes by factors.
  static constexpr Matrix4x4 Scale(Vector3 factors) {
    Matrix4x4 r;
    r.m[0] = factors.x;
    r.m[5] = factors.y;
    r.m[10] = factors.z;
    r.m[15] = 1.0f;
    return r;
  }
  /// Scale, then rotate, then translate: Translate(p) * Rotate(q) * Scale(s).
  static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
  /// Perspective projection from left-handed view space (+z into the screen)
  /// to OpenGL clip space: z_ndc is -1 at near and +1 at far, w_clip = z_view.
  static Matrix4x4 Perspective(float fovYDegrees, float aspect, float near, float far);
  /// Orthographic projection of the view-space box to OpenGL clip space:
  /// z_ndc is -1 at z = near and +1 at z = far, w_clip = 1.
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float near, float far);

  /// Element at (row, col).
  constexpr float& operator()(int row, int col) {
    assert(row >= 0 && row < 4 && col >= 0 && col < 4);
    return m[col * 4 + row];
  }
  /// Element at (row, col).
  constexpr float operator()(int row, int col) const {
    assert(row >= 0 && row < 4 && col >= 0 && col < 4);
    return m[col * 4 + row];
  }
  /// Column i (3 holds the translation).
  constexpr Vector4 GetColumn(int i) const {
    assert(i >= 0 && i < 4);
    return {m[i * 4], m[i * 4 + 1], m[i * 4 + 2], m[i * 4 + 3]};
  }
  /// Replaces column i.
  constexpr void SetColumn(int i, Vector4 c) {
    assert(i >= 0 && i < 4);
    m[i * 4] = c.x;
    m[i * 4 + 1] = c.y;
    m[i * 4 + 2] = c.z;
    m[i * 4 + 3] = c.w;
  }
  /// Row i.
  constexpr Vector4 GetRow(int i) const {
    assert(i >= 0 && i < 4);
    return {m[i], m[4 + i], m[8 + i], m[12 + i]};
  }
  /// Replaces row i.
  constexpr void SetRow(int i, Vector4 r) {
    assert(i >= 0 && i < 4);
    m[i] = r.x;
    m[4 + i] = r.y;
    m[8 + i] = r.z;
    m[12 + i] = r.w;
  }

  /// The matrix product: b is applied first, then a.
  friend constexpr Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r;
    for (int col = 0; col < 4; ++col) {
      for (int row = 0; row < 4; ++row) {
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[col * 4 + k];
        r.m[col * 4 + row] = sum;
      }
    }
    return r;
  }
  /// a times the column vector v.
  friend constexpr Vector4 operator*(const Matrix4x4& a, Vector4 v) {
    return {a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12] * v.w,
            a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13] * v.w,
            a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14] * v.w,
            a.m[3] * v.x + a.m[7] * v.y + a.m[11] * v.z + a.m[15] * v.w};
  }
  /// Exact element-wise equality.
  friend constexpr bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 16; ++i) {
      if (a.m[i] != b.m[i]) return false;
    }
    return true;
  }

  /// The inverse; all zero when the matrix is singular (determinant 0).
  Matrix4x4 Inverse() const;
  /// The determinant.
  float Determinant() const;
  /// Rows and columns swapped.
  constexpr Matrix4x4 Transpose() const {
    Matrix4x4 r;
    for (int col = 0; col < 4; ++col) {
      for (int row = 0; row < 4; ++row) r.m[row * 4 + col] = m[col * 4 + row];
    }
    return r;
  }

  /// The point p (w = 1) transformed, divided by the resulting w; use for projections.
  /// A resulting w of 0 is left undivided.
  constexpr Vector3 MultiplyPoint(Vector3 p) const {
    Vector4 r = *this * Vector4{p.x, p.y, p.z, 1.0f};
    if (r.w == 0.0f) return r.ToVector3();
    return r.ToVector3() / r.w;
  }
  /// The point p transformed by the upper 3x4 part: affine matrices, no divide.
  constexpr Vector3 MultiplyPoint3x4(Vector3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
  /// The direction v transformed by the upper 3x3 part (no translation).
  constexpr Vector3 MultiplyVector(Vector3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z,
            m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
  }
};

}  // namespace platform
