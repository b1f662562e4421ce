// Pointer-on-collider notifications: press on the nearest collider under the
// pointer through the main camera, drag each frame while held, release.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/physics.h"
#include "platform/render.h"
#include "support/TestWorld.h"

namespace {

using platform::SceneObject;
using platform::Vector3;
using Journal = std::vector<std::string>;

// Writes "object:press" and so on into a shared journal, or throws instead.
// With `timeline` it also notes its physics-step and frame hooks.
class PointerLog final : public platform::Component {
  // This also declares Reflect, which is defined after the class although the class body does not
  // mention it.
  DUOSCOPE_COMPONENT(PointerLog, platform::Component)
 public:
  // Static, so every PointerLog writes to the same list in call order. It outlasts a test, which
  // is why the fixture's constructor clears it.
  static inline Journal journal;
  bool throws = false;
  bool timeline = false;

 protected:
  void OnPhysicsStep() override {
    if (timeline) Note("physics");
  }
  void OnFrame() override {
    if (timeline) Note("frame");
  }
  void OnPointerPress() override { Pointer("press"); }
  void OnPointerDrag() override { Pointer("drag"); }
  void OnPointerRelease() override { Pointer("release"); }

 private:
  void Pointer(const char* what) {
    // Throwing comes before the note, so a component that throws leaves no entry in the journal.
    if (throws) throw std::runtime_error("boom");
    Note(what);
  }
  // The entry carries the object's name and not the component's, so two components on one object
  // write identical lines.
  void Note(const char* what) { journal.push_back(GetSceneObject().Name() + ":" + what); }
};
DUOSCOPE_DEFINE_COMPONENT(PointerLog)
void PointerLog::Reflect(platform::TypeBuilder<PointerLog>&) {}

// The main camera at (0, 0, -10) looking along +z; one physics step per frame.
class PointerEvents : public testing_support::TestWorld {
 protected:
  static constexpr double kStep = 0.02;

  // The members eye and camera are already built when this body runs. The tag is what makes this
  // camera the main one.
  PointerEvents() {
    PointerLog::journal.clear();
    eye.SetTag("MainCamera");
    eye.GetTransform().SetPosition({0, 0, -10});
  }

  // The collider gives the pointer something to hit, and the PointerLog on the same object
  // receives the hooks. The object is returned so that a test can add further components or
  // destroy it.
  SceneObject& Box(const char* name, Vector3 position, int32_t layer = 0) {
    SceneObject& object = SceneObject::Create(name);
    object.GetTransform().SetPosition(position);
    object.SetLayer(layer);
    object.AddComponent<platform::BoxCollider>();
    object.AddComponent<PointerLog>();
    return object;
  }
  // Only x and y of the projected point are passed on as the pointer position; z is set to 0.
  Vector3 ScreenOf(Vector3 world) const {
    Vector3 screen = camera.WorldToScreenPoint(world);
    screen.z = 0;
    return screen;
  }
  // Clearing first means the result holds this frame's entries alone. It is returned by value, so
  // the next clear does not touch it.
  Journal Frame() {
    PointerLog::journal.clear();
    Frames(1, kStep);
    return PointerLog::journal;
  }

