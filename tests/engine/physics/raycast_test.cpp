// Ray casts against each collider kind: before, inside and after, edges and
// faces, the maximum distance, layers, and all-hits ordering.

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "PhysicsScene.h"

namespace {

using platform::Physics;
using platform::RaycastHit;
using platform::Vector3;

constexpr float kTolerance = 1e-4f;

struct RayCase {
  const char* name;
  Vector3 origin;
  Vector3 direction;
  float maxDistance;
  bool hits;
  float distance;  // when it hits
  Vector3 normal;  // when it hits
};

class RaycastTest : public testing_support::PhysicsScene {
 protected:
  void Check(const RayCase& c) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    ASSERT_EQ(Physics::Raycast(c.origin, c.direction, hit, c.maxDistance), c.hits);
    if (!c.hits) return;
    EXPECT_NEAR(hit.distance, c.distance, kTolerance);
    EXPECT_NEAR((hit.normal - c.normal).Magnitude(), 0.0f, kTolerance);
    EXPECT_NEAR((hit.point - (c.origin + c.direction.Normalized() * c.distance)).Magnitude(), 0.0f, kTolerance);
  }
};

// A unit box at the origin (faces at ±0.5):
//
//        before          inside        after
//   o---->  +-------+      +---o-->+     +-------+  o---->
//           |       |      |       |     |       |
//           +-------+      +-------+     +-------+
TEST_F(RaycastTest, BoxBeforeInsideAfterEdgesAndFaces) {
  Box({0, 0, 0});
  const RayCase cases[] = {
      {"before", {-3, 0, 0}, {1, 0, 0}, 10, true, 2.5f, {-1, 0, 0}},
      {"before, unnormalised direction", {-3, 0, 0}, {4, 0, 0}, 10, true, 2.5f, {-1, 0, 0}},
      {"inside", {0.2f, 0.1f, 0}, {1, 0, 0}, 10, false, 0, {}},
      {"on the surface, pointing in", {-0.5f, 0, 0}, {1, 0, 0}, 10, false, 0, {}},
      {"after", {3, 0, 0}, {1, 0, 0}, 10, false, 0, {}},
      {"grazing an edge", {-3, 0.5f, 0.5f}, {1, 0, 0}, 10, true, 2.5f, {-1, 0, 0}},
      {"along a face", {-3, 0.5f, 0}, {1, 0, 0}, 10, true, 2.5f, {-1, 0, 0}},
      {"just past an edge", {-3, 0.5001f, 0}, {1, 0, 0}, 10, false, 0, {}},
      {"exactly at the maximum distance", {-3, 0, 0}, {1, 0, 0}, 2.5f, true, 2.5f, {-1, 0, 0}},
      {"short of the maximum distance", {-3, 0, 0}, {1, 0, 0}, 2.49f, false, 0, {}},
      {"from above", {0, 4, 0}, {0, -1, 0}, 10, true, 3.5f, {0, 1, 0}},
      {"diagonal onto a corner", {-1.5f, -1.5f, -1.5f}, {1, 1, 1}, 10, true, 1.7320508f, {-1, 0, 0}},
  };
  for (const auto& c : cases) Check(c);
}

TEST_F(RaycastTest, SphereBeforeInsideAfterAndTangent) {
  Sphere({0, 0, 0}, 1.0f);
  const RayCase cases[] = {
      {"before", {-3, 0, 0}, {1, 0, 0}, 10, true, 2.0f, {-1, 0, 0}},
      {"inside", {0.5f, 0, 0}, {1, 0, 0}, 10, false, 0, {}},
      {"on the surface", {0, 1, 0}, {0, -1, 0}, 10, false, 0, {}},
      {"after", {3, 0, 0}, {1, 0, 0}, 10, false, 0, {}},
      {"tangent", {-3, 1, 0}, {1, 0, 0}, 10, true, 3.0f, {0, 1, 0}},
      {"just past tangent", {-3, 1.0001f, 0}, {1, 0, 0}, 10, false, 0, {}},
      {"exactly at the maximum distance", {-3, 0, 0}, {1, 0, 0}, 2.0f, true, 2.0f, {-1, 0, 0}},
      {"short of the maximum distance", {-3, 0, 0}, {1, 0, 0}, 1.99f, false, 0, {}},
  };
  for (const auto& c : cases) Check(c);
}

