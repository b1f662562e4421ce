/*
 * Tests CameraHolder on the loaded rig: placing it on its pathway, zooming against obstacles,
 * orbiting, panning, moving forward and aligning the composers' aim. Most tests call Initialize
 * with a few settings changed, place the rig or a camera by hand, make one call or run frames, and
 * then compare positions and offsets. Zoom z on the default pathway means 2 + 10 * z units before
 * the target, which is where most of the expected positions come from. Contacts and aim alignment
 * take effect only when frames run, while SetCameraZoom, MoveBy and Rotate show their result at
 * once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "camera/RigScene.h"

namespace {

using Duoscope::AutoFocusOffset;
using Duoscope::CameraHolder;
using Mode = CameraHolder::AlignAimTargetMode;
using platform::SceneObject;
using platform::Vector3;
using testing_support::RigScene;
using testing_support::RigSettings;
using Tracking = platform::PostProcessingExtension::FocusTrackingMode;

// A tolerance of 0 demands exact equality, which the tests use to show that the rig was not moved
// at all.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The test framework builds test names from these, so each row's name must be unique within its
// suite and made of letters and digits.
template <class Row>
std::string RowName(const ::testing::TestParamInfo<Row>& info) {
  return info.param.name;
}

// Rows print by name in failure messages.
template <class Row>
  requires requires(const Row& row) { row.name; }
// The constraint limits this overload to types with a name member. It sits in the rows' own
// namespace, where the test framework's printer finds it by argument-dependent lookup.
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

// Asks the rig for a zoom in every frame pass, as the play screen's gestures do.
class ZoomRequester final : public platform::Component {
  DUOSCOPE_COMPONENT(ZoomRequester, platform::Component)
 public:
  platform::Ref<CameraHolder> rig;
  // A negative value asks for nothing, so a requester that was just added leaves the rig alone.
  float request = -1;

 protected:
  void OnFrame() override {
    // The request is repeated in every frame, so a refused zoom is tried again as soon as the rig
    // is free.
    if (rig && request >= 0) rig->SetCameraZoom(request);
  }
};
DUOSCOPE_DEFINE_COMPONENT(ZoomRequester)
void ZoomRequester::Reflect(platform::TypeBuilder<ZoomRequester>&) {}

// The rig starts at (0, 3, -10) pitched 30 degrees down, so camera 1 looks
// along (0, -0.5, 0.866) when Initialize reads it.
struct InitRow {
  const char* name;
  Mode mode;
  bool fixedCameraDirection;
  float defaultCameraZoom;
  // Expected both as the rig's current position and as its default position.
  Vector3 position;
  // The zoom the rig reports, which differs from the requested one when that is out of range: -1
  // reads as 0.
  float zoom;
  float horizontalDamping;
  float verticalDamping;
};

class RigInitialization : public RigScene, public ::testing::WithParamInterface<InitRow> {};

// Zoom 0.5 puts the rig 2 + 5 = 7 units before the target. Seven units back along camera 1's (0,
// -0.5, 0.866) is (0, 3.5, -6.0622). With a fixed direction the line from the start is used
// instead: (0, 3, -10) is 10.44 long, and scaled to 7 it becomes (0, 2.01144, -6.70478).
TEST_P(RigInitialization, PlacesTheRigOnItsPathwayAndSetsTheDampings) {
  const InitRow& row = GetParam();
  rigObject.GetTransform().SetPosition({0, 3, -10});
  // The camera is a child of the rig, so pitching the rig tilts the direction that Initialize
  // reads.
  rigObject.GetTransform().SetEulerAngles({30, 0, 0});
  Initialize({.defaultCameraZoom = row.defaultCameraZoom, .keepAimOffsetMode = row.mode,
              .fixedCameraDirection = row.fixedCameraDirection});
  ExpectNear(rigObject.GetTransform().Position(), row.position);
  ExpectNear(rig.DefaultPosition(), row.position);
  EXPECT_FLOAT_EQ(rig.CameraZoom(), row.zoom);
  // The horizontal mode sets dampings of 12 and 0, the vertical mode 0 and 12; the other modes
  // leave the level's own values.
  for (const auto* view : {&view1, &view2}) {
    EXPECT_EQ(view->composer.HorizontalDamping(), row.horizontalDamping);
    EXPECT_EQ(view->composer.VerticalDamping(), row.verticalDamping);
  }
}

constexpr float kH = RigScene::kSceneHorizontalDamping;
constexpr float kV = RigScene::kSceneVerticalDamping;

INSTANTIATE_TEST_SUITE_P(
    Modes, RigInitialization,
    ::testing::Values(
        // Along camera 1's forward axis, 2 + 5 units before the target.
        InitRow{"NoneFollowsCamera1", Mode::None, false, 0.5f, {0, 3.5f, -6.0622f}, 0.5f, kH, kV},
        // Along the line from the rig's start to the target.
        InitRow{"NoneFixedFollowsTheStartLine", Mode::None, true, 0.5f, {0, 2.01144f, -6.70478f}, 0.5f, kH, kV},
        // From the origin; inside the model's width the x of the view stays.
        InitRow{"XFromTheOrigin", Mode::CameraPositionX, false, 0.5f, {0, 3.5f, -6.0622f}, 0.5f, 12, 0},
        // Inside the model's height the rig zooms level.
        InitRow{"YFromTheOrigin", Mode::CameraPositionY, false, 0.5f, {0, 0, -7}, 0.5f, 0, 12},
        // The forward axis loses its z: the pathway runs straight up.
        InitRow{"ZFromTheOrigin", Mode::CameraPositionZ, false, 0.5f, {0, 7, 0}, 0.5f, kH, kV},
        // The zoom already reads 0: the rig is not placed.
        InitRow{"NoneAtZeroStays", Mode::None, false, 0, {0, 3, -10}, 0, kH, kV},
        InitRow{"YBelowZeroStaysAtTheOrigin", Mode::CameraPositionY, false, -1, {0, 0, 0}, 0, 0, 12}),
    RowName<InitRow>);

TEST_F(RigScene, WithoutZoomTheRigLooksAtTheTargetThroughAnObjectAhead) {
  rigObject.GetTransform().SetPosition({0, 3, -10});
  Initialize({.defaultCameraZoom = 0.5f, .useZoom = false});

  // From (0, 3, -10) to the model at the origin.
  const Vector3 towardTarget = Vector3{0, -3, 10}.Normalized();
  ExpectNear(rigObject.GetTransform().Forward(), towardTarget);
  // The level gives the rig four children, two cameras and two virtual cameras, so the look-at
  // object is the fifth, at index 4.
  ASSERT_EQ(rigObject.GetTransform().ChildCount(), 5);
  platform::Transform& lookAt = rigObject.GetTransform().GetChild(4);
  EXPECT_EQ(lookAt.Name(), "LookAtTarget");
  ExpectNear(lookAt.LocalPosition(), {0, 0, 10}, 0);
  EXPECT_EQ(view1.virtualCamera.LookAt().Get(), &lookAt);
  EXPECT_EQ(view2.virtualCamera.LookAt().Get(), &lookAt);

  // With zoom switched off, a request changes neither the reported zoom nor the position.
  rig.SetCameraZoom(0.5f);
  EXPECT_EQ(rig.CameraZoom(), 0);
  ExpectNear(rigObject.GetTransform().Position(), {0, 3, -10}, 0);

  // Without a pivot the rig turns in place. The look-at object is its child and turns with it, so
  // it stays straight ahead.
  rig.Rotate(nullptr, {0, 40, 0});
  Frames();  // the cameras aim straight ahead, wherever the rig turns
  const Vector3 ahead = rigObject.GetTransform().Forward();
  ExpectNear(view1.camera.GetTransform().Forward(), ahead);
  ExpectNear(view2.camera.GetTransform().Forward(), ahead);
}

struct AimRow {
  const char* name;
  bool disableAim;
  bool autoFocusNearest;
};

class RigAimOptions : public RigScene, public ::testing::WithParamInterface<AimRow> {};

TEST_P(RigAimOptions, DisablingAimRemovesThePipelinesAndBothOptionsFocusOnTheNearest) {
  const AimRow& row = GetParam();
  Initialize({.disableAim = row.disableAim, .autoFocusNearest = row.autoFocusNearest});
  // Removing the aim implies nearest focus, even when that option was not asked for.
  const bool nearest = row.disableAim || row.autoFocusNearest;
  for (const auto* view : {&view1, &view2}) {
    // The composer goes together with the pipeline object that held it, not just the composer
    // alone.
    EXPECT_EQ(view->virtualCamera.GetComposer() == nullptr, row.disableAim);
    EXPECT_EQ(view->virtualCamera.PipelineObject() == nullptr, row.disableAim);
    EXPECT_EQ(view->focus.Mode(),
              nearest ? AutoFocusOffset::FocusMode::Nearest : AutoFocusOffset::FocusMode::LookAtTarget);
    EXPECT_EQ(view->extension.FocusTracking(), nearest ? Tracking::Camera : Tracking::LookAtTarget);
  }
  rig.ResetTargetOffset();  // no composer to reset without aim: harmless
  // The rig stands at (0, 0, -10), so a yaw of 20 degrees turns it away from the model. A working
  // composer turns the camera back toward the model, while without one the camera keeps the rig's
  // heading.
  rigObject.GetTransform().SetEulerAngles({0, 20, 0});
  Frames();
  // Without aim the camera takes its virtual camera's plain placement, the rig's heading.
  const Vector3 rigForward = rigObject.GetTransform().Forward();
  const Vector3 cameraForward = view1.camera.GetTransform().Forward();
  EXPECT_EQ(Vector3::Angle(cameraForward, rigForward) < 0.01f, row.disableAim);
}

INSTANTIATE_TEST_SUITE_P(Options, RigAimOptions,
                         ::testing::Values(AimRow{"Neither", false, false}, AimRow{"AutoFocusNearest", false, true},
                                           AimRow{"DisableAim", true, false}, AimRow{"Both", true, true}),
                         RowName<AimRow>);

TEST_F(RigScene, CamerasAreFoundByLayerAmongActiveObjectsAndTheLastMatchWins) {
  // The extra camera sits one level deeper and comes after the rig's own children, so finding it
  // shows that the search covers grandchildren and does not stop at the first match.
  SceneObject& holder = SceneObject::Create("Holder", &rigObject.GetTransform());
  SceneObject& later = SceneObject::Create("LaterCam1", &holder.GetTransform());
  later.SetLayer(platform::Layers::NameToLayer("Cam1"));
  auto& laterCamera = later.AddComponent<platform::Camera>();
  SceneObject& inactive = SceneObject::Create("InactiveCam2", &rigObject.GetTransform());
  inactive.SetLayer(platform::Layers::NameToLayer("Cam2"));
  inactive.AddComponent<platform::Camera>();
  // Inactive objects are passed over; otherwise this later camera on Cam2 would replace the rig's
  // own.
  inactive.SetActive(false);
  // This camera is on neither view's layer, and the next one is on Cam2 but outside the rig, so
  // neither may be picked.
  SceneObject::Create("DefaultCamera", &rigObject.GetTransform()).AddComponent<platform::Camera>();
  SceneObject::Create("Elsewhere").AddComponent<platform::Camera>().GetSceneObject().SetLayer(
      platform::Layers::NameToLayer("Cam2"));

  Initialize();
  EXPECT_EQ(rig.Camera1().Get(), &laterCamera);
  EXPECT_EQ(rig.Camera2().Get(), &view2.camera);
}

struct MissingCameraRow {
  const char* name;
  bool removeCamera1;
  bool removeCamera2;
  Vector3 position;
};

class RigMissingCameras : public RigScene, public ::testing::WithParamInterface<MissingCameraRow> {};

TEST_P(RigMissingCameras, TheZoomFollowsCamera2WithoutCamera1AndSitsAtTheOriginWithNeither) {
  const MissingCameraRow& row = GetParam();
  // The two cameras look in different directions, so the final position tells which one set the
  // pathway: 7 units back along +z is (0, 0, -7), along +x it is (-7, 0, 0).
  view2.camera.GetTransform().SetLocalEulerAngles({0, 90, 0});  // camera 2 looks along +x
  if (row.removeCamera1) platform::Destroy(view1.camera.GetSceneObject());
  if (row.removeCamera2) platform::Destroy(view2.camera.GetSceneObject());
  // With no camera there is no direction to go back along, and the rig ends at the target itself.
  Initialize({.defaultCameraZoom = 0.5f});
  EXPECT_EQ(rig.Camera1() == nullptr, row.removeCamera1);
  EXPECT_EQ(rig.Camera2() == nullptr, row.removeCamera2);
  ExpectNear(rigObject.GetTransform().Position(), row.position);
}

INSTANTIATE_TEST_SUITE_P(Cameras, RigMissingCameras,
                         ::testing::Values(MissingCameraRow{"Both", false, false, {0, 0, -7}},
                                           MissingCameraRow{"NoCamera1", true, false, {-7, 0, 0}},
                                           MissingCameraRow{"Neither", true, true, {0, 0, 0}}),
                         RowName<MissingCameraRow>);

TEST_F(RigScene, AllowPenetratingRemovesTheRigsTriggersAndBodyAndZoomsThroughTheModel) {
  // A collider that is not a trigger, to show that only triggers are taken off the rig's object.
  auto& solid = rigObject.AddComponent<platform::SphereCollider>();
  SceneObject& child = SceneObject::Create("ChildTrigger", &rigObject.GetTransform());
  auto& childTrigger = child.AddComponent<platform::SphereCollider>();
  // A trigger on a child is left in place, since the removal covers just the rig's own object.
  childTrigger.SetIsTrigger(true);
  Initialize({.minDistanceToTarget = 0, .allowPenetrating = true});

  std::vector<platform::Collider*> colliders;
  rigObject.GetComponents(colliders);
  EXPECT_EQ(colliders, std::vector<platform::Collider*>{&solid});
  EXPECT_EQ(rigObject.GetComponent<platform::Rigidbody>(), nullptr);
  EXPECT_FALSE(childTrigger.IsDestroyed());

  // The near end is at distance 0, so zoom 0 puts the rig in the middle of the model, which a
  // sweep would have prevented.
  rig.SetCameraZoom(0);
  ExpectNear(rigObject.GetTransform().Position(), {0, 0, 0});  // the model's centre
  // Several physics steps inside the model would start backing the rig out if its trigger were
  // still there.
  Frames(5, 0.02);
  EXPECT_EQ(rig.CameraZoom(), 0);  // no trigger: no forced zoom-out
}

TEST_F(RigScene, WithoutPenetratingTheModelStopsTheZoomWhereTheSweptBoxMeetsIt) {
  // Default zoom 0.8 of a 12-unit pathway that starts at the target gives 9.6.
  Initialize({.minDistanceToTarget = 0});  // rig at -9.6 on a 12-unit pathway
  rig.SetCameraZoom(0);
  // The box's front (0.35 ahead) meets the model's face at z = -1.
  ExpectNear(rigObject.GetTransform().Position(), {0, 0, -1.35f});
  // The rig is 1.35 from the target, and the pathway starts at 0, so the zoom is 1.35 / 12 =
  // 0.1125.
  EXPECT_NEAR(rig.CameraZoom(), 1.35f / 12, 1e-4f);
  // The trigger reaches less far forward than the swept box, so the rig rests without contact and
  // the following frames do not push it back.
  Frames(5, 0.02);
  EXPECT_NEAR(rig.CameraZoom(), 1.35f / 12, 1e-4f);  // stopped short of touching it
}

// >>zoom

TEST_F(RigScene, TheZoomIsClampedToItsRangeAndANanRequestIsIgnored) {
  Initialize();
  rig.SetCameraZoom(1.7f);
  // Zoom 1 is the far end, 2 + 10 = 12 units before the target; zoom 0 is the near end at 2.
  EXPECT_EQ(rig.CameraZoom(), 1);
  ExpectNear(rigObject.GetTransform().Position(), {0, 0, -12});
  rig.SetCameraZoom(-0.2f);
  EXPECT_EQ(rig.CameraZoom(), 0);
  ExpectNear(rigObject.GetTransform().Position(), {0, 0, -2});
  // NaN fails every ordered comparison, so it could slip through a plain range check and make the
  // position NaN too.
  rig.SetCameraZoom(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(rig.CameraZoom(), 0);
  ExpectNear(rigObject.GetTransform().Position(), {0, 0, -2});
}

struct PanRow {
  const char* name;
  bool fixedCameraDirection;
  // Yaw given to camera 1 after the pan, to see whether the pathway follows the camera or keeps
  // its first line.
  float camera1Yaw;
  Vector3 afterZoom;
};

class RigPanThenZoom : public RigScene, public ::testing::WithParamInterface<PanRow> {};

// The free pathway takes camera 1's current direction and carries the pan along. Turned by 90
// degrees, it runs 7 units back along +x from the target shifted to (1, 0, 0), which ends at (-6,
// 0, 0). The fixed one ignores both the pan and the turn and returns to (0, 0, -7).
TEST_P(RigPanThenZoom, TheFreePathwayKeepsPansAndTheFixedOneKeepsItsLine) {
  const PanRow& row = GetParam();
  Initialize({.fixedCameraDirection = row.fixedCameraDirection});  // zoom 0.8 at (0, 0, -10)
  rig.MoveBy({1, 0, 0});
  view1.camera.GetTransform().SetLocalEulerAngles({0, row.camera1Yaw, 0});
  // A request equal to the current zoom does not place the rig, so even a fixed pathway does not
  // undo a pan until the zoom really changes.
  rig.SetCameraZoom(0.8f);  // its own value: the rig is not placed
  ExpectNear(rigObject.GetTransform().Position(), {1, 0, -10}, 0);
  rig.SetCameraZoom(0.5f);
  ExpectNear(rigObject.GetTransform().Position(), row.afterZoom);
}

INSTANTIATE_TEST_SUITE_P(
    Pathways, RigPanThenZoom,
    ::testing::Values(PanRow{"FreeAhead", false, 0, {1, 0, -7}},
                      // Camera 1 now looks along +x: the pathway turns with it, shifted by the pan.
                      PanRow{"FreeTurned", false, 90, {-6, 0, 0}}, PanRow{"FixedAhead", true, 0, {0, 0, -7}},
                      PanRow{"FixedTurned", true, 90, {0, 0, -7}}),
    RowName<PanRow>);

// The rig at zoom 0.8 on the 10-unit pathway, at (0, 0, -10), with a wall
// whose near face lies `distance` ahead of the swept box's front.
struct SweepRow {
  const char* name;
  // Measured from the front of the swept box, which is 0.35 ahead of the rig, and not from the rig
  // itself.
  float distance;
  const char* layer;
  // Makes the wall a trigger; the sweep stops at those as well.
  bool trigger;
  float request;
  // The zoom after the request, from which the expected position follows as -2 - 10 * zoom.
  float zoom;
};

class RigZoomSweep : public RigScene, public ::testing::WithParamInterface<SweepRow> {};

// With the wall 3 ahead, the rig goes from -10 to -7, which is zoom (7 - 2) / 10 = 0.5. A request
// of 0.6 needs only 2 units and is met in full. With the wall 0.3 ahead the rig does not close the
// small gap: zooming in is refused and the zoom stays 0.8, while zooming out still works.
TEST_P(RigZoomSweep, ZoomingInStopsAtObstaclesAndIsRefusedWhenOneIsTooNear) {
  const SweepRow& row = GetParam();
  Initialize();
  const float face = -10 + 0.35f + row.distance;
  // The wall is 0.1 thick, so its centre lies 0.05 behind the near face.
  SceneObject& wall = Box({0, 0, face + 0.05f}, {4, 4, 0.1f}, row.layer);
  wall.GetComponent<platform::BoxCollider>()->SetIsTrigger(row.trigger);
  rig.SetCameraZoom(row.request);
  EXPECT_NEAR(rig.CameraZoom(), row.zoom, 1e-4f);
  ExpectNear(rigObject.GetTransform().Position(), {0, 0, -2 - 10 * row.zoom});
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, RigZoomSweep,
    ::testing::Values(SweepRow{"ThreeAheadStopsAtHalf", 3, "Default", false, 0.2f, 0.5f},
                      SweepRow{"RequestShortOfTheObstacle", 3, "Default", false, 0.6f, 0.6f},
                      SweepRow{"TriggersStopItToo", 3, "Default", true, 0.2f, 0.5f},
                      SweepRow{"AnyViewLayerStopsIt", 3, "Cam2", false, 0.2f, 0.5f},
                      SweepRow{"IgnoreRaycastIsNotSwept", 3, "Ignore Raycast", false, 0.2f, 0.2f},
                      SweepRow{"TooNearRefusesZoomingIn", 0.3f, "Default", false, 0.2f, 0.8f},
                      SweepRow{"TooNearStillZoomsOut", 0.3f, "Default", false, 1.0f, 1.0f}),
    RowName<SweepRow>);

TEST_F(RigScene, TheRigsOwnTriggerWhereItStoodEarlierInTheSameHookDoesNotStopIt) {
  Initialize();
  // No frame runs between these calls. The trigger may therefore still be known to physics at an
  // earlier place on the pathway, and the sweep has to ignore the rig's own collider wherever it
  // is.
  rig.SetCameraZoom(0.2f);
  rig.SetCameraZoom(1);
  rig.SetCameraZoom(0);  // passes where the trigger was at zoom 0.2
  EXPECT_EQ(rig.CameraZoom(), 0);
}

TEST_F(RigScene, TriggerContactBacksTheRigOutEachFrameAndRefusesZoomingIn) {
  Initialize({.defaultCameraZoom = 0.5f});  // at (0, 0, -7)
  // Beside the whole pathway, overlapping the rig's trigger but not ahead of it.
  SceneObject& beside = Box({0.7f, 0, -10}, {1, 1, 10});
  auto& requester = SceneObject::Create("Requester").AddComponent<ZoomRequester>();
  requester.rig = rig;
  // Asks for a zoom further in than the rig's, which must be refused as long as the contact lasts.
  requester.request = 0.3f;

  // One physics step per frame, so every frame sees the contact.
  constexpr double kStep = 0.02;  // exactly the physics step (0.02f is a little shorter)
  // Each frame adds 0.02 to the zoom, so it goes from 0.5 to 1 in 25 frames. The last five check
  // that it stays at 1 although the contact goes on.
  for (int frame = 1; frame <= 30; ++frame) {
    Frames(1, kStep);
    EXPECT_NEAR(rig.CameraZoom(), std::fmin(1.0, 0.5 + kStep * frame), 1e-4) << "frame " << frame;
  }
  ExpectNear(rigObject.GetTransform().Position(), {0, 0, -12});

  platform::Destroy(beside);
  // Once the box is gone the repeated request gets through, and the rig goes straight to 0.3
  // instead of creeping there.
  Frames(2, kStep);
  EXPECT_NEAR(rig.CameraZoom(), 0.3f, 1e-5f);  // free again
}

// Switches the rig off from the frame pass, as the finish sequence does.
class RigSwitch final : public platform::Component {
  DUOSCOPE_COMPONENT(RigSwitch, platform::Component)
 public:
  platform::Ref<CameraHolder> rig;

 protected:
  void OnFrame() override {
    // Runs in the frame pass, after the physics step has reported its contact but before the rig's
    // own step that would act on it.
    if (rig) rig->SetEnabled(false);
  }
};
DUOSCOPE_DEFINE_COMPONENT(RigSwitch)
void RigSwitch::Reflect(platform::TypeBuilder<RigSwitch>&) {}

// The contact of the frame's physics step comes before the switch: the rig,
// off by its after-frame step, must not back out.
TEST_F(RigScene, ADisabledRigIsNotBackedOutByTriggerContact) {
  Initialize({.defaultCameraZoom = 0.5f});  // at (0, 0, -7)
  Box({0.7f, 0, -10}, {1, 1, 10});
  SceneObject::Create("Switch").AddComponent<RigSwitch>().rig = rig;
  // An enabled rig would back out by 0.02 in each of these frames, so even a single step would
  // show in the exact checks below.
  Frames(10, 0.02);
  EXPECT_FALSE(rig.Enabled());
  EXPECT_EQ(rig.CameraZoom(), 0.5f);
  ExpectNear(rigObject.GetTransform().Position(), {0, 0, -7}, 0);
}

// A camera whose aim cannot be reached is still the rig's camera, but it has
// no composer: its composer (where there is one) gets no dampings, no
// alignment and no reset, and no look-at object without zoom, while the
// other view works as usual.
struct PartialViewRow {
  const char* name;
  // The link that is taken away between camera 1 and its composer.
  enum class Missing { Brain, VirtualCamera, Composer } missing;
};

class RigPartialView : public RigScene, public ::testing::WithParamInterface<PartialViewRow> {};

TEST_P(RigPartialView, ACameraWithoutItsAimIsKeptAndItsAimIsLeftAlone) {
  using Missing = PartialViewRow::Missing;
  const PartialViewRow& row = GetParam();
  // Left standing only when the brain goes: the rest takes the composer with it.
  platform::Ref<platform::Composer> composer1(view1.composer);
  switch (row.missing) {
    case Missing::Brain:
      platform::Destroy(view1.camera.GetComponent<platform::CameraBrain>());
      break;
    case Missing::VirtualCamera:
      platform::Destroy(view1.virtualCamera.GetSceneObject());
      break;
    case Missing::Composer:
      view1.virtualCamera.DestroyStage(platform::PipelineStage::Kind::Aim);
      break;
  }
  Frames();
  // Confirms the setup before the rig is tested: the composer survives only when the brain was
  // removed.
  ASSERT_EQ(composer1.Get() != nullptr, row.missing == Missing::Brain);
  // Starting offsets that are neither zero nor an aligned value, so that alignment, reset and
  // being left alone can be told apart.
  view2.composer.SetTrackedObjectOffset({0.25f, 0.25f, 0.25f});
  if (composer1) composer1->SetTrackedObjectOffset({0.25f, 0.25f, 0.25f});
  Initialize({.defaultCameraZoom = 0, .keepAimOffsetMode = Mode::CameraPositionX});
  EXPECT_EQ(rig.Camera1().Get(), &view1.camera);
  EXPECT_EQ(view2.composer.HorizontalDamping(), 12);
  // An x of 0.5 lies within the model's -1 to 1, so the intact view takes it over unchanged.
  rigObject.GetTransform().SetPosition({0.5f, 0, -10});
  Frames();
  ExpectNear(view2.composer.TrackedObjectOffset(), {0.5f, 0.25f, 0.25f}, 0);
  if (composer1) {
    EXPECT_EQ(composer1->HorizontalDamping(), kSceneHorizontalDamping);
    ExpectNear(composer1->TrackedObjectOffset(), {0.25f, 0.25f, 0.25f}, 0);
  }
  // The reset still works on a disabled rig, and it clears only the composer that the rig reached.
  rig.SetEnabled(false);
  rig.ResetTargetOffset();
  ExpectNear(view2.composer.TrackedObjectOffset(), {}, 0);
  if (composer1) ExpectNear(composer1->TrackedObjectOffset(), {0.25f, 0.25f, 0.25f}, 0);
  // A view that lacks its aim is an accepted setup and must not cause any log message.
  EXPECT_TRUE(log.Lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Views, RigPartialView,
                         ::testing::Values(PartialViewRow{"NoBrain", PartialViewRow::Missing::Brain},
                                           PartialViewRow{"NoVirtualCamera", PartialViewRow::Missing::VirtualCamera},
                                           PartialViewRow{"NoComposer", PartialViewRow::Missing::Composer}),
                         RowName<PartialViewRow>);

TEST_F(RigScene, WithoutZoomACameraWithoutABrainGetsNoLookAtObject) {
  platform::Destroy(view1.camera.GetComponent<platform::CameraBrain>());
  Initialize({.useZoom = false});
  ASSERT_EQ(view2.virtualCamera.LookAt()->Name(), "LookAtTarget");
  // The view without a brain keeps the look-at target from the level, the model.
  EXPECT_EQ(view1.virtualCamera.LookAt().Get(), &model.GetTransform());
}

// The rig at zoom 0 at the origin (Initialize's move), then placed and turned
// as a pan would leave it, and zoomed out to 0.5. The model spans -1..1.
struct OriginRow {
  const char* name;
  // Selects the axis that is treated specially: beyond the model's edge the pathway begins at that
  // edge, inside it the rig keeps its own coordinate.
  Mode mode;
  Vector3 position;
  Vector3 euler;
  Vector3 afterZoom;
};

class RigZoomOrigin : public RigScene, public ::testing::WithParamInterface<OriginRow> {};

// In the row above the top, the camera looks down at 45 degrees. The near end lies at the top
// edge, (0, 1, -1.41421), and zoom 0.5 adds 5 units along (0, 0.70711, -0.70711), giving (0,
// 4.53553, -4.94975). With the rig at height 0.5, inside the model, the direction loses its y and
// the rig moves level to (0, 0.5, -7).
TEST_P(RigZoomOrigin, AtOrBeyondTheModelsEdgeTheRigSlidesToItAndInsideItKeepsItsCoordinate) {
  const OriginRow& row = GetParam();
  // Starting at zoom 0 means that the later request for 0.5 is a real change and places the rig.
  Initialize({.defaultCameraZoom = 0, .keepAimOffsetMode = row.mode});
  // The position is set directly, so the rig's zoom still reads 0 while it stands somewhere else.
  rigObject.GetTransform().SetPosition(row.position);
  rigObject.GetTransform().SetEulerAngles(row.euler);
  rig.SetCameraZoom(0.5f);
  ExpectNear(rigObject.GetTransform().Position(), row.afterZoom);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RigZoomOrigin,
    ::testing::Values(
        // Above the top: origin y is the top (1), the direction keeps its slant.
        OriginRow{"YAboveTheTop", Mode::CameraPositionY, {0, 5, -5}, {45, 0, 0}, {0, 4.53553f, -4.94975f}},
        OriginRow{"YBelowTheBottom", Mode::CameraPositionY, {0, -5, -5}, {-45, 0, 0}, {0, -4.53553f, -4.94975f}},
        OriginRow{"YInsideKeepsItsHeight", Mode::CameraPositionY, {0, 0.5f, -5}, {45, 0, 0}, {0, 0.5f, -7}},
        OriginRow{"XRightOfTheModel", Mode::CameraPositionX, {5, 0, -5}, {0, -45, 0}, {4.53553f, 0, -4.94975f}},
        OriginRow{"XInsideKeepsItsX", Mode::CameraPositionX, {0.5f, 0, -5}, {0, -45, 0}, {0.5f, 0, -7}},
        // Always in range: z dropped from the direction, the rig's own z kept.
        OriginRow{"ZKeepsItsDepth", Mode::CameraPositionZ, {3, 4, -5}, {45, 0, 0}, {0, 7, -5}}),
    RowName<OriginRow>);

// >>orbit, pan and dolly

struct RotateRow {
  const char* name;
  Vector3 startEuler;
  // Whether to orbit a pivot at the origin or to turn in place.
  bool pivot;
  Vector3 eulers;
  Vector3 position;
  Vector3 forward;
  Vector3 up;
};

class RigRotate : public RigScene, public ::testing::WithParamInterface<RotateRow> {};

// A yaw of 90 takes the rig from (0, 0, -10) to (-10, 0, 0). That point lies on the world's x
// axis, so the pitch that follows leaves the position alone and only tilts the up vector. This is
// why the order matters in the row that combines both.
TEST_P(RigRotate, OrbitsTurnAboutTheWorldsAxesThroughThePivotYawFirst) {
  const RotateRow& row = GetParam();
  Initialize();  // at (0, 0, -10) facing the model at the origin
  rigObject.GetTransform().SetEulerAngles(row.startEuler);
  SceneObject& pivot = SceneObject::Create("Pivot");
  // Without a pivot the pitch goes about the rig's own right axis: facing +x, it tilts down to
  // (0.866, -0.5, 0), where a turn about the world's x axis would leave its forward vector
  // unchanged.
  rig.Rotate(row.pivot ? &pivot.GetTransform() : nullptr, row.eulers);
  platform::Transform& transform = rigObject.GetTransform();
  ExpectNear(transform.Position(), row.position);
  ExpectNear(transform.Forward(), row.forward);
  ExpectNear(transform.Up(), row.up);
}

INSTANTIATE_TEST_SUITE_P(
    Orbits, RigRotate,
    ::testing::Values(
        RotateRow{"YawAboutThePivot", {}, true, {0, 90, 0}, {-10, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        RotateRow{"RollIsIgnored", {}, true, {0, 0, 45}, {0, 0, -10}, {0, 0, 1}, {0, 1, 0}},
        RotateRow{"PitchAboutWorldX", {}, true, {30, 0, 0}, {0, 5, -8.66025f}, {0, -0.5f, 0.866025f},
                  {0, 0.866025f, 0.5f}},
        // Pitch first would end at (-8.66, 5, 0).
        RotateRow{"YawThenPitch", {}, true, {30, 90, 0}, {-10, 0, 0}, {1, 0, 0}, {0, 0.866025f, 0.5f}},
        RotateRow{"InPlaceWithoutAPivot", {0, 90, 0}, false, {30, 0, 0}, {0, 0, -10}, {0.866025f, -0.5f, 0},
                  {0.5f, 0.866025f, 0}}),
    RowName<RotateRow>);

// Camera 1 pitched by `pitch` degrees (positive looks down) under a level rig.
struct PitchRow {
  const char* name;
  Mode mode;
  float maxCameraAngle;
  // Angles above 180 stand for looking up: 320 is -40 and 350 is -10.
  float pitch;
  float deltaY;
  // Either the whole of deltaY is applied or none of it; a pan is not shortened to fit the limit.
  bool moves;
};

class RigPitchLimit : public RigScene, public ::testing::WithParamInterface<PitchRow> {};

// Rising makes a camera that aims at the model look down more steeply, so it is refused at or past
// the limit, while sinking leads back and stays allowed. Looking up is the mirror image. A pitch
// of -10 is inside a limit of 30 but past 9.5, so that row's downward pan is refused.
TEST_P(RigPitchLimit, VerticalPansStopAtThePitchLimitInTheVerticalMode) {
  const PitchRow& row = GetParam();
  // In these modes zoom 0 leaves the rig at the origin, so its height afterwards is the pan
  // itself.
  Initialize({.maxCameraAngle = row.maxCameraAngle, .defaultCameraZoom = 0, .keepAimOffsetMode = row.mode});
  view1.camera.GetTransform().SetLocalEulerAngles({row.pitch, 0, 0});
  rig.MoveBy({0, row.deltaY, 0});
  EXPECT_FLOAT_EQ(rigObject.GetTransform().Position().y, row.moves ? row.deltaY : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, RigPitchLimit,
    ::testing::Values(PitchRow{"DownPastTheLimitCannotRise", Mode::CameraPositionY, 30, 40, 0.1f, false},
                      PitchRow{"DownPastTheLimitCanSink", Mode::CameraPositionY, 30, 40, -0.1f, true},
                      PitchRow{"UpPastTheLimitCannotSink", Mode::CameraPositionY, 30, 320, -0.1f, false},
                      PitchRow{"UpPastTheLimitCanRise", Mode::CameraPositionY, 30, 320, 0.1f, true},
                      PitchRow{"ThreeFiftyIsMinusTenInsideThirty", Mode::CameraPositionY, 30, 350, 0.1f, true},
                      PitchRow{"ThreeFiftyIsMinusTenPastALowerLimit", Mode::CameraPositionY, 9.5f, 350, -0.1f, false},
                      PitchRow{"ZeroLimitLevelCannotRise", Mode::CameraPositionY, 0, 0, 0.1f, false},
                      PitchRow{"ZeroLimitLevelCanSink", Mode::CameraPositionY, 0, 0, -0.1f, true},
                      PitchRow{"HorizontalModeIsUnlimited", Mode::CameraPositionX, 30, 40, 0.1f, true}),
    RowName<PitchRow>);

// The rig at (0, 0, -10) turned by `yaw`; an object at `target` (or none);
// a dolly of 2 units after a frame of `frame` seconds.
struct DollyRow {
  const char* name;
  float yaw;
  bool withTarget;
  Vector3 target;
  // Seconds of the last frame before the call, which decide how far the rig swings.
  double frame;
  Vector3 forward;
};

class RigDolly : public RigScene, public ::testing::WithParamInterface<DollyRow> {};

// For 1/60 s the aimed point moves from (0, 0, 4.142) to (0.1667, 0, 4.073). Seen from (0, 0, -10)
// that is the direction (0.1667, 0, 14.073), or (0.011842, 0, 0.99993) when normalized. A frame of
// 1/3 s goes a third of the way and gives 0.25273.
TEST_P(RigDolly, MovesAlongTheForwardAxisAfterSwingingTowardTheObjectByTheFrameDuration) {
  const DollyRow& row = GetParam();
  Initialize();
  rigObject.GetTransform().SetEulerAngles({0, row.yaw, 0});
  SceneObject& object = SceneObject::Create("Touched");
  object.GetTransform().SetPosition(row.target);
  // The frame must run before the call, because the swing uses the duration of the latest frame.
  Frames(1, row.frame);
  rig.MoveOnForwardDirection(row.withTarget ? &object.GetTransform() : nullptr, 2);
  ExpectNear(rigObject.GetTransform().Forward(), row.forward);
  // The rig turns first and then moves, so the 2 units go along the new heading.
  ExpectNear(rigObject.GetTransform().Position(), Vector3{0, 0, -10} + row.forward * 2);
}

// The point straight ahead at the object's distance (14.14) is (0, 0, 4.14);
// the rig turns toward the point that fraction of the way to (10, 0, 0).
INSTANTIATE_TEST_SUITE_P(
    Dollies, RigDolly,
    ::testing::Values(DollyRow{"ShortFrameSwingsALittle", 0, true, {10, 0, 0}, 1.0 / 60, {0.011842f, 0, 0.99993f}},
                      DollyRow{"LongFrameSwingsMore", 0, true, {10, 0, 0}, 1.0 / 3, {0.25273f, 0, 0.96754f}},
                      DollyRow{"NoObjectKeepsTheHeading", 0, false, {10, 0, 0}, 1.0 / 60, {0, 0, 1}},
                      // No direction toward an object at the rig itself: the heading stays.
                      DollyRow{"ObjectAtTheRigKeepsTheHeading", 30, true, {1e-6f, 0, -10}, 1.0 / 60,
                               {0.5f, 0, 0.866025f}}),
    RowName<DollyRow>);

// >>aim alignment

// Offsets start at (0.25, 0.25, 0.25); the model spans -1..1 on every axis.
struct AlignRow {
  const char* name;
  Mode mode;
  Vector3 position;
  // The full offset afterwards; the two components that the mode does not own must keep their
  // 0.25.
  Vector3 offset;
};

class RigAimAlignment : public RigScene, public ::testing::WithParamInterface<AlignRow> {};

TEST_P(RigAimAlignment, EachFrameOneOffsetComponentFollowsTheRigWithinTheModelsBounds) {
  const AlignRow& row = GetParam();
  Initialize({.defaultCameraZoom = 0, .keepAimOffsetMode = row.mode});
  rigObject.GetTransform().SetPosition(row.position);
  // Set after Initialize and before the frame, so the values compared below come from the
  // alignment alone.
  for (const auto* view : {&view1, &view2}) view->composer.SetTrackedObjectOffset({0.25f, 0.25f, 0.25f});
  Frames();
  ExpectNear(view1.composer.TrackedObjectOffset(), row.offset, 1e-6f);
  ExpectNear(view2.composer.TrackedObjectOffset(), row.offset, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RigAimAlignment,
    ::testing::Values(AlignRow{"NoneLeavesIt", Mode::None, {-5, 3, -7}, {0.25f, 0.25f, 0.25f}},
                      AlignRow{"XLeftOfTheModel", Mode::CameraPositionX, {-5, 3, -7}, {-1, 0.25f, 0.25f}},
                      AlignRow{"XInside", Mode::CameraPositionX, {0.5f, 3, -7}, {0.5f, 0.25f, 0.25f}},
                      AlignRow{"YAbove", Mode::CameraPositionY, {-5, 3, -7}, {0.25f, 1, 0.25f}},
                      AlignRow{"YInside", Mode::CameraPositionY, {-5, 0.5f, -7}, {0.25f, 0.5f, 0.25f}},
                      AlignRow{"ZBefore", Mode::CameraPositionZ, {-5, 3, -7}, {0.25f, 0.25f, -1}}),
    RowName<AlignRow>);

TEST_F(RigScene, TheVerticalOffsetClosesTheIntensitysFractionOfTheGapEachFrame) {
  // Without the taller model a rig height of 4 would be clamped to 1 and the steps would be too
  // small to read.
  model.GetTransform().SetLocalScale({2, 10, 2});  // heights -5..5
  Initialize({.defaultCameraZoom = 0, .keepAimOffsetMode = Mode::CameraPositionY});
  rig.SetAlignAimTargetIntensity(0.5f);
  rigObject.GetTransform().SetPosition({0, 4, -12});
  // The offset starts at 0 and heads for 4. Half of the remaining gap is closed each time: 2, then
  // 2 + 1 = 3, then 3 + 0.5 = 3.5.
  for (float expected : {2.0f, 3.0f, 3.5f}) {
    Frames();
    EXPECT_NEAR(view1.composer.TrackedObjectOffset().y, expected, 1e-5f);
    EXPECT_NEAR(view2.composer.TrackedObjectOffset().y, expected, 1e-5f);
  }
}

TEST_F(RigScene, TargetBoundsHoldTheOriginAndOnlyActivePartsOfTheModel) {
  model.GetTransform().SetPosition({5, 5, 5});  // its own box: 4..6
  SceneObject& hidden = SceneObject::Create("Inactive", &model.GetTransform());
  // The model's scale of 2 applies to the child as well: 5 + 7 * 2 = 19 is its centre.
  hidden.GetTransform().SetLocalPosition({7, 0, 0});  // x 18..20 if it counted
  hidden.AddComponent<platform::MeshFilter>().SetSharedMesh(platform::Primitives::Cube());
  hidden.AddComponent<platform::MeshRenderer>();
  hidden.SetActive(false);
  Initialize({.defaultCameraZoom = 0, .keepAimOffsetMode = Mode::CameraPositionX});
  // The bounds run from the origin to the model's far side, 0 to 6. A rig at 3 therefore keeps its
  // 3, although the model itself begins at 4, and one at 30 stops at 6 and not at the hidden
  // part's 20.
  const std::pair<float, float> cases[] = {{-3, 0}, {3, 3}, {30, 6}};
  for (auto [x, expected] : cases) {
    rigObject.GetTransform().SetPosition({x, 0, -10});
    Frames();
    EXPECT_FLOAT_EQ(view1.composer.TrackedObjectOffset().x, expected) << "rig at x " << x;
  }
}

TEST_F(RigScene, ResetClearsBothOffsetsAndADisabledRigNoLongerAligns) {
  Initialize({.defaultCameraZoom = 0, .keepAimOffsetMode = Mode::CameraPositionX});
  rigObject.GetTransform().SetPosition({0.5f, 0, -10});
  // Only x belongs to this mode, so the y and z given here must come through the frame unchanged.
  view1.composer.SetTrackedObjectOffset({0, 0.5f, 0.5f});
  Frames();
  ExpectNear(view1.composer.TrackedObjectOffset(), {0.5f, 0.5f, 0.5f}, 0);

  rig.SetEnabled(false);
  // Still inside the model, so an enabled rig would change the offset to 0.8.
  rigObject.GetTransform().SetPosition({0.8f, 0, -10});
  Frames();
  EXPECT_EQ(view1.composer.TrackedObjectOffset().x, 0.5f);
  rig.ResetTargetOffset();
  // The frame after the reset shows that the offset stays cleared; with the rig enabled, alignment
  // would set x again.
  Frames();
  ExpectNear(view1.composer.TrackedObjectOffset(), {}, 0);
  ExpectNear(view2.composer.TrackedObjectOffset(), {}, 0);
}

}  // namespace
