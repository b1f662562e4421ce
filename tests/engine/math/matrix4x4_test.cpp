/*
 * Fixes the conventions of the 4x4 matrix: column-major storage, column vectors, left-handed
 * rotations and a clip depth from -1 to 1. Expected values are mostly worked out by hand, and the
 * rest compare two routes to the same result, such as a matrix against its quaternion or TRS
 * against the product of its parts. Dense supplies a non-affine matrix to the inverse and
 * determinant tests. Results that pass through trigonometry or division are mostly compared with a
 * tolerance.
 */
#include <gtest/gtest.h>

#include "engine/math/math_test_support.h"

namespace math_test {
namespace {

TEST(MathMatrix4x4, StorageIsColumnMajor) {
  Matrix4x4 t = Matrix4x4::Translate({1, 2, 3});
  // Element (row, col) sits at m[col * 4 + row], so the translation in column 3 fills m[12] to
  // m[14].
  EXPECT_EQ(t.m[12], 1);
  EXPECT_EQ(t.m[13], 2);
  EXPECT_EQ(t.m[14], 3);
  EXPECT_EQ(t(1, 3), 2);  // (row, col)
  EXPECT_EQ(t.GetColumn(3), (Vector4{1, 2, 3, 1}));
  EXPECT_EQ(t.GetRow(0), (Vector4{1, 0, 0, 1}));

  Matrix4x4 built = Matrix4x4::Identity();
  built.SetColumn(3, {1, 2, 3, 1});
  EXPECT_EQ(built, t);
  // Row 0 and column 3 share m[12], so this write replaces the x offset that SetColumn stored.
  built.SetRow(0, {1, 0, 0, 0});
  EXPECT_EQ(built.m[12], 0);

  Matrix4x4 transposed = t.Transpose();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(transposed.GetRow(i), t.GetColumn(i));
  EXPECT_EQ(Matrix4x4{}.m[0], 0);  // value-initialised, not identity
}

TEST(MathMatrix4x4, ProductAppliesTheRightOperandFirst) {
  Matrix4x4 move = Matrix4x4::Translate({1, 0, 0});
  Matrix4x4 grow = Matrix4x4::Scale({2, 2, 2});
  const Vector3 p{1, 1, 1};
  // Right to left: p grows to (2, 2, 2), then moves to (3, 2, 2). In the other order it moves to
  // (2, 1, 1) first and grows to (4, 2, 2).
  EXPECT_EQ((move * grow).MultiplyPoint3x4(p), (Vector3{3, 2, 2}));
  EXPECT_EQ((grow * move).MultiplyPoint3x4(p), (Vector3{4, 2, 2}));
  EXPECT_EQ(Matrix4x4::Identity() * move, move);
}

TEST(MathMatrix4x4, RotateMatchesRotatingByTheQuaternion) {
  const Quaternion rotations[] = {
      Quaternion::AngleAxis(90, Vector3::Up()),
      Quaternion::AngleAxis(90, Vector3::Right()),
      Quaternion::AngleAxis(90, Vector3::Forward()),
      Quaternion::Euler(10, 200, -35),
  };
  const Vector3 vectors[] = {Vector3::Right(), Vector3::Up(), Vector3::Forward(), {1, -2, 3}};
  for (Quaternion q : rotations) {
    Matrix4x4 r = Matrix4x4::Rotate(q);
    for (Vector3 v : vectors) EXPECT_NEAR_MATH(r.MultiplyVector(v), q * v) << Show(q) << " on " << Show(v);
  }
  // The loop would also pass if matrix and quaternion both turned the wrong way; this fixes the
  // direction as +z to +x.
  EXPECT_NEAR_MATH(Matrix4x4::Rotate(Quaternion::AngleAxis(90, Vector3::Up())).MultiplyVector(Vector3::Forward()),
                   Vector3::Right());
}

TEST(MathMatrix4x4, TRSScalesThenRotatesThenTranslates) {
  Matrix4x4 trs = Matrix4x4::TRS({1, 2, 3}, Quaternion::AngleAxis(90, Vector3::Up()), {2, 2, 2});
  // (0, 0, 1) scaled to (0, 0, 2), turned to (2, 0, 0), moved to (3, 2, 3).
  EXPECT_NEAR_MATH(trs.MultiplyPoint3x4({0, 0, 1}), (Vector3{3, 2, 3}));
  // The bottom row of a TRS matrix is (0, 0, 0, 1), so w is 1 and the divide changes nothing.
  EXPECT_NEAR_MATH(trs.MultiplyPoint({0, 0, 1}), (Vector3{3, 2, 3}));
  EXPECT_NEAR_MATH(trs.MultiplyVector({0, 0, 1}), (Vector3{2, 0, 0}));
  Matrix4x4 composed = Matrix4x4::Translate({1, 2, 3}) * Matrix4x4::Rotate(Quaternion::AngleAxis(90, Vector3::Up())) *
                       Matrix4x4::Scale({2, 2, 2});
  EXPECT_NEAR_MATH(trs, composed);
}

// No zeros where affine and projection matrices have them, so every
// cofactor of the general inverse takes part.
Matrix4x4 Dense() {
  Matrix4x4 a;
  const float rows[4][4] = {{1, 2, 0, 1}, {0, 1, 3, 0}, {2, 0, 1, 1}, {1, 1, 0, 2}};
  for (int row = 0; row < 4; ++row) a.SetRow(row, {rows[row][0], rows[row][1], rows[row][2], rows[row][3]});
  return a;
}

TEST(MathMatrix4x4, InverseRoundTrips) {
  const Matrix4x4 matrices[] = {
      Dense(),
      Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(30, 45, 60), {2, 3, 0.5f}),
      Matrix4x4::TRS({-100, 5, 0.25f}, Quaternion::AngleAxis(170, {1, 1, 0}), {1, 1, 1}),
      Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.3f, 1000),
      Matrix4x4::Ortho(-4, 4, -3, 3, 0.1f, 50),
  };
  for (const Matrix4x4& a : matrices) {
    Matrix4x4 inverse = a.Inverse();
    EXPECT_NEAR_MATH_TOL(a * inverse, Matrix4x4::Identity(), 1e-4f);
    EXPECT_NEAR_MATH_TOL(inverse * a, Matrix4x4::Identity(), 1e-4f);
  }
  Matrix4x4 trs = matrices[0];
  // trs holds Dense(), whose bottom row is (1, 1, 0, 2). MultiplyPoint3x4 drops w, so the round
  // trip depends on p giving w = 4 - 5 + 0 + 2 = 1; keep that if p changes.
  const Vector3 p{4, -5, 6};
  EXPECT_NEAR_MATH_TOL(trs.Inverse().MultiplyPoint3x4(trs.MultiplyPoint3x4(p)), p, 1e-4f);