// A small sphere seen from far away, by rays that pass at a fraction of its
// radius from its centre: the distance must stay as exact as the numbers
// allow, near the rim as in the middle. Expected distances in double.
TEST_F(RaycastTest, SmallSphereFarAwayStaysExact) {
  const Vector3 center{3.5f, -1.25f, 2.0f};
  const float radius = 0.25f;
  Sphere(center, radius);
  int hits = 0;
  for (float far : {20.0f, 60.0f, 95.0f}) {
    for (float offset : {0.0f, 0.1f, 0.2f, 0.24f, 0.249f, 0.2499f}) {
      for (const Vector3& toward : {Vector3{1, 0, 0}, Vector3{-0.48f, 0.6f, 0.64f}, Vector3{0.3f, -0.9f, 0.316f}}) {
        // Start `far` back along the direction, shifted sideways by `offset`.
        const Vector3 direction = toward.Normalized();
        const Vector3 side = Vector3::Cross(direction, Vector3{0.2f, 0.3f, 1.0f}).Normalized();
        const Vector3 origin = center - direction * far + side * offset;
        double m[3], d[3], b = 0, c = 0;
        for (int i = 0; i < 3; ++i) {
          m[i] = static_cast<double>(origin[i]) - center[i];
          d[i] = direction[i];
          b += m[i] * d[i];
          c += m[i] * m[i];
        }
        double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        b /= length;
        const double disc = b * b - (c - static_cast<double>(radius) * radius);
        SCOPED_TRACE(testing::Message() << "far " << far << ", offset " << offset << ", toward " << toward.x);
        RaycastHit hit;
        ASSERT_EQ(Physics::Raycast(origin, direction, hit), disc >= 0);
        if (disc < 0) continue;
        ++hits;
        EXPECT_NEAR(hit.distance, -b - std::sqrt(disc), kTolerance);
      }
    }
  }
  EXPECT_EQ(hits, 3 * 6 * 3);
}

// The closed cube mesh: from outside a ray meets front faces; from inside it
// leaves through back faces, which are not hits.
TEST_F(RaycastTest, ClosedMeshFrontFacesOnly) {
  MeshAt(Cube(), {0, 0, 0});
  const RayCase cases[] = {
      {"before", {-3, 0, 0}, {1, 0, 0}, 10, true, 2.5f, {-1, 0, 0}},
      {"inside", {0, 0, 0}, {1, 0, 0}, 10, false, 0, {}},
      {"after", {3, 0, 0}, {1, 0, 0}, 10, false, 0, {}},
      {"through the shared diagonal of a face", {-3, 0.1f, 0.1f}, {1, 0, 0}, 10, true, 2.5f, {-1, 0, 0}},
      {"grazing an edge", {-3, 0.5f, 0.5f}, {1, 0, 0}, 10, true, 2.5f, {-1, 0, 0}},
      {"exactly at the maximum distance", {0, 0, -3}, {0, 0, 1}, 2.5f, true, 2.5f, {0, 0, -1}},
  };
  for (const auto& c : cases) Check(c);
}

// A single quad facing -z is thin: hit from the front, invisible from the back.
TEST_F(RaycastTest, ThinMeshHasOneSide) {
  auto& quad = MeshAt(Quad(), {0, 0, 0});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({-0.2f, 0.1f, -2}, {0, 0, 1}, hit, 5));
  EXPECT_EQ(hit.collider, &quad);
  EXPECT_NEAR(hit.distance, 2.0f, kTolerance);
  EXPECT_NEAR(hit.normal.z, -1.0f, kTolerance);
  EXPECT_EQ(hit.triangleIndex, 0);  // y > x: the first triangle is the upper-left half
  ASSERT_TRUE(Physics::Raycast({0.3f, -0.3f, -2}, {0, 0, 1}, hit, 5));
  EXPECT_EQ(hit.triangleIndex, 1);
  EXPECT_FALSE(Physics::Raycast({0.2f, 0.1f, 2}, {0, 0, -1}, hit, 5));
  EXPECT_FALSE(Physics::Raycast({-2, 0, 0}, {1, 0, 0}, hit, 5)) << "a ray in the plane of a thin mesh";
}

TEST_F(RaycastTest, CollidersFollowPlacementScaleAndRotation) {
  auto& box = Box({0, 0, 0});
  auto& sphere = Sphere({0, 0, 10}, 0.5f);
  auto& mesh = MeshAt(Cube(), {0, 0, 20});
  box.GetTransform().SetLocalScale({4, 1, 1});
  box.GetTransform().SetEulerAngles({0, 90, 0});  // the long side now runs along z
  sphere.GetTransform().SetLocalScale({1, 3, 2});  // the largest axis sizes the sphere: radius 1.5
  mesh.GetTransform().SetLocalScale({2, 2, -2});   // mirrored: still hit from outside
  // No catch-up call needed: the query sees the moves at once.

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, &box);
  EXPECT_NEAR(hit.distance, 3.0f, kTolerance);
  ASSERT_TRUE(Physics::Raycast({-5, 0, 10}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.collider, &sphere);
  EXPECT_NEAR(hit.distance, 3.5f, kTolerance);
  ASSERT_TRUE(Physics::Raycast({0, -5, 20}, {0, 1, 0}, hit));
  EXPECT_EQ(hit.collider, &mesh);
  EXPECT_NEAR(hit.distance, 4.0f, kTolerance);
  EXPECT_NEAR(hit.normal.y, -1.0f, kTolerance);
  EXPECT_FALSE(Physics::Raycast({0, 0, 20}, {0, 1, 0}, hit)) << "from inside the mirrored cube";

  // A move seen in the next frame without an explicit sync.
  box.GetTransform().SetPosition({0, 0, -4.5f});
  Frames(1);
  ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 3.5f, kTolerance);
}

