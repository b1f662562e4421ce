// Box sweeps: the start-overlap rule, contact at the end, thin and far
// obstacles, and the exact time of first contact against an overlap test.

#include <gtest/gtest.h>

#include <random>

#include "PhysicsScene.h"
#include "engine/physics/Narrowphase.h"

namespace {

using platform::Physics;
using platform::Quaternion;
using platform::RaycastHit;
using platform::Vector3;

constexpr Vector3 kHalf{0.5f, 0.5f, 0.35f};  // the camera rig's box

class SweepTest : public testing_support::PhysicsScene {
 protected:
  bool Sweep(Vector3 from, Vector3 direction, float maxDistance, RaycastHit& hit,
             Quaternion orientation = Quaternion::Identity()) {
    return Physics::BoxCast(from, kHalf, orientation, direction, hit, maxDistance);
  }
};

// A unit box, a sphere and a quad facing -z, each at z = 5, swept at along +z
// by the rig's box (its front face at z + 0.35).
TEST_F(SweepTest, AgainstEachKind) {
  auto& box = Box({0, 0, 5});
  auto& sphere = Sphere({10, 0, 5}, 0.5f);
  auto& quad = MeshAt(Quad(), {20, 0, 5});
  struct Case {
    const char* name;
    Vector3 from;
    float maxDistance;
    platform::Collider* expected;
    float distance;
  } cases[] = {
      {"box ahead", {0, 0, 0}, 10, &box, 4.15f},
      {"box touched exactly at the end", {0, 0, 0}, 4.15f, &box, 4.15f},
      {"box just out of reach", {0, 0, 0}, 4.1f, nullptr, 0},
      {"box grazed by an edge", {1, 1, 0}, 10, &box, 4.15f},
      {"box passed by", {1.01f, 0, 0}, 10, nullptr, 0},
      {"sphere ahead", {10, 0, 0}, 10, &sphere, 4.15f},
      // The box's corner at (10.2, 0.2) in x, y meets the sphere's lower
      // cap where the depth below its centre is sqrt(0.25 - 2 * 0.2^2).
      {"sphere met by a corner", {10.7f, 0.7f, 0}, 10, &sphere, 5.0f - std::sqrt(0.17f) - 0.35f},
      {"thin mesh from its front", {20, 0, 0}, 10, &quad, 4.65f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    ASSERT_EQ(Sweep(c.from, {0, 0, 1}, c.maxDistance, hit), c.expected != nullptr);
    if (!c.expected) continue;
    EXPECT_EQ(hit.collider, c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    EXPECT_LT(Vector3::Dot(hit.normal, {0, 0, 1}), 0.0f);
  }
  RaycastHit hit;
  EXPECT_FALSE(Sweep({20, 0, 10}, {0, 0, -1}, 10, hit)) << "a thin mesh seen from its back";
}

TEST_F(SweepTest, IgnoresWhatItStartsIn) {
  // The rig: a trigger box around the start, and an obstacle farther on.
  auto& own = Box({0, 0, 0}, {1, 1, 1});
  own.SetIsTrigger(true);
  auto& touching = Box({0, 0, -0.75f});  // touches a thinner box's back face (at z = -0.25)
  auto& wall = Box({0, 0, 6});
  auto& mesh = MeshAt(Cube(), {3, 0, 0});
  mesh.GetTransform().SetLocalScale({6, 6, 0.2f});  // a slab the box starts in, at x = 0..6
  RaycastHit hit;
  ASSERT_TRUE(Sweep({0, 0, 0}, {0, 0, 1}, 20, hit));
  EXPECT_EQ(hit.collider, &wall);
  EXPECT_NEAR(hit.distance, 5.5f - 0.35f, 1e-4f);
  EXPECT_NEAR(hit.point.z, 5.5f, 1e-4f);
  EXPECT_NEAR(hit.point.x, 0.0f, 0.51f);
  EXPECT_FALSE(Physics::BoxCast({0, 0, 0}, {0.5f, 0.5f, 0.25f}, Quaternion::Identity(), {0, 0, -1}, hit, 20))
      << "the box behind is touched at the start";
  (void)touching;
}

TEST_F(SweepTest, LongSweepsDoNotTunnel) {
  auto& quad = MeshAt(Quad(), {0, 0, 500});
  quad.GetTransform().SetLocalScale({0.01f, 0.01f, 1});  // far smaller than the box
  auto& sliver = Box({3, 0, 900}, {0.001f, 5, 0.001f});
  RaycastHit hit;
  ASSERT_TRUE(Sweep({0, 0, 0}, {0, 0, 1}, 1000, hit));
  EXPECT_EQ(hit.collider, &quad);
  EXPECT_NEAR(hit.distance, 500 - 0.35f, 1e-3f);
  ASSERT_TRUE(Sweep({3, 0, 0}, {0, 0, 1}, 1000, hit, Quaternion::Euler(0, 45, 0)));
  EXPECT_EQ(hit.collider, &sliver);
}

// Against each shape, for random boxes and directions: at the reported
// distance the shapes touch; a little earlier they do not; a miss never
// overlaps anywhere along the way.
TEST(SweepExactness, FirstContactMatchesOverlap) {
  using namespace engine;
  std::mt19937 random(11);
  std::uniform_real_distribution<float> u(-1, 1);
  auto unit = [&] { return Vector3{u(random), u(random), u(random)}.Normalized(); };
  auto box = [&](Vector3 center, float size) {
    Obb b;
    const Quaternion q = Quaternion::Euler(u(random) * 180, u(random) * 180, u(random) * 180);
    b.center = center;
    b.axis[0] = q * Vector3::Right();
    b.axis[1] = q * Vector3::Up();
    b.axis[2] = q * Vector3::Forward();
    b.half = {size * (0.3f + std::abs(u(random))), size * (0.3f + std::abs(u(random))), size * 0.2f};
    return b;
  };
  auto at = [](Obb b, Vector3 d, float t) {
    b.center += d * t;
    return b;
  };
  int hits[3] = {};
  for (int i = 0; i < 3000; ++i) {
    const Vector3 start = unit() * 6;
    const Obb moving = box(start, 0.8f);
    const Vector3 toward = (Vector3{u(random), u(random), u(random)} * 1.5f - start).Normalized();
    const float reach = 12;
    const Obb obstacle = box({u(random), u(random), u(random)}, 1.0f);
    const Sphere ball{{u(random), u(random), u(random)}, 0.2f + std::abs(u(random))};
    const Vector3 a{u(random), u(random), u(random)}, b = a + unit() * 2, c = a + unit() * 2;

    for (int kind = 0; kind < 3; ++kind) {
      auto overlaps = [&](float t) {
        const Obb m = at(moving, toward, t);
        return kind == 0 ? OverlapObbObb(m, obstacle) : kind == 1 ? OverlapObbSphere(m, ball)
                                                                  : OverlapObbTriangle(m, a, b, c);
      };
      SweepHit hit;
      const SweepResult result = kind == 0   ? SweepObbObb(moving, toward, reach, obstacle, hit)
                                 : kind == 1 ? SweepObbSphere(moving, toward, reach, ball, hit)
                                             : SweepObbTriangle(moving, toward, reach, a, b, c, hit);
      SCOPED_TRACE(testing::Message() << "case " << i << " kind " << kind);
      if (result == SweepResult::StartsOverlapping) {
        EXPECT_TRUE(overlaps(0));
      } else if (result == SweepResult::Hit) {
        ++hits[kind];
        EXPECT_TRUE(overlaps(hit.distance + 1e-3f));
        EXPECT_FALSE(overlaps(hit.distance - 1e-3f));
        EXPECT_NEAR(hit.normal.Magnitude(), 1.0f, 1e-4f);
        EXPECT_LE(Vector3::Dot(hit.normal, toward), 1e-4f);
      } else {
        for (float t = 0; t <= reach; t += 0.01f) ASSERT_FALSE(overlaps(t)) << "missed contact at " << t;
      }
    }
  }
  for (int count : hits) EXPECT_GT(count, 300);
}

}  // namespace
