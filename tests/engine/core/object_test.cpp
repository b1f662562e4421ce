/*
 * Checks object lifetime: destroying something makes handles to it invalid at once, while the
 * object stays readable and keeps its place in the hierarchy until the frame ends. Ref is the
 * handle used to observe this, and Frames() is the point where pending removals are carried out.
 * Data objects, which are looked up by type, and the hide flag bits are covered as well.
 */
#include <gtest/gtest.h>

#include "support/TestWorld.h"

namespace {

using platform::Destroy;
using platform::Ref;
using platform::SceneObject;

class Objects : public testing_support::TestWorld {};

TEST_F(Objects, AHandleIsInvalidAfterDestroy) {
  SceneObject& object = SceneObject::Create("doomed");
  Ref<SceneObject> ref(object);
  Ref<SceneObject> copy = ref;
  ASSERT_TRUE(ref);
  Destroy(object);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(copy);
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_TRUE(ref == Ref<SceneObject>());
  // Access through a stale handle throws, whereas Get() returns null.
  EXPECT_THROW(ref->Name(), platform::MissingReferenceError);
  Frames();
  // The slot is reused by a new object; the old handle stays stale.
  SceneObject& next = SceneObject::Create("next");
  EXPECT_FALSE(ref);
  EXPECT_TRUE(Ref<SceneObject>(next));
}

TEST_F(Objects, DestroyedObjectsStayReadableUntilTheFrameEnds) {
  SceneObject& parent = SceneObject::Create("parent");
  SceneObject& child = SceneObject::Create("child", &parent.GetTransform());
  Destroy(child);
  EXPECT_TRUE(child.IsDestroyed());
  EXPECT_EQ(parent.GetTransform().ChildCount(), 1);
  // The plain reference child must not be used past this point.
  Frames();
  EXPECT_EQ(parent.GetTransform().ChildCount(), 0);
}

TEST_F(Objects, DestroyingAnObjectDestroysItsComponentsAndSubtree) {
  SceneObject& root = SceneObject::Create("root");
  SceneObject& child = SceneObject::Create("child", &root.GetTransform());
  SceneObject& grandchild = SceneObject::Create("grandchild", &child.GetTransform());
  Ref<platform::Transform> transform(grandchild.GetTransform());
  Ref<SceneObject> refs[] = {root, child, grandchild};
  Destroy(root);
  for (auto& ref : refs) EXPECT_FALSE(ref);
  EXPECT_FALSE(transform);
  Frames();
  EXPECT_TRUE(world.Roots().empty());
}

TEST_F(Objects, DelayedDestroyWaitsForGameTime) {
  SceneObject& object = SceneObject::Create("later");
  Ref<SceneObject> ref(object);
  Destroy(object, 0.5f);
  // The delay of 0.5 s equals 30 frames of 1/60 s. Checking after 29 and 31 frames avoids the
  // exact boundary, where rounding could decide.
  Frames(29);  // 0.483 s
  EXPECT_TRUE(ref);
  Frames(2);  // 0.517 s
  EXPECT_FALSE(ref);
}

struct Note final : platform::DataObject {
  int value = 0;
};
struct LoudNote final : platform::DataObject {};

TEST_F(Objects, DataObjectsAreFoundByTypeUntilDestroyed) {
  EXPECT_EQ(platform::FindDataObject<Note>(), nullptr);
  Note& first = platform::CreateDataObject<Note>();
  platform::CreateDataObject<LoudNote>();
  Note& second = platform::CreateDataObject<Note>();
  EXPECT_EQ(platform::FindDataObject<Note>(), &first);
  // Asking for the base type matches derived ones, and the earliest created, first, is returned.
  EXPECT_EQ(platform::FindDataObject<platform::DataObject>(), &first);
  Destroy(first);
  EXPECT_EQ(platform::FindDataObject<Note>(), &second);
  Destroy(second);
  Destroy(platform::FindDataObject<LoudNote>());
  Frames();
  EXPECT_EQ(platform::FindDataObject<platform::DataObject>(), nullptr);
}

TEST_F(Objects, HideFlagsCombine) {
  using platform::HideFlags;
  // 52 is 32 + 16 + 4, and 61 adds 8 + 1, so HideAndDontSave contains DontSave whole. The last
  // check shows that a partial match is not enough.
  EXPECT_EQ(static_cast<int>(HideFlags::DontSave), 52);
  EXPECT_EQ(static_cast<int>(HideFlags::HideAndDontSave), 61);
  EXPECT_TRUE(platform::HasAllFlags(HideFlags::HideAndDontSave, HideFlags::DontSave));
  EXPECT_FALSE(platform::HasAllFlags(HideFlags::DontSaveInEditor | HideFlags::DontSaveInBuild, HideFlags::DontSave));
}

}  // namespace