// A collider follows moves above it: of its parent's parent, and a move to
// another parent. Each query comes straight after the change, and a query
// before it has brought every collider up to date already.
TEST_F(RaycastTest, CollidersFollowTheirAncestorsAndNewParents) {
  using platform::SceneObject;
  auto& top = SceneObject::Create("top").GetTransform();
  auto& middle = SceneObject::Create("middle", &top).GetTransform();
  auto& leaf = SceneObject::Create("leaf", &middle).AddComponent<platform::BoxCollider>();
  auto& elsewhere = SceneObject::Create("elsewhere").GetTransform();
  elsewhere.SetPosition({0, 0, 20});
  auto& still = Box({0, 0, 30});
  auto distance = [] {
    RaycastHit hit;
    return Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit) ? hit.distance : -1.0f;
  };
  EXPECT_NEAR(distance(), 9.5f, kTolerance);
  top.SetPosition({0, 0, 4});
  EXPECT_NEAR(distance(), 13.5f, kTolerance);
  top.SetLocalScale({1, 1, 3});
  EXPECT_NEAR(distance(), 12.5f, kTolerance);
  top.SetPosition({0, 5, 0});
  EXPECT_NEAR(distance(), 39.5f, kTolerance) << "the leaf is out of the ray's way, the still box is not";
  middle.SetParent(&elsewhere, false);
  EXPECT_NEAR(distance(), 29.5f, kTolerance);
  elsewhere.Translate({0, 0, -15});
  EXPECT_NEAR(distance(), 14.5f, kTolerance);
  leaf.GetSceneObject().SetActive(false);
  EXPECT_NEAR(distance(), 39.5f, kTolerance);
  (void)still;
}

// A collider moved off the line of the ray that found it: found at its new
// place and not at its old one, move after move (past the point where the
// scene tree is rebuilt rather than refitted), among colliders that stay.
TEST_F(RaycastTest, AColliderMovedSidewaysIsFoundWhereItIsNow) {
  for (int i = 0; i < 8; ++i) Box({10.0f * static_cast<float>(i), 0, 0});
  auto& moving = Box({5, 10, 0});
  auto below = [](float x) {
    RaycastHit hit;
    return Physics::Raycast({x, 30, 0}, {0, -1, 0}, hit) ? hit.collider : nullptr;
  };
  ASSERT_EQ(below(5), &moving);
  for (int move = 1; move <= 80; ++move) {
    SCOPED_TRACE(move);
    const float from = 5.0f + 10.0f * static_cast<float>((move - 1) % 7);
    const float to = 5.0f + 10.0f * static_cast<float>(move % 7);
    moving.GetTransform().SetPosition({to, 10, 0});
    EXPECT_EQ(below(to), &moving);
    EXPECT_EQ(below(from), nullptr);
  }
}

