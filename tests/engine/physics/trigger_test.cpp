// Trigger contacts over physics steps: enter, stay and exit on both objects,
// with the other collider, and the ways a contact ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PhysicsScene.h"

namespace {

using platform::Vector3;

// Writes "label:enter other" and so on into a shared journal.
class TriggerLog final : public platform::Component {
  DUOSCOPE_COMPONENT(TriggerLog, platform::Component)
 public:
  static inline std::vector<std::string> journal;
  std::string label;
  bool disableOtherOnEnter = false;

 protected:
  void OnTriggerEnter(platform::Collider& other) override {
    Note("enter", other);
    if (disableOtherOnEnter) other.SetEnabled(false);
  }
  void OnTriggerStay(platform::Collider& other) override { Note("stay", other); }
  void OnTriggerExit(platform::Collider& other) override { Note("exit", other); }

 private:
  void Note(const char* what, platform::Collider& other) { journal.push_back(label + ":" + what + " " + other.Name()); }
};

DUOSCOPE_DEFINE_COMPONENT(TriggerLog)
void TriggerLog::Reflect(platform::TypeBuilder<TriggerLog>&) {}

class TriggerTest : public testing_support::PhysicsScene {
 protected:
  static constexpr double kStep = 0.02;  // one physics step per frame

  TriggerTest() { TriggerLog::journal.clear(); }

  /// The rig: a kinematic body with a trigger box, moved by setting its position.
  platform::Rigidbody& Rig(Vector3 position) {
    auto& trigger = Box(position);
    trigger.GetSceneObject().SetName("rig");
    trigger.SetIsTrigger(true);
    auto& body = trigger.GetSceneObject().AddComponent<platform::Rigidbody>();
    body.SetIsKinematic(true);
    Log(trigger, "rig");
    return body;
  }
  TriggerLog& Log(platform::Component& on, std::string label) {
    auto& log = on.GetSceneObject().AddComponent<TriggerLog>();
    log.label = std::move(label);
    return log;
  }
  std::vector<std::string> Step(int steps = 1) {
    TriggerLog::journal.clear();
    Frames(steps, kStep);
    return TriggerLog::journal;
  }
  using Journal = std::vector<std::string>;
};

TEST_F(TriggerTest, EnterStayExitOnBothSidesAsABodyIsMoved) {
  auto& rig = Rig({0, 0, 0});
  auto& wall = Box({5, 0, 0});
  wall.GetSceneObject().SetName("wall");
  Log(wall, "wall");

  EXPECT_EQ(Step(), Journal{});
  rig.SetPosition({4.2f, 0, 0});
  EXPECT_EQ(Step(), (Journal{"rig:enter wall", "wall:enter rig"}));
  EXPECT_EQ(Step(2), (Journal{"rig:stay wall", "wall:stay rig", "rig:stay wall", "wall:stay rig"}));
  rig.SetPosition({3.9f, 0, 0});  // faces at 4.4 and 4.5: apart
  EXPECT_EQ(Step(), (Journal{"rig:exit wall", "wall:exit rig"}));
  EXPECT_EQ(Step(), Journal{});
}

TEST_F(TriggerTest, NoContactsWithoutABodyOrWithinOneBody) {
  auto& trigger = Box({0, 0, 0});
  trigger.SetIsTrigger(true);
  Log(trigger, "trigger");
  Box({0.5f, 0, 0});
  EXPECT_EQ(Step(), Journal{}) << "neither object has a rigid body";

  // A solid child of the body that carries the trigger: parts of one body.
  auto& body = trigger.GetSceneObject().AddComponent<platform::Rigidbody>();
  body.SetUseGravity(false);
  auto& part = platform::SceneObject::Create("part", &trigger.GetTransform()).AddComponent<platform::BoxCollider>();
  (void)part;
  EXPECT_EQ(Step(), Journal{"trigger:enter box"});
}

TEST_F(TriggerTest, ContactsEndWhenTheOtherIsDisabledDeactivatedOrDestroyed) {
  struct Case {
    const char* name;
    void (*end)(platform::BoxCollider&);
    bool destroys;
  } cases[] = {
      {"disabled", [](platform::BoxCollider& c) { c.SetEnabled(false); }, false},
      {"deactivated", [](platform::BoxCollider& c) { c.GetSceneObject().SetActive(false); }, false},
      {"destroyed", [](platform::BoxCollider& c) { platform::Destroy(c.GetSceneObject()); }, true},
      {"its collider destroyed", [](platform::BoxCollider& c) { platform::Destroy(c); }, true},
  };
  auto& rig = Rig({0, 0, 0});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& other = Box({0.5f, 0, 0});
    other.GetSceneObject().SetName("other");
    auto& otherLog = Log(other, "other");
    otherLog.SetEnabled(std::string(c.name) == "disabled");  // its own side hears only while enabled
    ASSERT_EQ(Step().front(), "rig:enter other");
    TriggerLog::journal.clear();
    c.end(other);
    const Journal expected = std::string(c.name) == "disabled" ? Journal{"rig:exit other", "other:exit rig"}
                                                               : Journal{"rig:exit other"};
    EXPECT_EQ(TriggerLog::journal, expected) << "at once, while the other can still be read";
    EXPECT_EQ(Step(2), Journal{});
    if (c.destroys) continue;  // freed at the end of the last frame
    other.GetSceneObject().SetActive(true);
    other.SetEnabled(true);
    EXPECT_EQ(Step().front(), "rig:enter other") << "and starts again when it comes back";
    platform::Destroy(other.GetSceneObject());
    Frames(1, kStep);
  }
  (void)rig;
}

