// Bad input gives no hit, no crash, and leaves later queries unharmed.

#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "PhysicsScene.h"

namespace {

using platform::Physics;
using platform::Quaternion;
using platform::RaycastHit;
using platform::Vector3;

// Feeds physics queries and colliders values that describe no usable shape, ray or reach, and
// expects each such case to find nothing. The fixture places three sound colliders at z = 5, and
// its tests also cast one plain ray that must still hit the box, so damage done by an earlier bad
// call shows up there. The last test uses no fixture and so builds no scene at all.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class BadInputTest : public testing_support::PhysicsScene {
 protected:
  BadInputTest() {
    Box({0, 0, 5});
    Sphere({3, 0, 5});
    MeshAt(Cube(), {-3, 0, 5});
  }
  // A query that must still work after the bad ones.
  void ExpectGoodQueryStillWorks() {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    // The unit box centred at z = 5 has its near face at 5 - 0.5 = 4.5.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
  }
};

TEST_F(BadInputTest, RaysAndSweeps) {
  struct Case {
    const char* name;
    Vector3 origin;
    Vector3 direction;
    float maxDistance;
  } cases[] = {
      {"zero direction", {0, 0, 0}, {0, 0, 0}, 10},
      {"NaN origin", {kNan, 0, 0}, {0, 0, 1}, 10},
      {"infinite origin", {0, -kInf, 0}, {0, 0, 1}, 10},
      {"NaN direction", {0, 0, 0}, {0, kNan, 1}, 10},
      {"infinite direction", {0, 0, 0}, {0, 0, kInf}, 10},
      {"NaN distance", {0, 0, 0}, {0, 0, 1}, kNan},
      {"negative distance", {0, 0, 0}, {0, 0, 1}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    std::array<RaycastHit, 4> all;
    EXPECT_FALSE(Physics::Raycast(c.origin, c.direction, hit, c.maxDistance));
    EXPECT_EQ(Physics::RaycastAll(c.origin, c.direction, all, c.maxDistance), 0);
    EXPECT_FALSE(Physics::BoxCast(c.origin, {0.5f, 0.5f, 0.5f}, Quaternion::Identity(), c.direction, hit,
                                  c.maxDistance));
    // The same hit went through both the ray and the box cast, so a failed query must leave no
    // collider in it.
    EXPECT_EQ(hit.collider, nullptr);
  }
  RaycastHit hit;
  EXPECT_FALSE(Physics::BoxCast({0, 0, 0}, {0, 0, 0}, Quaternion::Identity(), {0, 0, 1}, hit)) << "zero-size box";
  EXPECT_FALSE(Physics::BoxCast({0, 0, 0}, {kNan, 1, 1}, Quaternion::Identity(), {0, 0, 1}, hit));
  EXPECT_FALSE(Physics::BoxCast({0, 0, 0}, {1, 1, 1}, {kNan, 0, 0, 1}, {0, 0, 1}, hit));
  EXPECT_TRUE(Physics::BoxCast({0, 0, 0}, {1, 1, 1}, {0, 0, 0, 0}, {0, 0, 1}, hit)) << "zero rotation: identity";
  std::array<platform::Collider*, 4> found;
  EXPECT_EQ(Physics::OverlapSphere({kNan, 0, 0}, 1, found), 0);
  // The centre lies inside the sound box, so only the NaN radius can account for an empty result.
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 5}, kNan, found), 0);
  EXPECT_EQ(Physics::OverlapBox({0, 0, 5}, {0, 0, 0}, Quaternion::Identity(), found), 0);
  ExpectGoodQueryStillWorks();
}

TEST_F(BadInputTest, DegenerateColliders) {
  auto& point = Box({0, 0, 2}, {0, 0, 0});
  auto& squashed = Box({0, 0, 3});
  squashed.GetTransform().SetLocalScale({0, 0, 0});
  auto& lost = Sphere({0, 0, 1});
  // Placed validly first, then moved to NaN, so the bad value arrives through the transform of an
  // existing collider.
  lost.GetTransform().SetPosition({kNan, 0, 0});
  auto& empty = platform::SceneObject::Create("empty").AddComponent<platform::MeshCollider>();
  auto& flat = MeshAt(Cube(), {0, 0, 4});
  flat.GetTransform().SetLocalScale({1, 0, 1});  // singular placement
  Frames(1);
  // The boxes and the flattened cube sit on this ray at z = 2, 3 and 4, so a distance of 4.5 also
  // shows that none of them was hit.
  ExpectGoodQueryStillWorks();
  std::array<platform::Collider*, 8> found;
  // The sphere spans z = 1.6 to 4.4: it covers the degenerate colliders at 2, 3 and 4 but stops
  // short of the sound box, whose face is at 4.5.
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 3}, 1.4f, found), 0);
  EXPECT_EQ(point.WorldBounds().Size(), Vector3::Zero());
  (void)empty;
}

TEST(PhysicsWithoutWorld, QueriesFindNothing) {
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_FALSE(Physics::BoxCast({0, 0, 0}, {1, 1, 1}, Quaternion::Identity(), {0, 0, 1}, hit));
  Physics::SyncTransforms();
}

}  // namespace