// With one collider in the scene a ray goes straight to it, past the tree
// (a mesh past the shape dispatch too): a unit box or cube at z = 3 on layer 8.
void CheckLoneCollider(platform::Collider& only) {
  only.GetSceneObject().SetLayer(8);
  struct Case {
    const char* name;
    int32_t mask;
    float maxDistance;
    bool hits;
  } cases[] = {
      {"its layer", 1 << 8, 10, true},
      {"everything", ~0, 10, true},
      {"another layer", 1 << 0, 10, false},
      {"nothing", 0, 10, false},
      {"exactly as far as its face", ~0, 4.5f, true},
      {"short of its face", ~0, 4.49f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    ASSERT_EQ(Physics::Raycast({0, 0, -2}, {0, 0, 1}, hit, c.maxDistance, c.mask), c.hits);
    std::array<RaycastHit, 2> all;
    ASSERT_EQ(Physics::RaycastAll({0, 0, -2}, {0, 0, 1}, all, c.maxDistance, c.mask), c.hits ? 1 : 0);
    if (!c.hits) continue;
    EXPECT_EQ(hit.collider, &only);
    EXPECT_NEAR(hit.distance, 4.5f, kTolerance);
    EXPECT_EQ(all[0].collider, &only);
  }
}

TEST_F(RaycastTest, ALoneBoxKeepsToTheMaskAndTheDistance) { CheckLoneCollider(Box({0, 0, 3})); }

TEST_F(RaycastTest, ALoneMeshKeepsToTheMaskAndTheDistance) { CheckLoneCollider(MeshAt(Cube(), {0, 0, 3})); }

TEST_F(RaycastTest, LayerMasksAndTheIgnoreRaycastLayer) {
  using platform::Layers;
  auto& ignored = Box({0, 0, 1}, Vector3::One(), Layers::kIgnoreRaycast);
  auto& cam1 = Box({0, 0, 3}, Vector3::One(), 8);
  auto& plain = Box({0, 0, 5});
  struct Case {
    const char* name;
    int32_t mask;
    platform::Collider* expected;
  } cases[] = {
      {"default mask skips ignore-ray-cast", Layers::kDefaultQueryMask, &cam1},
      {"everything", ~0, &ignored},
      {"the ignore layer alone", 1 << Layers::kIgnoreRaycast, &ignored},
      {"layer 0 only", 1 << 0, &plain},
      {"nothing", 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    EXPECT_EQ(Physics::Raycast({0, 0, -2}, {0, 0, 1}, hit, 100, c.mask), c.expected != nullptr);
    EXPECT_EQ(hit.collider, c.expected);
  }
  // A layer change is seen by the very next query, with no frame between.
  cam1.GetSceneObject().SetLayer(Layers::kIgnoreRaycast);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, -2}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, &plain);
  std::array<RaycastHit, 4> all;
  EXPECT_EQ(Physics::RaycastAll({0, 0, -2}, {0, 0, 1}, all), 1);
}

TEST_F(RaycastTest, TriggersDisabledAndInactiveColliders) {
  auto& trigger = Box({0, 0, 1});
  trigger.SetIsTrigger(true);
  auto& disabled = Box({0, 0, 3});
  auto& inactive = Box({0, 0, 5});
  auto& last = Sphere({0, 0, 7});
  disabled.SetEnabled(false);
  inactive.GetSceneObject().SetActive(false);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, -2}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, &trigger) << "queries hit triggers";
  std::array<RaycastHit, 8> all;
  ASSERT_EQ(Physics::RaycastAll({0, 0, -2}, {0, 0, 1}, all), 2);
  EXPECT_EQ(all[0].collider, &trigger);
  EXPECT_EQ(all[1].collider, &last);
  inactive.GetSceneObject().SetActive(true);
  EXPECT_EQ(Physics::RaycastAll({0, 0, -2}, {0, 0, 1}, all), 3);
}

// Five colliders along +z, created out of order:
//   o---->  [1] (2) [3] <4> [5]
TEST_F(RaycastTest, AllHitsAreSortedOnePerColliderAndBounded) {
  Box({0, 0, 9});
  Sphere({0, 0, 3});
  Box({0, 0, 1});
  MeshAt(Cube(), {0, 0, 7});
  Box({0, 0, 5});
  std::array<RaycastHit, 8> hits;
  ASSERT_EQ(Physics::RaycastAll({0, 0, -2}, {0, 0, 1}, hits), 5);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(hits[i].distance, 2.5f + 2.0f * i, kTolerance) << i;
  EXPECT_EQ(hits[3].triangleIndex >= 0, true);

  struct Case {
    const char* name;
    size_t capacity;
    float maxDistance;
    int count;
  } cases[] = {
      {"a short buffer keeps the nearest", 2, 100, 2},
      {"an empty buffer", 0, 100, 0},
      {"the maximum distance cuts the list", 8, 6.0f, 2},
      {"exactly at the maximum distance", 8, 8.5f, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int count = Physics::RaycastAll({0, 0, -2}, {0, 0, 1}, std::span(hits.data(), c.capacity), c.maxDistance);
    ASSERT_EQ(count, c.count);
    for (int i = 0; i < count; ++i) EXPECT_NEAR(hits[i].distance, 2.5f + 2.0f * i, kTolerance);
  }
}

// The rule a point-inside test relies on: from inside a collider, a ray
// toward its centre does not report it; from outside it does.
TEST_F(RaycastTest, PointInsideByCastingTowardTheCentre) {
  auto& box = Box({2, 0, 0}, {2, 2, 2});
  auto inside = [&](Vector3 point, float reach) {
    std::array<RaycastHit, 4> hits;
    const Vector3 toward = box.WorldBounds().center - point;
    const int n = Physics::RaycastAll(point, toward, hits, reach);
    for (int i = 0; i < n; ++i) {
      if (hits[i].collider == &box) return false;
    }
    return true;
  };
  EXPECT_TRUE(inside({2.5f, 0.5f, 0}, 10));
  EXPECT_FALSE(inside({-3, 0, 0}, 10));
  EXPECT_TRUE(inside({-3, 0, 0}, 3)) << "farther from the surface than the reach";
}

}  // namespace
