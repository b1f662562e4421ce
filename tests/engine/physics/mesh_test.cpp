// Mesh colliders: the search tree against a brute-force loop, sharing and
// rebuilding per mesh version, and the triangles it leaves out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "PhysicsScene.h"
#include "engine/physics/MeshBvh.h"

namespace {

using platform::Physics;
using platform::RaycastHit;
using platform::Vector3;

// A closed torus with a rippled tube: concave, with many thin triangles.
platform::Mesh& Torus(int rings, int sides) {
  auto& mesh = platform::Mesh::Create("torus");
  std::vector<Vector3> v;
  std::vector<int32_t> t;
  for (int i = 0; i < rings; ++i) {
    const float a = 2 * platform::Mathf::PI * i / rings;
    for (int j = 0; j < sides; ++j) {
      const float b = 2 * platform::Mathf::PI * j / sides;
      const float r = 0.5f * (1 + 0.18f * std::sin(7 * a));
      v.push_back({(2 + r * std::cos(b)) * std::cos(a), r * std::sin(b), (2 + r * std::cos(b)) * std::sin(a)});
    }
  }
  for (int i = 0; i < rings; ++i) {
    for (int j = 0; j < sides; ++j) {
      const int p = i * sides + j, q = ((i + 1) % rings) * sides + j;
      const int p1 = i * sides + (j + 1) % sides, q1 = ((i + 1) % rings) * sides + (j + 1) % sides;
      t.insert(t.end(), {p, q, q1, p, q1, p1});
    }
  }
  mesh.SetVertices(v);
  mesh.SetTriangles(t);
  return mesh;
}

class MeshTest : public testing_support::PhysicsScene {};

TEST_F(MeshTest, TreeAgreesWithBruteForceAndFacesOutward) {
  auto& mesh = Torus(120, 24);
  auto& collider = MeshAt(mesh, {1, 2, 3});
  collider.GetTransform().SetEulerAngles({20, 30, 40});
  collider.GetTransform().SetLocalScale({1.5f, 0.8f, 1.2f});
  Physics::SyncTransforms();
  const platform::Matrix4x4 toWorld = collider.GetTransform().LocalToWorldMatrix();

  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-5, 5);
  int hits = 0;
  for (int i = 0; i < 3000; ++i) {
    const Vector3 origin{coordinate(random) + 1, coordinate(random) + 2, coordinate(random) + 3};
    const Vector3 direction = (Vector3{coordinate(random), coordinate(random), coordinate(random)} * 0.3f +
                               Vector3{1, 2, 3} - origin).Normalized();
    const float reach = i % 4 == 0 ? 2.0f : 100.0f;
    // Brute force over the world-space triangles.
    float best = std::numeric_limits<float>::infinity();
    int bestTriangle = -1;
    const auto& vertices = mesh.Vertices();
    const auto& indices = mesh.Triangles();
    for (size_t k = 0; k < indices.size(); k += 3) {
      const Vector3 a = toWorld.MultiplyPoint3x4(vertices[indices[k]]);
      const Vector3 b = toWorld.MultiplyPoint3x4(vertices[indices[k + 1]]);
      const Vector3 c = toWorld.MultiplyPoint3x4(vertices[indices[k + 2]]);
      float t;
      if (engine::RayTriangleFront(origin, direction, {a, b, c, 0}, std::min(best, reach), t) && t < best) {
        best = t;
        bestTriangle = static_cast<int>(k / 3);
      }
    }
    RaycastHit hit;
    const bool found = Physics::Raycast(origin, direction, hit, reach);
    ASSERT_EQ(found, bestTriangle >= 0) << "ray " << i;
    if (!found) continue;
    ++hits;
    EXPECT_NEAR(hit.distance, best, 1e-3f * (1 + best)) << "ray " << i;
    EXPECT_LT(platform::Vector3::Dot(hit.normal, direction), 0.0f) << "the normal faces the ray";
  }
  EXPECT_GT(hits, 500);
}

// A bumpy cone cap of `count` triangles around an apex: shared edges, a
// shared vertex and box planes through vertices, for leaves of every fill.
platform::Mesh& Fan(int count) {
  auto& mesh = platform::Mesh::Create("fan");
  std::vector<Vector3> v{{0, 0, -0.5f}};
  std::vector<int32_t> t;
  for (int i = 0; i <= count; ++i) {
    const float a = 2 * platform::Mathf::PI * i / count;
    v.push_back({std::cos(a), std::sin(a), 0.25f * (i % 3)});
  }
  for (int i = 1; i <= count; ++i) t.insert(t.end(), {0, i, i + 1});
  mesh.SetVertices(v);
  mesh.SetTriangles(t);
  return mesh;
}

