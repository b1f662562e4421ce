#include <gtest/gtest.h>

#include "engine/core/Recorder.h"
#include "support/TestWorld.h"

namespace {

using platform::SceneObject;
using testing_support::Recorder;
using Journal = std::vector<std::string>;

class Frame : public testing_support::TestWorld {
 protected:
  Frame() { Recorder::journal.clear(); }
  const Journal& J() { return Recorder::journal; }
};

TEST_F(Frame, HooksRunInFrameOrder) {
  SceneObject& object = SceneObject::Create("o");
  object.AddComponent<Recorder>("a");
  EXPECT_EQ(J(), (Journal{"a:create", "a:enable"}));
  Recorder::journal.clear();
  // 1/60 s: no physics step yet in the first frame, one in the second.
  Frames(2);
  EXPECT_EQ(J(), (Journal{"a:start", "a:frame", "a:after", "a:physics", "a:frame", "a:after"}));
}

TEST_F(Frame, PhysicsStepsRunBeforeTheFrameHooksAndFollowTheClock) {
  SceneObject::Create("o").AddComponent<Recorder>("a");
  Recorder::journal.clear();
  Frames(1, 0.05);  // two and a half steps: two now, the half carried
  EXPECT_EQ(J(), (Journal{"a:start", "a:physics", "a:physics", "a:frame", "a:after"}));
  EXPECT_FLOAT_EQ(platform::Time::FrameDuration(), 0.05f);
  EXPECT_FLOAT_EQ(platform::Time::SinceStart(), 0.05f);
}

TEST_F(Frame, EnableAndDisableFollowTheComponentAndItsObject) {
  SceneObject& parent = SceneObject::Create("parent");
  SceneObject& child = SceneObject::Create("child", &parent.GetTransform());
  Recorder& r = child.AddComponent<Recorder>("c");
  Recorder::journal.clear();

  parent.SetActive(false);
  r.SetEnabled(false);  // inactive already: no second disable
  parent.SetActive(true);  // still disabled: no enable
  r.SetEnabled(true);
  EXPECT_EQ(J(), (Journal{"c:disable", "c:enable"}));
  Recorder::journal.clear();

  // A component that never was active and enabled starts only once it is.
  r.SetEnabled(false);
  Frames(3);
  EXPECT_EQ(J(), (Journal{"c:disable"}));
  r.SetEnabled(true);
  Frames(1);
  EXPECT_EQ(J(), (Journal{"c:disable", "c:enable", "c:start", "c:physics", "c:frame", "c:after"}));
}

TEST_F(Frame, DestroySendsDisableThenDestroyAndNothingAfter) {
  SceneObject& object = SceneObject::Create("o");
  object.AddComponent<Recorder>("a");
  Frames(1);
  Recorder::journal.clear();
  platform::Destroy(object);
  Frames(2);
  EXPECT_EQ(J(), (Journal{"a:disable", "a:destroy"}));
}

TEST_F(Frame, AComponentOnAnInactiveObjectIsCreatedButNotEnabled) {
  SceneObject& object = SceneObject::Create("o");
  object.SetActive(false);
  object.AddComponent<Recorder>("a");
  Frames(1);
  EXPECT_EQ(J(), (Journal{"a:create"}));
  platform::Destroy(object);
  EXPECT_EQ(J(), (Journal{"a:create", "a:destroy"}));
}

TEST_F(Frame, AThrowingHookIsLoggedAndTheFrameGoesOn) {
  SceneObject& object = SceneObject::Create("thrower");
  object.AddComponent<Recorder>("bad", "frame");
  object.AddComponent<Recorder>("good");
  Recorder::journal.clear();
  Frames(1);
  EXPECT_EQ(J(), (Journal{"bad:start", "good:start", "good:frame", "bad:after", "good:after"}));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0], "Exception in Recorder (frame hook) on thrower: boom in frame");
}

TEST_F(Frame, ASceneLoadReplacesTheSceneAtTheStartOfTheNextFrame) {
  int built = -1;
  world.SetSceneBuilder([&](int index) {
    built = index;
    SceneObject::Create("level " + std::to_string(index)).AddComponent<Recorder>("new");
  });
  SceneObject::Create("old").AddComponent<Recorder>("old");
  Frames(1);
  Recorder::journal.clear();
  platform::Scenes::Load(1);
  EXPECT_EQ(built, -1);
  Frames(1);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(platform::Scenes::ActiveBuildIndex(), 1);
  EXPECT_EQ(J(), (Journal{"old:disable", "old:destroy", "new:create", "new:enable", "new:start", "new:physics",
                          "new:frame", "new:after"}));
}

}  // namespace
