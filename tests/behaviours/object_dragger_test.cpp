/*
 * Drives an ObjectDragger with simulated pointer input and checks where the dragged crate ends up.
 * The fixture's constructor sets up the main camera, and Make then builds a crate, configures its
 * dragger and runs one frame, so a test calls Make before it presses. Press, MoveTo and Release
 * each change the input and then run one frame, so the expectations after them see that input
 * handled. ScreenOf turns world points into pixels, which lets the tests state pointer targets and
 * results in the same world coordinates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "behaviours/ObjectDragger.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/screen.h"
#include "support/TestWorld.h"

namespace {

using Duoscope::ObjectDragger;
using platform::SceneObject;
using platform::Vector3;
using FixedAxis = ObjectDragger::FixedAxis;

void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// The main camera at (0, 0, -10) looking along +z at a unit crate with a box
// collider at (1, 2, 0). One physics step per frame.
class Dragging : public testing_support::TestWorld {
 protected:
  // One frame of this length also runs one physics step, so a velocity set in one frame shows as
  // movement in the next.
  static constexpr double kStep = 0.02;
  static constexpr Vector3 kStart{1, 2, 0};

  // The tag is set before any dragger exists, because a dragger looks for its camera in its first
  // frame.
  Dragging() {
    SceneObject& eye = SceneObject::Create("eye");
    eye.SetTag("MainCamera");
    camera = &eye.AddComponent<platform::Camera>();
    eye.GetTransform().SetPosition({0, 0, -10});
  }

  // Falling has gravity, Floating has a body without it, so a Floating crate moves only when
  // something drives it.
  enum class Body { None, Falling, Floating };

  // The dragger is configured before it is attached, so its first frame already runs with the
  // test's settings. The body is added earlier still, so the dragger finds it on the crate. A
  // second call overwrites the pointers but leaves the earlier crate in the world; the caller
  // destroys that one first.
  ObjectDragger& Make(const std::function<void(ObjectDragger&)>& configure = {}, Body body = Body::None) {
    crate = &SceneObject::Create("crate");
    crate->GetTransform().SetPosition(kStart);
    crate->AddComponent<platform::BoxCollider>();
    rigidbody = nullptr;
    if (body != Body::None) {
      rigidbody = &crate->AddComponent<platform::Rigidbody>();
      rigidbody->SetUseGravity(body == Body::Falling);
    }
    auto dragger = std::make_unique<ObjectDragger>();
    if (configure) configure(*dragger);
    auto& added = static_cast<ObjectDragger&>(crate->AddComponent(std::move(dragger)));
    Frames(1, kStep);  // its first frame finds the camera
    return added;
  }

  /// The pixel over a world point.
  Vector3 ScreenOf(Vector3 world) const {
    Vector3 screen = camera->WorldToScreenPoint(world);
    // Pointer positions carry no depth, so the distance from the camera is dropped.
    screen.z = 0;
    return screen;
  }
  Vector3 Position() const { return crate->GetTransform().Position(); }
  void Press(Vector3 screen) {
    input.Press(screen);
    Frames(1, kStep);
  }
  void MoveTo(Vector3 screen) {
    input.MoveTo(screen);
    Frames(1, kStep);
  }
  void Release() {
    input.Release();
    Frames(1, kStep);
  }

  platform::Camera* camera = nullptr;
  SceneObject* crate = nullptr;
  platform::Rigidbody* rigidbody = nullptr;
};

TEST_F(Dragging, TheObjectFollowsThePointerWithItsGrabOffsetOnThePlaneZ0) {
  Make();
  Press(ScreenOf({4, 4, 0}));  // beside the crate: not a press on it
  MoveTo(ScreenOf({3, -1, 0}));
  ExpectNear(Position(), kStart, "a press beside the collider drags nothing");
  Release();

  // Grabbing at (1.2, 2.1) leaves the pivot at an offset of (-0.2, -0.1) from the pointer, so a
  // pointer over (3, -1) puts the crate at (2.8, -1.1).
  Press(ScreenOf({1.2f, 2.1f, 0}));
  ExpectNear(Position(), kStart, "the press keeps the grab offset");
  MoveTo(ScreenOf({3, -1, 0}));
  ExpectNear(Position(), {2.8f, -1.1f, 0}, "the drag");
  Release();
  MoveTo(ScreenOf({0, 0, 0}));
  ExpectNear(Position(), {2.8f, -1.1f, 0}, "after the release");
}

TEST_F(Dragging, APressOnThePivotMakesThePivotFollowAndTheDepthFollowsTheObject) {
  // Starting off the pinned plane, the press pins it to z = 0, nearer the camera.
  ObjectDragger& dragger = Make();
  dragger.GetTransform().SetPosition({1, 2, 3});
  Press(ScreenOf({1, 2, 3}));
  ExpectNear(Position(), {1, 2, 0}, "pinned at the press");
  MoveTo(ScreenOf({-2, 0.5f, 0}));
  ExpectNear(Position(), {-2, 0.5f, 0}, "the pivot under the pointer, at the new depth");
}

TEST_F(Dragging, TheFixedAxisPinsOneWorldCoordinate) {
  // The press lands on the pivot, so there is no grab offset and an unpinned drag would end at (3,
  // -1, 0). Each row replaces one coordinate of that: X at 5 gives (5, -1, 0).
  struct Case {
    FixedAxis axis;
    float position;
    Vector3 expected;
  } cases[] = {
      {FixedAxis::X, 5, {5, -1, 0}},
      {FixedAxis::Y, 2, {3, 2, 0}},
      {static_cast<FixedAxis>(9), 4, {3, -1, 0}},  // pins nothing
  };
  for (const Case& c : cases) {
    Make([&](ObjectDragger& d) {
      d.fixedAxis = c.axis;
      d.fixedAxisPosition = c.position;
    });
    Press(ScreenOf(kStart));
    MoveTo(ScreenOf({3, -1, 0}));
    ExpectNear(Position(), c.expected, std::to_string(static_cast<int>(c.axis)));
    Release();
    // The next row's crate starts at the same place, so the old one has to go or it could take the
    // press.
    platform::Destroy(*crate);
  }
}

TEST_F(Dragging, ScreenTouchModeDragsFromAnywhereUntilThePointerLeavesTheScreensWidth) {
  Make([](ObjectDragger& d) { d.screenTouchOperation = true; }, Body::Floating);
  EXPECT_FALSE(rigidbody->IsKinematic()) << "position mode at rest: simulated";
  Press({100, 100, 0});
  EXPECT_TRUE(rigidbody->IsKinematic()) << "a press far from the crate";

  const float width = static_cast<float>(platform::Screen::Width());
  // The rows run in order on one drag, each starting from the state the row before left. Both
  // edges, 0 and the width itself, still count as inside; one pixel beyond either ends the drag.
  struct Step {
    float x;
    bool dragging;
    bool moves;
  } steps[] = {
      {0, true, true},
      {width, true, true},
      {-1, false, false},  // ends as a release
      {500, true, false},  // a drag without a press starts one, with a new grab offset
      {700, true, true},
      {width + 1, false, false},
  };
  for (const Step& s : steps) {
    const Vector3 before = Position();
    MoveTo({s.x, 800, 0});
    EXPECT_EQ(rigidbody->IsKinematic(), s.dragging) << "x = " << s.x;
    // The row at 500 restarts the drag without moving the crate, since the new grab offset is
    // taken from where the crate already is.
    EXPECT_EQ(Position() != before, s.moves) << "x = " << s.x;
  }
}

TEST_F(Dragging, VelocityModeDrivesTheBodyToThePointerInOneStepAndStopsItOnRelease) {
  Make([](ObjectDragger& d) { d.controlRigidbodyVelocity = true; }, Body::Floating);
  EXPECT_TRUE(rigidbody->IsKinematic()) << "velocity mode at rest";
  Press(ScreenOf(kStart));
  EXPECT_FALSE(rigidbody->IsKinematic()) << "simulated while dragged";

  MoveTo(ScreenOf({3, -1, 0}));
  // The gap from (1, 2, 0) to (3, -1, 0) is (2, -3, 0), which over 0.02 s makes (100, -150, 0).
  // The dragger sets it after this frame's physics step, so the crate arrives a frame later.
  ExpectNear(rigidbody->Velocity(), Vector3{2, -3, 0} / 0.02f, "(target - position) / step", 0.05f);
  ExpectNear(Position(), kStart, "not moved yet");
  Frames(1, kStep);
  ExpectNear(Position(), {3, -1, 0}, "arrived after one physics step");

  const Vector3 velocity = rigidbody->Velocity();
  // The input is set directly because the fixture's MoveTo would run a normal frame. Dividing by a
  // step of 0 would give no finite velocity, so the old one has to stay.
  input.MoveTo(ScreenOf({0, 0, 0}));
  Frames(1, 0.0);
  EXPECT_EQ(rigidbody->Velocity(), velocity) << "a time step of 0 sets no velocity";

  Release();
  EXPECT_EQ(rigidbody->Velocity(), Vector3::Zero());
  EXPECT_TRUE(rigidbody->IsKinematic());
}

TEST_F(Dragging, PositionModeMovesTheBodyAndIsKinematicOnlyWhileDragged) {
  Make({}, Body::Falling);
  EXPECT_FALSE(rigidbody->IsKinematic());
  EXPECT_LT(Position().y, kStart.y) << "simulated at rest: it falls";
  // The fall is stopped here so that the crate is still under the pixel computed for the press.
  rigidbody->SetUseGravity(false);
  rigidbody->SetVelocity(Vector3::Zero());

  Press(ScreenOf(Position()));
  EXPECT_TRUE(rigidbody->IsKinematic());
  MoveTo(ScreenOf({3, -1, 0}));
  ExpectNear(rigidbody->Position(), {3, -1, 0}, "the body's position");
  Release();
  EXPECT_FALSE(rigidbody->IsKinematic());
}

TEST_F(Dragging, VelocityModeWithoutABodyMovesTheTransform) {
  Make([](ObjectDragger& d) { d.controlRigidbodyVelocity = true; });
  Press(ScreenOf(kStart));
  MoveTo(ScreenOf({3, -1, 0}));
  ExpectNear(Position(), {3, -1, 0}, "moved through the transform");
  Release();
  EXPECT_EQ(log.Lines(), std::vector<std::string>{});
}

TEST_F(Dragging, WithoutAnyCameraPressesMoveNothing) {
  // Where the camera would have seen the start, taken before it goes.
  const Vector3 press = ScreenOf(kStart);
  platform::Destroy(camera->GetSceneObject());
  // With screen touch a press needs no hit on the crate, so the missing camera is the only thing
  // that can prevent the drag. The floating body would turn kinematic if one began.
  Make([](ObjectDragger& d) { d.screenTouchOperation = true; }, Body::Floating);
  Press(press);
  MoveTo({10, 10, 0});
  EXPECT_FALSE(rigidbody->IsKinematic());
  ExpectNear(Position(), kStart, "nothing moves");
  Release();
  EXPECT_EQ(log.Lines(), std::vector<std::string>{});
}

}  // namespace