TEST_F(MeshTest, TreeHitsAreTheOneByOneTestsAtEdgesVerticesAndAlongAxes) {
  const float nz = -0.0f;
  // Directions with zero components of both signs take the slab tests' edge cases.
  const Vector3 directions[] = {{0, 0, 1}, {nz, nz, 1}, {0.3f, -0.2f, 1}, {nz, 0.5f, 1}, {0, 0, -1}, {1, 0, 0}};
  for (int count : {1, 2, 3, 4, 5, 7, 8, 9, 13, 40}) {
    SCOPED_TRACE(count);
    const auto tree = engine::MeshBvh::Build(Fan(count));
    const auto& triangles = tree->Triangles();
    ASSERT_EQ(triangles.size(), static_cast<size_t>(count));
    // Aim at every vertex, edge midpoint and centre.
    std::vector<Vector3> targets;
    for (const engine::Triangle& tri : triangles) {
      const Vector3 a = tri.v0, b = tri.v1, c = tri.v2;
      targets.insert(targets.end(), {a, b, c, (a + b) * 0.5f, (b + c) * 0.5f, (a + c) * 0.5f, (a + b + c) / 3.0f});
    }
    int hits = 0;
    for (const Vector3& target : targets) {
      for (const Vector3& direction : directions) {
        const Vector3 origin = target - direction * 2.0f;
        for (float reach : {100.0f, 2.0f, 1.5f}) {
          float best = reach;
          bool expected = false;
          for (const engine::Triangle& tri : triangles) {
            float t;
            if (engine::RayTriangleFront(origin, direction, tri, best, t)) best = t, expected = true;
          }
          float distance = reach;
          engine::MeshRayHit hit;
          ASSERT_EQ(tree->Raycast(origin, direction, distance, hit), expected);
          if (!expected) continue;
          ++hits;
          EXPECT_EQ(distance, best) << "the same number as the one-by-one test";
          // On a shared edge either triangle may be reported, as long as it
          // is hit at exactly that distance.
          ASSERT_GE(hit.index, 0);
          ASSERT_LT(hit.index, count);
          const auto it = std::find_if(triangles.begin(), triangles.end(),
                                       [&](const engine::Triangle& tri) { return tri.index == hit.index; });
          float t;
          EXPECT_TRUE(engine::RayTriangleFront(origin, direction, *it, reach, t) && t == best);
          EXPECT_EQ(hit.normal, Vector3::Cross(it->E1(), it->E2()));
        }
      }
    }
    EXPECT_GT(hits, count * 7);
  }
}

// Rays through an edge that two triangles share, or through the apex that all
// share, from directions that see every triangle there from the front: no
// such ray may slip between them, however the rounding falls.
TEST_F(MeshTest, RaysThroughSharedEdgesAndVerticesNeverSlipThrough) {
  constexpr int kCount = 40;
  auto& mesh = Fan(kCount);
  const auto tree = engine::MeshBvh::Build(mesh);
  const auto& v = mesh.Vertices();
  auto normal = [&](int i) { return Vector3::Cross(v[i] - v[0], v[i + 1] - v[0]).Normalized(); };
  std::mt19937 random(11);
  std::uniform_real_distribution<float> u(-1, 1);
  // A direction near -axis that meets every normal in `normals` head on.
  auto against = [&](std::initializer_list<Vector3> normals, Vector3 axis) {
    for (;;) {
      const Vector3 d = (-axis + Vector3{u(random), u(random), u(random)} * 0.6f).Normalized();
      if (std::all_of(normals.begin(), normals.end(), [&](const Vector3& n) { return Vector3::Dot(d, n) < -0.05f; })) {
        return d;
      }
    }
  };
  int rays = 0, missed = 0;
  auto cast = [&](const Vector3& target, const Vector3& direction) {
    float distance = 100.0f;
    engine::MeshRayHit hit;
    ++rays;
    if (!tree->Raycast(target - direction * 3.0f, direction, distance, hit)) ++missed;
  };
  // Edge from the apex to rim vertex i, between triangles i - 1 and i.
  for (int i = 2; i <= kCount; ++i) {
    const Vector3 axis = (normal(i - 1) + normal(i)).Normalized();
    for (int k = 1; k < 64; ++k) {
      const Vector3 target = v[0] + (v[i] - v[0]) * (k / 64.0f);
      for (int j = 0; j < 16; ++j) cast(target, against({normal(i - 1), normal(i)}, axis));
    }
  }
  // The apex, seen from inside the cone, where every triangle faces.
  for (int j = 0; j < 2000; ++j) {
    const Vector3 d = (Vector3{0, 0, -1} + Vector3{u(random), u(random), 0} * 0.3f).Normalized();
    bool facing = true;
    for (int i = 1; i <= kCount; ++i) facing = facing && Vector3::Dot(d, normal(i)) < 0;
    if (facing) cast(v[0], d);
  }
  EXPECT_GT(rays, 40000);
  EXPECT_EQ(missed, 0) << "of " << rays << " rays";
}

