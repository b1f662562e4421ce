/*
 * Checks a list that components join and leave through their own create and destroy hooks. A walk
 * must pass over destroyed members at once, before the frame's end frees them, and must stand
 * members being destroyed or added while it runs. Entries of destroyed members may linger for a
 * while, but not without bound.
 */
#include "engine/core/ComponentList.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/TestWorld.h"

namespace {

using platform::SceneObject;

// Joins a list when created and leaves it when destroyed, as the modules'
// components do.
class Member final : public platform::Component {
  DUOSCOPE_COMPONENT(Member, platform::Component)
 public:
  static inline engine::ComponentList<Member>* list = nullptr;
  int number = 0;

 protected:
  void OnCreate() override { list->Add(*this); }
  void OnDestroy() override { list->Remove(*this); }
};
DUOSCOPE_DEFINE_COMPONENT(Member)
void Member::Reflect(platform::TypeBuilder<Member>&) {}

class ComponentLists : public testing_support::TestWorld {
 protected:
  // Set before any Member exists, because OnCreate goes straight through this pointer.
  ComponentLists() { Member::list = &list; }
  ~ComponentLists() override {
    // The list is destroyed before the base class and its world, so the members must leave it
    // here, while both it and the pointer are still good.
    world.ClearScene();
    Member::list = nullptr;
  }

  void Make(int count) {
    for (int i = 0; i < count; ++i) {
      Member& member = SceneObject::Create("m").AddComponent<Member>();
      // The number is the member's index in members, which is how Destroy finds it.
      member.number = static_cast<int>(members.size());
      members.push_back(&member);
    }
  }
  void Destroy(std::initializer_list<int> numbers) {
    for (int n : numbers) platform::Destroy(members[static_cast<size_t>(n)]);
  }
  std::vector<int> Walk(const std::function<void(Member&)>& also = nullptr) {
    std::vector<int> seen;
    list.ForEach([&](Member& member) {
      seen.push_back(member.number);
      if (also) also(member);
    });
    return seen;
  }

  engine::ComponentList<Member> list;
  std::vector<Member*> members;
};

TEST_F(ComponentLists, AWalkSkipsDestroyedMembersAtOnceAndKeepsTheOrder) {
  Make(10);
  Destroy({1, 3, 4, 8});
  EXPECT_EQ(Walk(), (std::vector<int>{0, 2, 5, 6, 7, 9}));
  Frames(1);  // frees them
  EXPECT_EQ(Walk(), (std::vector<int>{0, 2, 5, 6, 7, 9}));
  EXPECT_EQ(list.EntryCount(), 6u);
}

TEST_F(ComponentLists, DestroyingAndAddingDuringAWalk) {
  Make(8);
  const std::vector<int> seen = Walk([&](Member& member) {
    if (member.number != 2) return;
    Destroy({0, 3, 5, 6, 7});  // more than half: no entry may move under the walk
    Make(1);
  });
  // 0 had been visited before it was destroyed. 3, 5, 6 and 7 had not, so they are skipped, while
  // 8, added during the walk, is still reached.
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 4, 8}));
  Frames(1);
  EXPECT_EQ(Walk(), (std::vector<int>{1, 2, 4, 8}));
}

TEST_F(ComponentLists, EntriesOfDestroyedMembersDoNotPileUpBetweenWalks) {
  Make(100);
  for (int n = 0; n < 90; ++n) platform::Destroy(members[static_cast<size_t>(n)]);
  // No walk has run yet, so destroying alone must have dropped dead entries. Ten members live; the
  // bound leaves room for some that wait.
  EXPECT_LE(list.EntryCount(), 30u);
  Frames(1);
  std::vector<int> expected;
  for (int n = 90; n < 100; ++n) expected.push_back(n);
  EXPECT_EQ(Walk(), expected);
}

}  // namespace
