/*
 * Checks a component that moves its object by the arrow keys: which key wins, along which axis it
 * moves, and in which part of the frame. Tests place a mover, hold a set of keys, advance one
 * frame and compare the distance from the start. Held keys live in the shared input and last until
 * the next Hold.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "behaviours/MoveByKey.h"
#include "support/TestWorld.h"

namespace {

using Duoscope::MoveByKey;
using platform::KeyCode;
using platform::SceneObject;
using platform::Vector3;
using UpdateType = MoveByKey::UpdateType;

class KeyMovement : public testing_support::TestWorld {
 protected:
  // The start position has three different non-zero values, so a mover that wrote an absolute
  // position would not pass as one that moved by a step.
  MoveByKey& Make(float speed, UpdateType type) {
    SceneObject& object = SceneObject::Create("mover");
    object.GetTransform().SetPosition({1, 2, 3});
    MoveByKey& mover = object.AddComponent<MoveByKey>();
    mover.speed = speed;
    mover.updateType = type;
    return mover;
  }
  void Hold(std::initializer_list<KeyCode> keys) {
    // All keys are released first, so those of an earlier case cannot leak into the next.
    for (int k = 0; k < static_cast<int>(KeyCode::Count); ++k) input.SetKey(static_cast<KeyCode>(k), false);
    for (KeyCode key : keys) input.SetKey(key, true);
  }
  static Vector3 Moved(const MoveByKey& mover) { return mover.GetTransform().Position() - Vector3{1, 2, 3}; }
};

// Arrows are tried in the order up, down, left, right and the first one held decides alone, so
// there are no diagonal moves. With right Alt held, up and down move along y, and left does
// nothing.
TEST_F(KeyMovement, TheFirstMatchingRowMovesOneAxisByTheStep) {
  struct Case {
    const char* name;
    std::initializer_list<KeyCode> keys;
    Vector3 movement;
  } cases[] = {
      {"up and left: up wins", {KeyCode::UpArrow, KeyCode::LeftArrow}, {0, 0, 1}},
      {"up and down: up wins", {KeyCode::UpArrow, KeyCode::DownArrow}, {0, 0, 1}},
      {"down", {KeyCode::DownArrow}, {0, 0, -1}},
      {"left and right: left wins", {KeyCode::LeftArrow, KeyCode::RightArrow}, {-1, 0, 0}},
      {"right", {KeyCode::RightArrow}, {1, 0, 0}},
      {"right Alt and up", {KeyCode::RightAlt, KeyCode::UpArrow}, {0, 1, 0}},
      {"right Alt and down", {KeyCode::RightAlt, KeyCode::DownArrow}, {0, -1, 0}},
      {"right Alt and left", {KeyCode::RightAlt, KeyCode::LeftArrow}, {0, 0, 0}},
      {"left Alt does not switch", {KeyCode::LeftAlt, KeyCode::UpArrow}, {0, 0, 1}},
      {"no arrow", {KeyCode::Space}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    MoveByKey& mover = Make(4, UpdateType::Update);
    Hold(c.keys);
    Frames(1, 0.25);  // a step of 4 x 0.25 = 1
    EXPECT_EQ(Moved(mover), c.movement) << c.name;
    // Each case removes its mover, so only one reacts to the keys at a time.
    platform::Destroy(mover.GetSceneObject());
  }
}

// At a speed of 1 the distance equals the time seen by the hook. FixedUpdate gets two steps of
// 0.02 from a 0.04 s frame and none from one of 0.01 s, which is shorter than a step.
TEST_F(KeyMovement, TheUpdateTypeChoosesTheHookAndItsTimeStep) {
  struct Case {
    const char* name;
    UpdateType type;
    double frame;
    float moved;
  } cases[] = {
      // Frames chosen so that no physics time is carried into a FixedUpdate case.
      {"Update, once per frame", UpdateType::Update, 0.04, 0.04f},
      {"FixedUpdate, per physics step", UpdateType::FixedUpdate, 0.04, 0.04f},  // two steps of 0.02
      {"FixedUpdate, no step in the frame", UpdateType::FixedUpdate, 0.01, 0},
      {"LateUpdate, once per frame", UpdateType::LateUpdate, 0.01, 0.01f},
      {"an unknown type never moves", static_cast<UpdateType>(7), 0.04, 0},
  };
  Hold({KeyCode::UpArrow});
  for (const Case& c : cases) {
    MoveByKey& mover = Make(1, c.type);
    Frames(1, c.frame);
    EXPECT_NEAR(Moved(mover).z, c.moved, 1e-6f) << c.name;
    platform::Destroy(mover.GetSceneObject());
  }
}

// Records the mover's z during the frame pass; made after the mover, so it
// runs after the mover's own frame hook.
class Watcher final : public platform::Component {
  DUOSCOPE_COMPONENT(Watcher, platform::Component)
 public:
  // Not owned. The mover is destroyed before the watcher, which is fine because no frame runs in
  // between.
  platform::Transform* watched = nullptr;
  std::vector<float> seen;

 protected:
  void OnFrame() override { seen.push_back(watched->Position().z); }
};
DUOSCOPE_DEFINE_COMPONENT(Watcher)
void Watcher::Reflect(platform::TypeBuilder<Watcher>&) {}

// The mover starts at z = 3 and the frame moves it by about 0.167. With Update the watcher already
// sees 3.167; with LateUpdate it still sees 3, although the mover has moved by the end of the
// frame.
TEST_F(KeyMovement, LateUpdateMovesAfterEveryFrameHook) {
  Hold({KeyCode::UpArrow});
  for (UpdateType type : {UpdateType::Update, UpdateType::LateUpdate}) {
    MoveByKey& mover = Make(1, type);
    Watcher& watcher = SceneObject::Create("watcher").AddComponent<Watcher>();
    watcher.watched = &mover.GetTransform();
    Frames(1, 0.5 / 3);
    // Checked first because the next expectation reads element 0.
    ASSERT_EQ(watcher.seen.size(), 1u);
    const float expectedSeen = type == UpdateType::Update ? 3 + 0.5f / 3 : 3;
    EXPECT_NEAR(watcher.seen[0], expectedSeen, 1e-6f) << platform::EnumName(type);
    EXPECT_NEAR(Moved(mover).z, 0.5f / 3, 1e-6f);
    platform::Destroy(mover.GetSceneObject());
    platform::Destroy(watcher.GetSceneObject());
  }
}

}  // namespace