TEST_F(MeshTest, TreeIsSharedPerVersionAndRebuiltOnChange) {
  auto& mesh = Quad();
  const auto first = engine::MeshBvh::Acquire(mesh);
  EXPECT_EQ(engine::MeshBvh::Acquire(mesh), first);
  auto& a = MeshAt(mesh, {0, 0, 0});
  MeshAt(mesh, {5, 0, 0});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, -1}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, &a);

  // Push the quad back to z = 1: both colliders see the new version.
  mesh.SetVertices({{-0.5f, -0.5f, 1}, {-0.5f, 0.5f, 1}, {0.5f, 0.5f, 1}, {0.5f, -0.5f, 1}});
  EXPECT_NE(engine::MeshBvh::Acquire(mesh), first);
  Frames(1);
  ASSERT_TRUE(Physics::Raycast({0, 0, -1}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 2.0f, 1e-5f);
  ASSERT_TRUE(Physics::Raycast({5, 0, -1}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 2.0f, 1e-5f);

  platform::Destroy(mesh);
  Frames(1);
  EXPECT_FALSE(Physics::Raycast({0, 0, -1}, {0, 0, 1}, hit)) << "a destroyed mesh collides with nothing";
}

TEST_F(MeshTest, AChangedMeshIsSeenByTheVeryNextQuery) {
  // No frame between the queries: nothing but the change itself tells.
  const std::vector<Vector3> pushedBack = {{-0.5f, -0.5f, 1}, {-0.5f, 0.5f, 1}, {0.5f, 0.5f, 1}, {0.5f, -0.5f, 1}};
  struct Case {
    const char* name;
    void (*change)(platform::Mesh&, platform::MeshCollider&, const std::vector<Vector3>&);
    float distance;  // 0: no hit
  };
  const Case cases[] = {
      {"vertices moved", [](platform::Mesh& m, platform::MeshCollider&, const std::vector<Vector3>& v) { m.SetVertices(v); },
       2.0f},
      {"cleared", [](platform::Mesh& m, platform::MeshCollider&, const std::vector<Vector3>&) { m.Clear(); }, 0.0f},
      {"destroyed", [](platform::Mesh& m, platform::MeshCollider&, const std::vector<Vector3>&) { platform::Destroy(m); },
       0.0f},
      {"replaced", [](platform::Mesh&, platform::MeshCollider& c, const std::vector<Vector3>& v) {
         auto& other = Quad();
         other.SetVertices(v);
         c.SetSharedMesh(&other);
       }, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& mesh = Quad();
    auto& collider = MeshAt(mesh, {0, 0, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -1}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 1.0f, 1e-5f);
    c.change(mesh, collider, pushedBack);
    if (c.distance > 0) {
      ASSERT_TRUE(Physics::Raycast({0, 0, -1}, {0, 0, 1}, hit));
      EXPECT_NEAR(hit.distance, c.distance, 1e-5f);
    } else {
      EXPECT_FALSE(Physics::Raycast({0, 0, -1}, {0, 0, 1}, hit));
    }
    platform::Destroy(collider.GetSceneObject());
    Frames(1);
  }

  // A mesh of the caller's own, freed with no destroy: its references go stale.
  auto owned = std::make_unique<platform::Mesh>();
  owned->SetVertices({{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}});
  owned->SetTriangles({0, 1, 2, 0, 2, 3});
  MeshAt(*owned, {0, 0, 0});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, -1}, {0, 0, 1}, hit));
  owned.reset();
  EXPECT_FALSE(Physics::Raycast({0, 0, -1}, {0, 0, 1}, hit));
}

TEST_F(MeshTest, DegenerateAndDanglingTrianglesAreLeftOut) {
  auto& mesh = platform::Mesh::Create("bad");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  mesh.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}, {nan, 0, 0}, {0, 0, 5}, {0, 1, 5}, {1, 1, 5}});
  mesh.SetTriangles({0, 0, 1,     // a repeated vertex
                     0, 2, 3,     // three points on a line
                     4, 1, 2,     // NaN
                     5, 6, 7});   // the only good one, at z = 5
  MeshAt(mesh, {0, 0, 0});
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0.2f, 0.5f, -1}, {0, 0, 1}, hit, 3));
  ASSERT_TRUE(Physics::Raycast({0.2f, 0.5f, -1}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.triangleIndex, 3);
  EXPECT_EQ(engine::MeshBvh::Acquire(mesh)->TriangleCount(), 1u);

  // Fewer vertices than the triangles refer to: those triangles are dropped.
  mesh.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  EXPECT_EQ(engine::MeshBvh::Acquire(mesh)->TriangleCount(), 0u);
  Frames(1);
  EXPECT_FALSE(Physics::Raycast({0.2f, 0.5f, -1}, {0, 0, 1}, hit));
}

}  // namespace