  EXPECT_NEAR_MATH(Matrix4x4::Translate({1, 2, 3}).Inverse(), Matrix4x4::Translate({-1, -2, -3}));
  EXPECT_NEAR_MATH(Matrix4x4::Scale({2, 4, 8}).Inverse(), Matrix4x4::Scale({0.5f, 0.25f, 0.125f}));
}

TEST(MathMatrix4x4, SingularMatrixInvertsToAllZero) {
  // A zero scale on one axis makes the determinant 0, and the inverse is then reported as the zero
  // matrix instead of infinities or NaN.
  EXPECT_EQ(Matrix4x4::Scale({1, 0, 1}).Inverse(), Matrix4x4{});
  EXPECT_EQ(Matrix4x4{}.Inverse(), Matrix4x4{});
  EXPECT_FLOAT_EQ(Matrix4x4::Scale({2, 3, 4}).Determinant(), 24);
  // Expanding along the row (0, 1, 3, 0) gives 1 * 1 + 3 * 5 = 16.
  EXPECT_FLOAT_EQ(Dense().Determinant(), 16);
  EXPECT_FLOAT_EQ(Matrix4x4::Rotate(Quaternion::Euler(10, 20, 30)).Determinant(), 1);
}

TEST(MathMatrix4x4, PerspectiveMapsNearToMinusOneAndFarToPlusOne) {
  const float near = 1;
  const float far = 11;
  // With these planes a view depth z maps to 1.2 - 2.2 / z: -1 at 1, 1 at 11, and about 0.83 at 6.
  Matrix4x4 p = Matrix4x4::Perspective(90, 2, near, far);
  struct Case {
    Vector3 view;
    Vector3 ndc;
  };
  const Case cases[] = {
      {{0, 0, near}, {0, 0, -1}},
      {{0, 0, far}, {0, 0, 1}},
      // tan(45) = 1: the top edge is at y = z; aspect 2 puts the right edge at x = 2z.
      {{2, 1, near}, {1, 1, -1}},
      {{-22, -11, far}, {-1, -1, 1}},
      {{1, 0.5f, near}, {0.5f, 0.5f, -1}},
  };
  for (const Case& c : cases) EXPECT_NEAR_MATH(p.MultiplyPoint(c.view), c.ndc) << Show(c.view);
  Vector4 clip = p * Vector4{3, 4, 5, 1};
  EXPECT_FLOAT_EQ(clip.w, 5);  // w_clip is the view depth
  // Depth is not linear: half-way in view space is well past the middle.
  EXPECT_GT(p.MultiplyPoint({0, 0, 6}).z, 0.5f);
}

TEST(MathMatrix4x4, OrthoMapsTheBoxToTheUnitCube) {
  Matrix4x4 o = Matrix4x4::Ortho(-2, 2, -1, 1, 1, 11);
  EXPECT_NEAR_MATH(o.MultiplyPoint({2, 1, 1}), (Vector3{1, 1, -1}));
  EXPECT_NEAR_MATH(o.MultiplyPoint({-2, -1, 11}), (Vector3{-1, -1, 1}));
  // Unlike perspective, depth is linear here: 6 is midway between 1 and 11 and maps to 0.
  EXPECT_NEAR_MATH(o.MultiplyPoint({0, 0, 6}), (Vector3{0, 0, 0}));
  EXPECT_EQ((o * Vector4{1, 1, 1, 1}).w, 1);
}

TEST(MathMatrix4x4, MultiplyPointDividesByWAndMultiplyPoint3x4DoesNot) {
  Matrix4x4 m = Matrix4x4::Identity();
  // Doubling the corner element makes w = 2 for a point, which exposes whether a method divides by
  // it.
  m(3, 3) = 2;
  EXPECT_EQ(m.MultiplyPoint({2, 4, 6}), (Vector3{1, 2, 3}));
  EXPECT_EQ(m.MultiplyPoint3x4({2, 4, 6}), (Vector3{2, 4, 6}));
  EXPECT_EQ(Matrix4x4::Translate({1, 1, 1}).MultiplyVector({2, 4, 6}), (Vector3{2, 4, 6}));
}

}  // namespace
}  // namespace math_test
