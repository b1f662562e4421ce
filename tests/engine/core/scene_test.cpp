/*
 * Checks the transform hierarchy and the object lookups of the scene through their public calls. A
 * test creates named objects, places, reparents or deactivates them, then compares placements,
 * parent links, flags or found components with values worked out by hand. Vectors are compared
 * within a tolerance, since quarter turns leave rounding errors; pointers, counts and flags must
 * match exactly. Only the changed flag test runs frames, so in the others each result has to be
 * right straight after the call that caused it.
 */
#include <gtest/gtest.h>

#include "support/TestWorld.h"
#include "engine/core/Recorder.h"

namespace {

using platform::Quaternion;
using platform::SceneObject;
using platform::Transform;
using platform::Vector3;

// The tolerance is absolute and applies per axis: 1e-4 suits the coordinates used here, which stay
// within about ten units. A failure is reported at these lines, not at the caller's.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class Scene : public testing_support::TestWorld {};

TEST_F(Scene, TurningAboutTheWorldYAxisKeepsFacingTheOrigin) {
  Transform& t = SceneObject::Create("viewer").GetTransform();
  t.SetPosition({0, 0, -10});
  t.LookAt({0, 0, 0});
  // The offset from the pivot, (0, 0, -10), swings to (-10, 0, 0), and the object's own rotation
  // has to turn by the same angle. If only the position moved, forward would still be +z and no
  // longer point at the origin.
  t.RotateAround({0, 0, 0}, Vector3::Up(), 90);
  ExpectNear(t.Position(), {-10, 0, 0});
  ExpectNear(t.Forward(), {1, 0, 0});
  ExpectNear(t.EulerAngles(), {0, 90, 0});
}

TEST_F(Scene, ChildPlacementFollowsTheParent) {
  Transform& parent = SceneObject::Create("parent").GetTransform();
  parent.SetPosition({1, 2, 3});
  parent.SetRotation(Quaternion::Euler(0, 90, 0));
  parent.SetLocalScale({2, 2, 2});
  Transform& child = SceneObject::Create("child", &parent).GetTransform();
  child.SetLocalPosition({0, 0, 1});
  // Local +z of a parent turned 90 degrees about y is world +x, scaled by 2.
  ExpectNear(child.Position(), {3, 2, 3});
  ExpectNear(child.Forward(), {1, 0, 0});
  ExpectNear(child.LossyScale(), {2, 2, 2});
  ExpectNear(child.InverseTransformPoint(child.TransformPoint({1, 2, 3})), {1, 2, 3});
  // The inverse undoes position, rotation and scale in turn: (3, 2, 3) less (1, 2, 3) is (2, 0,
  // 0), turned back it is (0, 0, 2), and halved (0, 0, 1).
  ExpectNear(parent.InverseTransformPoint({3, 2, 3}), {0, 0, 1});
  // A direction takes the rotation only: the result keeps length 1 although the parent's scale is
  // 2.
  ExpectNear(parent.TransformDirection({0, 0, 1}), {1, 0, 0});
  // A world position is converted into the parent's space. The offset (0, 0, 2) turned back by 90
  // degrees is (-2, 0, 0), and the scale of 2 halves it to (-1, 0, 0).
  child.SetPosition({1, 2, 5});
  ExpectNear(child.LocalPosition(), {-1, 0, 0});
}

TEST_F(Scene, ReparentingKeepsTheWorldPlacementOrTheLocalOne) {
  Transform& a = SceneObject::Create("a").GetTransform();
  a.SetPosition({5, 0, 0});
  a.SetRotation(Quaternion::Euler(0, 0, 90));
  Transform& kept = SceneObject::Create("kept").GetTransform();
  kept.SetPosition({1, 1, 1});
  // Without a second argument the world placement is kept, so the local one has to be worked out
  // anew against the turned and shifted parent.
  ASSERT_TRUE(kept.SetParent(&a));
  ExpectNear(kept.Position(), {1, 1, 1});
  ExpectNear(kept.Forward(), {0, 0, 1});
  EXPECT_EQ(kept.Parent(), &a);

  Transform& moved = SceneObject::Create("moved").GetTransform();
  moved.SetPosition({1, 0, 0});
  // With false the local values stay and are read in the new parent's space: (1, 0, 0) turned 90
  // degrees about z is (0, 1, 0), and adding (5, 0, 0) gives (5, 1, 0).
  moved.SetParent(&a, false);
  ExpectNear(moved.LocalPosition(), {1, 0, 0});
  ExpectNear(moved.Position(), {5, 1, 0});
  EXPECT_EQ(&a.GetChild(0), &kept);
  EXPECT_EQ(&a.GetChild(1), &moved);

  kept.SetParent(nullptr);
  ExpectNear(kept.Position(), {1, 1, 1});
  EXPECT_EQ(a.ChildCount(), 1);
}

// The world placement is kept between reads: each read below comes after the
// leaf's placement was already read once, so a stale copy would show.
TEST_F(Scene, TheWorldPlacementFollowsEveryMoveAboveAfterItWasRead) {
  Transform& top = SceneObject::Create("top").GetTransform();
  Transform& middle = SceneObject::Create("middle", &top).GetTransform();
  Transform& leaf = SceneObject::Create("leaf", &middle).GetTransform();
  Transform& other = SceneObject::Create("other").GetTransform();
  middle.SetLocalPosition({0, 1, 0});
  leaf.SetLocalPosition({0, 0, 1});
  other.SetPosition({10, 0, 0});
  ExpectNear(leaf.Position(), {0, 1, 1});

  top.SetPosition({1, 0, 0});
  ExpectNear(leaf.Position(), {1, 1, 1});
  // The leaf sits at (0, 1, 1) relative to top. The turn makes that (1, 1, 0), and top's own (1,
  // 0, 0) brings it to (2, 1, 0).
  top.SetRotation(Quaternion::Euler(0, 90, 0));
  ExpectNear(leaf.Position(), {2, 1, 0});
  ExpectNear(leaf.Forward(), {1, 0, 0});
  // The scale doubles the turned offset to (2, 2, 0), hence (3, 2, 0) below.
  top.SetLocalScale({2, 2, 2});
  ExpectNear(leaf.LossyScale(), {2, 2, 2});
  ExpectNear(leaf.LocalToWorldMatrix().MultiplyPoint3x4({0, 0, 0}), {3, 2, 0});

  // Under a new parent, the leaf follows that one and no longer the old.
  middle.SetParent(&other, false);
  ExpectNear(leaf.Position(), {10, 1, 1});
  ExpectNear(leaf.Forward(), {0, 0, 1});
  // Moving the former ancestor must leave the leaf alone; only the step of the new one may show in
  // the next read.
  top.SetPosition({-5, 0, 0});
  other.Translate({0, 0, 1});
  ExpectNear(leaf.Position(), {10, 1, 2});
  ExpectNear(leaf.WorldToLocalMatrix().MultiplyPoint3x4({10, 1, 2}), {0, 0, 0});
}

TEST_F(Scene, AParentCannotMoveIntoItsOwnSubtree) {
  Transform& root = SceneObject::Create("root").GetTransform();
  Transform& child = SceneObject::Create("child", &root).GetTransform();
  // Accepting this would close a loop of parents. The refusal is told by the return value, and the
  // links stay as they were.
  EXPECT_FALSE(root.SetParent(&child));
  EXPECT_FALSE(root.SetParent(&root));
  EXPECT_EQ(root.Parent(), nullptr);
  EXPECT_EQ(child.Parent(), &root);
}

TEST_F(Scene, TheChangedFlagCoversChildrenAndStaysUntilCleared) {
  Transform& parent = SceneObject::Create("parent").GetTransform();
  Transform& child = SceneObject::Create("child", &parent).GetTransform();
  EXPECT_TRUE(child.HasChanged());  // set at creation
  // Both flags are cleared by hand, as running frames does not clear them; the frames that follow
  // show that they don't set them either.
  parent.SetHasChanged(false);
  child.SetHasChanged(false);
  Frames();
  EXPECT_FALSE(child.HasChanged());
  parent.Rotate({0, 10, 0});
  EXPECT_TRUE(parent.HasChanged());
  EXPECT_TRUE(child.HasChanged());
  Frames();
  EXPECT_TRUE(child.HasChanged());
}

TEST_F(Scene, ComponentsInChildrenArePreOrderAndSkipInactiveObjects) {
  using testing_support::Recorder;
  SceneObject& root = SceneObject::Create("root");
  Recorder& r1 = root.AddComponent<Recorder>("r1");
  SceneObject& a = SceneObject::Create("a", &root.GetTransform());
  Recorder& a1 = a.AddComponent<Recorder>("a1");
  SceneObject& a_child = SceneObject::Create("a_child", &a.GetTransform());
  Recorder& ac1 = a_child.AddComponent<Recorder>("ac1");
  // Added after the child object a exists, yet r2 is expected before a1: an object's own
  // components come first, then its children's.
  Recorder& r2 = root.AddComponent<Recorder>("r2");
  SceneObject& off = SceneObject::Create("off", &root.GetTransform());
  Recorder& o1 = off.AddComponent<Recorder>("o1");
  off.SetActive(false);

  std::vector<Recorder*> found;
  root.GetComponentsInChildren(found);
  EXPECT_EQ(found, (std::vector<Recorder*>{&r1, &r2, &a1, &ac1}));
  found.clear();
  root.GetComponentsInChildren(found, true);
  EXPECT_EQ(found, (std::vector<Recorder*>{&r1, &r2, &a1, &ac1, &o1}));

  EXPECT_EQ(root.GetComponent<Recorder>(), &r1);
  EXPECT_EQ(a.GetComponent<Transform>(), &a.GetTransform());
  EXPECT_EQ(platform::FindObjectOfType<Recorder>(), &r1);
  // Lookups skip a destroyed component at once, without a frame in between. On the object the next
  // one is r2, but the search over the whole scene gives a1, which was created before r2.
  platform::Destroy(r1);
  EXPECT_EQ(root.GetComponent<Recorder>(), &r2);
  EXPECT_EQ(platform::FindObjectOfType<Recorder>(), &a1);
}

TEST_F(Scene, ActiveInHierarchyNeedsEveryAncestorActive) {
  SceneObject& root = SceneObject::Create("root");
  SceneObject& child = SceneObject::Create("child", &root.GetTransform());
  root.SetActive(false);
  EXPECT_TRUE(child.ActiveSelf());
  EXPECT_FALSE(child.ActiveInHierarchy());
  // An object created below an inactive ancestor starts out inactive in the hierarchy, though
  // nobody called SetActive on it or on its direct parent.
  SceneObject& late = SceneObject::Create("late", &child.GetTransform());
  EXPECT_FALSE(late.ActiveInHierarchy());
  root.SetActive(true);
  EXPECT_TRUE(late.ActiveInHierarchy());
}

}  // namespace
