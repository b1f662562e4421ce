/*
 * Checks the geometry of the built-in meshes: attributes, bounds, winding and the direction of
 * their textures. A table of cases feeds two parameterised tests, which build each mesh through
 * the function pointer in its case, and a plain test fixes the quad's texture layout. The winding
 * test leans on the bounds test, because it takes a closed shape to be centred on the origin.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/math/math_test_support.h"
#include "platform/render.h"

namespace {

using namespace platform;

struct PrimitiveCase {
  const char* name;
  Mesh& (*make)();
  // Full lengths, not half extents: the plane's 10, 0, 10 means x and z run from -5 to 5 with y at
  // 0.
  Vector3 size;
  /// Closed shapes face away from their centre; flat ones face `facing`.
  bool closed;
  // Read only when closed is false, so the closed shapes leave it at zero.
  Vector3 facing;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PrimitiveCase. Without it, failures would print the struct's raw bytes.
void PrintTo(const PrimitiveCase& c, std::ostream* os) { *os << c.name; }

const PrimitiveCase kPrimitives[] = {
    {"Cube", &Primitives::Cube, {1, 1, 1}, true, {}},
    {"Sphere", &Primitives::Sphere, {1, 1, 1}, true, {}},
    {"Cylinder", &Primitives::Cylinder, {1, 1, 1}, true, {}},
    {"Plane", &Primitives::Plane, {10, 0, 10}, false, {0, 1, 0}},
    {"Quad", &Primitives::Quad, {1, 1, 0}, false, {0, 0, -1}},
};

class Primitive : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(Primitive, HasEveryAttributeAndUnitBounds) {
  const PrimitiveCase& c = GetParam();
  const Mesh& mesh = c.make();
  EXPECT_EQ(mesh.Name(), c.name);
  const size_t count = mesh.Vertices().size();
  // A mesh with no vertices would pass the loop below without checking anything.
  ASSERT_GT(count, 0u);
  EXPECT_EQ(mesh.Normals().size(), count);
  EXPECT_EQ(mesh.Uv().size(), count);
  EXPECT_EQ(mesh.Tangents().size(), count);
  EXPECT_GT(mesh.TriangleCount(), 0);
  EXPECT_NEAR_MATH_TOL(mesh.LocalBounds().center, Vector3(0, 0, 0), 1e-5f);
  EXPECT_NEAR_MATH_TOL(mesh.LocalBounds().Size(), c.size, 1e-5f);
  for (size_t i = 0; i < count; ++i) {
    const Vector3 n = mesh.Normals()[i];
    const Vector4 t = mesh.Tangents()[i];
    EXPECT_NEAR(n.Magnitude(), 1.0f, 1e-4f) << c.name << " vertex " << i;
    EXPECT_NEAR(Vector3::Dot(n, {t.x, t.y, t.z}), 0.0f, 1e-4f) << c.name << " vertex " << i;
    const Vector2 uv = mesh.Uv()[i];
    EXPECT_TRUE(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1) << c.name << " vertex " << i;
  }
  EXPECT_NE(&c.make(), &mesh) << "each call makes a new mesh";
}

// Each triangle's winding normal, cross(b - a, c - a), must agree with its
// vertex normals and point out of the shape; its texture gradient must agree
// with the tangents, so textures are not mirrored.
TEST_P(Primitive, FrontFacesLookOutwardAndTexturesRunAlongTheTangents) {
  const PrimitiveCase& c = GetParam();
  const Mesh& mesh = c.make();
  const auto& v = mesh.Vertices();
  const auto& tri = mesh.Triangles();
  for (int t = 0; t < mesh.TriangleCount(); ++t) {
    const int32_t ia = tri[3 * t], ib = tri[3 * t + 1], ic = tri[3 * t + 2];
    const Vector3 e1 = v[ib] - v[ia], e2 = v[ic] - v[ia];
    const Vector3 face = Vector3::Cross(e1, e2);
    // The cross product's length is twice the triangle's area. A triangle with no area has no
    // direction, and the normalising below needs one.
    ASSERT_GT(face.Magnitude(), 1e-6f) << c.name << " triangle " << t << " has no area";
    const Vector3 centroid = (v[ia] + v[ib] + v[ic]) / 3.0f;
    // With a closed shape centred on the origin, the centroid's position is itself a vector
    // pointing outward. On a flat shape through the origin it lies in the surface and its dot
    // product with the normal is 0, so the case gives the direction.
    const Vector3 outward = c.closed ? centroid : c.facing;
    EXPECT_GT(Vector3::Dot(face, outward), 0.0f) << c.name << " triangle " << t << " faces inward";
    for (int32_t i : {ia, ib, ic}) {
      // 0.5 is the cosine of 60 degrees, which leaves room for smooth vertex normals that lean
      // away from the flat face.
      EXPECT_GT(Vector3::Dot(face.Normalized(), mesh.Normals()[i]), 0.5f) << c.name << " triangle " << t;
    }
    // Position change per unit u and v across the triangle.
    const Vector2 d1 = mesh.Uv()[ib] - mesh.Uv()[ia], d2 = mesh.Uv()[ic] - mesh.Uv()[ia];
    // Solves e1 = U * d1.x + V * d1.y and e2 = U * d2.x + V * d2.y for U and V. For example e1 =
    // (0, 1, 0) with d1 = (0, 1) and e2 = (1, 1, 0) with d2 = (1, 1) give det = -1, and alongU =
    // (e1 - e2) / -1 = (1, 0, 0).
    const float det = d1.x * d2.y - d2.x * d1.y;
    // When the three texture coordinates lie on one line there is no gradient to compare, and the
    // divisions would blow up.
    if (std::abs(det) < 1e-9f) continue;
    const Vector3 alongU = (e1 * d2.y - e2 * d1.y) / det;
    const Vector3 alongV = (e2 * d1.x - e1 * d2.x) / det;
    const Vector4 t4 = mesh.Tangents()[ia];
    const Vector3 tangent{t4.x, t4.y, t4.z};
    // The tangent's w is a sign that picks which of the two perpendicular directions v runs in.
    const Vector3 bitangent = Vector3::Cross(mesh.Normals()[ia], tangent) * t4.w;
    EXPECT_GT(Vector3::Dot(alongU, tangent), 0.0f) << c.name << " triangle " << t << ": u runs against the tangent";
    EXPECT_GT(Vector3::Dot(alongV, bitangent), 0.0f) << c.name << " triangle " << t << ": v runs against the bitangent";
  }
}

INSTANTIATE_TEST_SUITE_P(Primitives, Primitive, ::testing::ValuesIn(kPrimitives),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Primitives, TheQuadShowsItsTextureUprightToADefaultCamera) {
  // A camera at the origin's -z side looking along +z sees +x on its right.
  const Mesh& quad = Primitives::Quad();
  for (size_t i = 0; i < quad.Vertices().size(); ++i) {
    const Vector3 p = quad.Vertices()[i];
    // The quad spans -0.5 to 0.5, so its corner (-0.5, -0.5) must have uv (0, 0) and (0.5, 0.5)
    // must have (1, 1).
    EXPECT_NEAR_MATH(quad.Uv()[i], Vector2(p.x + 0.5f, p.y + 0.5f));
  }
}

}  // namespace
