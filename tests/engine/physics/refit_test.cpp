// Refitting the scene tree along one mover's path: the binary tree's bounds
// come out as a whole refit makes them, the wide tree's lanes follow, and a
// collider moved for many frames is found where it is and nowhere else.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "PhysicsScene.h"
#include "engine/physics/Bvh.h"
#include "engine/physics/WideBvh.h"

namespace {

using engine::Aabb;
using engine::Bvh;
using engine::WideBvh;
using platform::Vector3;

// A grid of small boxes inside a frame of two corner boxes, which keep the
// root (and so the padding) fixed while the others move about inside it.
std::vector<Aabb> Boxes(int count) {
  std::vector<Aabb> boxes{{{-100, -100, -100}, {-99, -99, -99}}, {{99, 99, 99}, {100, 100, 100}}};
  for (int i = 0; i < count; ++i) {
    const Vector3 at{static_cast<float>(i % 20) * 4.0f - 40.0f, static_cast<float>(i / 20 % 20) * 4.0f - 40.0f,
                     static_cast<float>(i / 400) * 4.0f};
    boxes.push_back({at, at + Vector3{1, 1, 1}});
  }
  return boxes;
}

Aabb Moved(std::mt19937& random) {
  std::uniform_real_distribution<float> place(-90.0f, 90.0f);
  const Vector3 at{place(random), place(random), place(random)};
  return {at, at + Vector3{2, 0.5f, 1}};
}

std::vector<uint32_t> PositionsInLeafOrder(const Bvh& tree) {
  std::vector<uint32_t> position(tree.Order().size());
  for (uint32_t k = 0; k < position.size(); ++k) position[tree.Order()[k]] = k;
  return position;
}

std::vector<uint32_t> WideOverlaps(const WideBvh& wide, const Bvh& tree, const std::vector<Aabb>& boxes,
                                   const Aabb& query) {
  std::vector<uint32_t> found;
  wide.Overlap(query, [&](uint32_t first, uint32_t count) {
    for (uint32_t k = first; k < first + count; ++k) {
      if (boxes[tree.Order()[k]].Overlaps(query)) found.push_back(tree.Order()[k]);
    }
    return false;
  });
  std::sort(found.begin(), found.end());
  return found;
}

TEST(RefitPath, MatchesWholeRefitAndKeepsTheWideTreeExact) {
  std::vector<Aabb> boxes = Boxes(1000);
  Bvh tree;
  tree.Build(boxes, 2);
  WideBvh wide;
  wide.Build(tree);
  const std::vector<uint32_t> position = PositionsInLeafOrder(tree);
  std::mt19937 random(7);
  std::vector<uint32_t> changed;
  for (int step = 0; step < 50; ++step) {
    changed.clear();
    // A few movers a step, among them one that moves every time.
    for (const uint32_t mover : {5u, 300u + static_cast<uint32_t>(step) * 13u}) {
      boxes[mover] = Moved(random);
      ASSERT_FALSE(tree.RefitPath(position[mover], boxes, changed));
    }
    wide.Refit(tree, changed);

    Bvh whole = tree;
    whole.Refit(boxes);
    ASSERT_EQ(whole.Nodes().size(), tree.Nodes().size());
    for (size_t i = 0; i < tree.Nodes().size(); ++i) {
      if (i == 1) continue;  // the unused slot
      ASSERT_EQ(tree.Nodes()[i].lo, whole.Nodes()[i].lo) << "node " << i << " at step " << step;
      ASSERT_EQ(tree.Nodes()[i].hi, whole.Nodes()[i].hi) << "node " << i << " at step " << step;
    }
    EXPECT_NEAR(tree.Cost(), whole.Cost(), 1e-6 * whole.Cost());

    // The wide tree finds every box a query meets, the moved ones at their new places.
    for (const Aabb& query : {boxes[5], boxes[300 + step * 13], Moved(random), Moved(random)}) {
      std::vector<uint32_t> expected;
      for (uint32_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].Overlaps(query)) expected.push_back(i);
      }
      ASSERT_EQ(WideOverlaps(wide, tree, boxes, query), expected) << "step " << step;
    }
  }
  EXPECT_GT(tree.Cost(), tree.BuiltCost());  // the movers' paths have loosened
}

TEST(RefitPath, AMoverOutgrowingTheRootRefitsTheWholeTree) {
  std::vector<Aabb> boxes = Boxes(100);
  Bvh tree;
  tree.Build(boxes, 2);
  const std::vector<uint32_t> position = PositionsInLeafOrder(tree);
  std::vector<uint32_t> changed;
  boxes[10] = {{5000, 0, 0}, {5001, 1, 1}};
  EXPECT_TRUE(tree.RefitPath(position[10], boxes, changed));
  Bvh whole = tree;
  whole.Refit(boxes);
  for (size_t i = 0; i < tree.Nodes().size(); ++i) {
    if (i == 1) continue;  // the unused slot
    EXPECT_EQ(tree.Nodes()[i].lo, whole.Nodes()[i].lo) << "node " << i;
    EXPECT_EQ(tree.Nodes()[i].hi, whole.Nodes()[i].hi) << "node " << i;
  }
}

class MovingColliderTest : public testing_support::PhysicsScene {};

TEST_F(MovingColliderTest, RaysFindAMovedColliderWhereItIsForManyFrames) {
  for (int i = 0; i < 400; ++i) Box({static_cast<float>(i % 20) * 2.0f, 0, static_cast<float>(i / 20) * 2.0f});
  platform::BoxCollider& mover = Box({0, 5, 0}, {1, 1, 1});
  platform::RaycastHit hit;
  // Far enough, and for long enough, that the loosened tree is rebuilt on the way.
  for (int frame = 0; frame < 300; ++frame) {
    const Vector3 at{static_cast<float>(frame % 40), 5.0f, static_cast<float>(frame / 40) * 5.0f};
    mover.GetTransform().SetPosition(at);
    ASSERT_TRUE(platform::Physics::Raycast(at + Vector3{0, 10, 0}, Vector3::Down(), hit)) << "frame " << frame;
    ASSERT_EQ(hit.collider, &mover) << "frame " << frame;
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    // Where it was a frame ago, rays go through to the grid (or miss it).
    const Vector3 before = at - Vector3{1, 0, 0};
    if (frame % 40 != 0 && platform::Physics::Raycast(before + Vector3{0, 10, 0}, Vector3::Down(), hit)) {
      ASSERT_NE(hit.collider, &mover) << "frame " << frame;
    }
  }
}

}  // namespace