TEST_F(TriggerTest, HooksMayEndContactsDuringTheStep) {
  auto& rig = Rig({0, 0, 0});
  rig.GetComponent<TriggerLog>()->disableOtherOnEnter = true;
  auto& a = Box({0.5f, 0, 0});
  a.GetSceneObject().SetName("a");
  auto& b = Sphere({-0.5f, 0, 0});
  b.GetSceneObject().SetName("b");
  // Each enter disables the other collider at once: its exit follows, and no
  // later notice of this step mentions it (a and b come in either order).
  const Journal journal = Step();
  ASSERT_EQ(journal.size(), 4u);
  for (size_t i = 0; i < 4; i += 2) {
    const std::string other = journal[i].substr(journal[i].size() - 1);
    EXPECT_EQ(journal[i], "rig:enter " + other);
    EXPECT_EQ(journal[i + 1], "rig:exit " + other);
  }
  EXPECT_NE(journal[0], journal[2]);
  EXPECT_EQ(Step(), Journal{});
}

// Contacts follow the trigger flag and placements changed after the scene
// started: a solid box turned trigger, and a trigger moved by its parent.
TEST_F(TriggerTest, ContactsFollowATriggerFlagAndAParentMovedLater) {
  auto& body = Box({0, 0, 0});
  body.GetSceneObject().SetName("body");
  body.GetSceneObject().AddComponent<platform::Rigidbody>().SetIsKinematic(true);
  auto& holder = platform::SceneObject::Create("holder").GetTransform();
  auto& box = platform::SceneObject::Create("box", &holder).AddComponent<platform::BoxCollider>();
  box.GetTransform().SetLocalPosition({0.5f, 0, 0});
  Log(box, "box");
  EXPECT_EQ(Step(), Journal{}) << "two solid colliders";
  box.SetIsTrigger(true);
  EXPECT_EQ(Step(), Journal{"box:enter body"});
  holder.SetPosition({3, 0, 0});
  EXPECT_EQ(Step(), Journal{"box:exit body"});
  holder.SetPosition({0, 0, 0});
  EXPECT_EQ(Step(), Journal{"box:enter body"});
  box.SetIsTrigger(false);
  EXPECT_EQ(Step(), Journal{"box:exit body"});
}

TEST_F(TriggerTest, TwoTriggersMeetOnceAndMeshesCount) {
  auto& rig = Rig({0, 0, 0});
  auto& zone = Sphere({0.9f, 0, 0}, 0.5f);
  zone.GetSceneObject().SetName("zone");
  zone.SetIsTrigger(true);
  auto& mesh = MeshAt(Cube(), {-0.9f, 0, 0});
  mesh.GetSceneObject().SetName("mesh");
  Journal journal = Step();
  std::sort(journal.begin(), journal.end());
  EXPECT_EQ(journal, (Journal{"rig:enter mesh", "rig:enter zone"}));
  (void)rig;
}

}  // namespace
