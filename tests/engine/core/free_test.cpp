// Freeing many destroyed objects at the end of one frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Recorder.h"
#include "support/TestWorld.h"

namespace {

using platform::Destroy;
using platform::Ref;
using platform::SceneObject;
using testing_support::Recorder;
using Names = std::vector<std::string>;

std::string Numbered(std::string prefix, int n) {
  prefix += std::to_string(n);
  return prefix;
}

class Freeing : public testing_support::TestWorld {
 protected:
  Freeing() { Recorder::journal.clear(); }

  static Names NamesOf(std::span<const std::unique_ptr<SceneObject>> objects) {
    Names names;
    for (const auto& object : objects) names.push_back(object->Name());
    return names;
  }
  // Includes roots that are destroyed but not yet freed.
  Names RootNames() { return NamesOf(world.Roots()); }
  static Names LabelsOn(const SceneObject& object) {
    Names labels;
    for (const auto& component : object.Components()) {
      // Components that are not recorders, such as the Transform, are listed by type name.
      auto* recorder = dynamic_cast<Recorder*>(component.get());
      labels.push_back(recorder ? recorder->label : std::string(component->TypeName()));
    }
    return labels;
  }
};

// Ten roots r0..r9, each with recorders a and b and children c0..c4, each
// child with a recorder of its own.
TEST_F(Freeing, WhatIsLeftKeepsItsCreationOrder) {
  std::vector<SceneObject*> roots;
  for (int r = 0; r < 10; ++r) {
    const std::string name = Numbered("r", r);
    SceneObject& root = SceneObject::Create(name);
    root.AddComponent<Recorder>(name + ".a");
    root.AddComponent<Recorder>(name + ".b");
    for (int c = 0; c < 5; ++c) {
      SceneObject::Create(Numbered("c", c), &root.GetTransform()).AddComponent<Recorder>(Numbered(name + ".c", c));
    }
    roots.push_back(&root);
  }
  Frames(1);
  // Indices count objects as created, so the picks below are all made before the first Destroy.
  auto child = [&](int r, int c) { return roots[r]->Children()[c].get(); };

  // Every other root, last first; then holes in r1's children and r3's
  // components; then a child of r7 and r7 after it, and the last object of
  // each list (r9.c4, r5.b).
  std::vector<platform::Object*> doomed = {roots[8], roots[6], roots[4], roots[2], roots[0]};
  for (int c : {1, 2, 4}) doomed.push_back(child(1, c));
  // Index 0 is the Transform, so this is r3.a, and index 2 on r5 below is r5.b.
  doomed.push_back(roots[3]->Components()[1].get());
  // The child is doomed before its parent, so destroying r7 meets a child that is already
  // destroyed.
  doomed.push_back(child(7, 3));
  doomed.push_back(roots[7]);
  doomed.push_back(child(9, 4));
  doomed.push_back(roots[5]->Components()[2].get());
  std::vector<Ref<platform::Object>> refs(doomed.begin(), doomed.end());
  for (platform::Object* object : doomed) Destroy(object);
  // A reference turns false at once, although the object stays in its list until the frame ends.
  for (const auto& ref : refs) EXPECT_FALSE(ref);
  EXPECT_EQ(RootNames().size(), 10u);  // still there, destroyed, until the frame ends

  Recorder::journal.clear();
  Frames(1);
  // r0, r2, r4, r6, r8 and r7 are gone. The gaps must close without moving a later entry ahead of
  // an earlier one.
  EXPECT_EQ(RootNames(), (Names{"r1", "r3", "r5", "r9"}));
  EXPECT_EQ(NamesOf(roots[1]->Children()), (Names{"c0", "c3"}));
  EXPECT_EQ(NamesOf(roots[9]->Children()), (Names{"c0", "c1", "c2", "c3"}));
  EXPECT_EQ(LabelsOn(*roots[3]), (Names{"Transform", "r3.b"}));
  EXPECT_EQ(LabelsOn(*roots[5]), (Names{"Transform", "r5.a"}));

  // The survivors alone run, in creation order.
  Recorder::journal.clear();
  Frames(1, 0.001);
  Names frames;
  for (const std::string& entry : Recorder::journal) {
    // Keeps the frame hooks and cuts off ":frame", six characters, so "r1.a:frame" becomes "r1.a".
    if (entry.ends_with(":frame")) frames.push_back(entry.substr(0, entry.size() - 6));
  }
  // A root's own recorders come before its children's because they were added first.
  EXPECT_EQ(frames, (Names{"r1.a", "r1.b", "r1.c0", "r1.c3", "r3.b", "r3.c0", "r3.c1", "r3.c2", "r3.c3", "r3.c4",
                           "r5.a", "r5.c0", "r5.c1", "r5.c2", "r5.c3", "r5.c4", "r9.a", "r9.b", "r9.c0", "r9.c1",
                           "r9.c2", "r9.c3"}));
}

TEST_F(Freeing, EachDestroyedComponentIsNotifiedOnceAndRunsNoMore) {
  SceneObject& root = SceneObject::Create("root");
  for (int c = 0; c < 4; ++c) {
    SceneObject::Create("c", &root.GetTransform()).AddComponent<Recorder>(Numbered("c", c));
  }
  Frames(1);
  // Drops the hooks from creation and the first frame, leaving just what destruction causes.
  Recorder::journal.clear();
  Destroy(root.Children()[2].get());
  Destroy(root);
  // More frames than freeing needs, so a second notice or a late frame hook would show in the
  // journal.
  Frames(3);
  // c2 was destroyed by itself and comes first. Destroying the root then notifies the others in
  // child order and passes over c2.
  EXPECT_EQ(Recorder::journal, (Names{"c2:disable", "c2:destroy", "c0:disable", "c0:destroy", "c1:disable",
                                      "c1:destroy", "c3:disable", "c3:destroy"}));
  EXPECT_TRUE(world.Roots().empty());
}

TEST_F(Freeing, ALoopThatDestroysChildrenSeesEachOnce) {
  SceneObject& parent = SceneObject::Create("parent");
  for (int c = 0; c < 6; ++c) SceneObject::Create(Numbered("c", c), &parent.GetTransform());
  Names seen;
  // This works because Destroy leaves the child in the list until the frame ends. If it were
  // removed at once, the next child would slide into index i and be skipped.
  for (size_t i = 0; i < parent.Children().size(); ++i) {
    seen.push_back(parent.Children()[i]->Name());
    Destroy(parent.Children()[i].get());
  }
  EXPECT_EQ(seen, (Names{"c0", "c1", "c2", "c3", "c4", "c5"}));
  Frames(1);
  EXPECT_EQ(parent.GetTransform().ChildCount(), 0);
}

struct Page final : platform::DataObject {
  explicit Page(int n) : number(n) {}
  int number;
};

TEST_F(Freeing, DataObjectsLeftAreFoundInCreationOrder) {
  std::vector<Page*> pages;
  for (int n = 0; n < 6; ++n) pages.push_back(&platform::CreateDataObject<Page>(n));
  // Takes the first, the last and two neighbours, so holes at both ends and in the middle have to
  // close.
  for (int n : {0, 2, 3, 5}) Destroy(pages[static_cast<size_t>(n)]);
  Frames(1);
  std::vector<int> left;
  // The visitor captures nothing, so the result vector travels through the context pointer.
  // Returning false keeps the visit going to the next object.
  platform::detail::VisitDataObjects(
      [](platform::Object& object, void* context) {
        if (auto* page = dynamic_cast<Page*>(&object)) static_cast<std::vector<int>*>(context)->push_back(page->number);
        return false;
      },
      &left);
  EXPECT_EQ(left, (std::vector<int>{1, 4}));
  // Pages 1 and 4 were left alone above, so these pointers still hold. With them gone a search by
  // type must find nothing.
  Destroy(pages[1]);
  Destroy(pages[4]);
  Frames(1);
  EXPECT_EQ(platform::FindDataObject<Page>(), nullptr);
}

}  // namespace