  // Must stay declared before camera, whose initialiser adds a component to it; members are
  // initialised in declaration order.
  SceneObject& eye = SceneObject::Create("eye");
  platform::Camera& camera = eye.AddComponent<platform::Camera>();
};

TEST_F(PointerEvents, PressDragAndReleaseGoToTheObjectPressedEvenWhenThePointerLeavesIt) {
  Box("crate", {0, 0, 0});
  input.Press(ScreenOf({0, 0, 0}));
  EXPECT_EQ(Frame(), Journal{"crate:press"});
  EXPECT_EQ(Frame(), Journal{"crate:drag"});
  // The pointer is now off the crate, but drag and release still go to the object that took the
  // press.
  input.MoveTo(ScreenOf({5, 5, 0}));
  EXPECT_EQ(Frame(), Journal{"crate:drag"});
  input.Release();
  EXPECT_EQ(Frame(), Journal{"crate:release"});
  EXPECT_EQ(Frame(), Journal{});
}

TEST_F(PointerEvents, TheNearestColliderOnTheDefaultQueryLayersIsPressed) {
  Box("front", {0, 0, 0});
  Box("back", {0, 0, 5});
  // From the camera at z = -10 the boxes are 10, 15 and 7 units away. This one is the nearest and
  // would win if its layer were not left out of the query.
  Box("ignored", {0, 0, -3}, platform::Layers::kIgnoreRaycast);
  input.Press(ScreenOf({0, 0, 0}));
  EXPECT_EQ(Frame(), Journal{"front:press"});
}

TEST_F(PointerEvents, APressOnNothingSendsNothingAsThePointerMovesOverAnObject) {
  Box("crate", {0, 0, 0});
  input.Press(ScreenOf({5, 5, 0}));
  EXPECT_EQ(Frame(), Journal{});
  input.MoveTo(ScreenOf({0, 0, 0}));
  EXPECT_EQ(Frame(), Journal{});
  input.Release();
  EXPECT_EQ(Frame(), Journal{});
}

TEST_F(PointerEvents, NothingIsPressedWithoutAMainCamera) {
  Box("crate", {0, 0, 0});
  // The camera still exists and still sees the crate; it has only lost the tag.
  eye.SetTag("Untagged");
  input.Press(ScreenOf({0, 0, 0}));
  EXPECT_EQ(Frame(), Journal{});
}

TEST_F(PointerEvents, ADestroyedObjectIsDroppedWithoutARelease) {
  SceneObject& crate = Box("crate", {0, 0, 0});
  input.Press(ScreenOf({0, 0, 0}));
  // Run for its effect: the crate becomes the pressed object, and the returned journal is dropped.
  Frame();
  platform::Destroy(crate);
  EXPECT_EQ(Frame(), Journal{});
  input.Release();
  EXPECT_EQ(Frame(), Journal{});

  // A new object in the same place must take a fresh press, which shows that nothing of the
  // destroyed one is still held. The log must be empty as well.
  Box("next", {0, 0, 0});
  input.Press(ScreenOf({0, 0, 0}));
  EXPECT_EQ(Frame(), Journal{"next:press"});
  EXPECT_EQ(log.Lines(), Journal{});
}

TEST_F(PointerEvents, OnlyActiveAndEnabledComponentsAreCalledAndAThrowIsLoggedWithoutStoppingTheOthers) {
  SceneObject& crate = Box("crate", {0, 0, 0});
  crate.GetComponent<PointerLog>()->throws = true;
  // The crate now has three PointerLogs in this order: the one from Box, which throws, this
  // disabled one, and a working one. Only the last may write, so a single entry is expected.
  crate.AddComponent<PointerLog>().SetEnabled(false);
  crate.AddComponent<PointerLog>();
  input.Press(ScreenOf({0, 0, 0}));
  EXPECT_EQ(Frame(), Journal{"crate:press"}) << "the third component, after the one that threw";
  // The whole line is compared, so component type, hook, object name and exception text are all
  // part of the expected format.
  EXPECT_EQ(log.Lines(), Journal{"Exception in PointerLog (pointer press hook) on crate: boom"});
}

TEST_F(PointerEvents, NotificationsComeAfterThePhysicsStepsAndBeforeTheFrameHooks) {
  SceneObject& crate = Box("crate", {0, 0, 0});
  crate.GetComponent<PointerLog>()->timeline = true;
  Frame();
  input.Press(ScreenOf({0, 0, 0}));
  EXPECT_EQ(Frame(), (Journal{"crate:physics", "crate:press", "crate:frame"}));
}

TEST_F(PointerEvents, APressMadeAndLiftedInOneFrameGivesAPressAndARelease) {
  Box("crate", {0, 0, 0});
  // Press and release are put into a single input state by hand, because both flags have to be set
  // in the same frame.
  platform::InputState tap;
  tap.pointerPosition = ScreenOf({0, 0, 0});
  tap.pointerWentDown = tap.pointerWentUp = true;
  input.SetExactFrame(tap);
  EXPECT_EQ(Frame(), (Journal{"crate:press", "crate:release"}));
  // The frame after the tap is silent: no drag follows and neither hook is sent twice.
  EXPECT_EQ(Frame(), Journal{});
}

}  // namespace
