#include <gtest/gtest.h>

#include "camera/AutoFocusOffset.h"
#include "input/PlayScene.h"
#include "messaging/EventManager.h"
#include "platform/screen.h"
#include "puzzle/Consts.h"

namespace {

using platform::Vector3;
using Mode = Duoscope::DuoscopeUIHandler::CameraMovementMode;

class PlayScreen : public testing_support::PlayScene {};

// The whole puzzle from scripted input: taps in both halves find every
// difference, taps on shared pieces or the other view's pieces do nothing,
// and the last find merges the views.
TEST_F(PlayScreen, APlayerFindsEveryDifferenceFromTapsAlone) {
  ASSERT_EQ(manager->DifferentParts().size(), 3u);

  // Camera 1 cannot select a shared piece, nor camera 2's piece.
  TapAndResolve(OnScreen(Camera1(), shared->GetTransform().Position()));
  TapAndResolve(OnScreen(Camera1(), onlyCam2->GetTransform().Position()));
  EXPECT_EQ(manager->DifferentParts().size(), 3u);
  EXPECT_EQ(onlyCam2->GetSceneObject().Layer(), Layer("Cam2"));

  TapAndResolve(OnScreen(Camera1(), onlyCam1->GetTransform().Position()));
  EXPECT_EQ(onlyCam1->GetSceneObject().Layer(), Layer("Default"));
  EXPECT_EQ(manager->DifferentParts().size(), 2u);

  TapAndResolve(OnScreen(Camera2(), onlyCam2->GetTransform().Position()));
  EXPECT_EQ(onlyCam2->GetSceneObject().Layer(), Layer("Hidden"));
  EXPECT_EQ(manager->DifferentParts().size(), 1u);
  EXPECT_TRUE(handler->TouchEnabled());

  // The pair, from the lower view: its camera-2 version goes, the other stays for both.
  Tap(OnScreen(Camera2(), pairCam2->GetTransform().Position()));
  Frames(179);  // the selection animation ends at 3 s after the tap
  ASSERT_EQ(manager->DifferentParts().size(), 0u);
  EXPECT_EQ(pairCam2->GetSceneObject().Layer(), Layer("Hidden"));
  EXPECT_EQ(pairCam1->GetSceneObject().Layer(), Layer("Default"));

  // The finish: confetti, touch off, and after 1.5 s one view only.
  EXPECT_TRUE(confetti->IsPlaying());
  EXPECT_FALSE(handler->TouchEnabled());
  Frames(88);
  EXPECT_TRUE(Camera1().Enabled());
  Frames(4);
  EXPECT_FALSE(Camera1().Enabled());
  EXPECT_EQ(Camera2().ViewportRect(), (platform::Rect{0, 0, 1, 1}));
  // The separator's lower edge now sits on the canvas's top edge.
  EXPECT_NEAR(separator->AnchoredPosition().y, 10 + 2340 * 0.5f, 1e-3f);
}

TEST_F(PlayScreen, ATapUsesTheCameraOfTheHalfWhereItBegan) {
  // Pressed just above the split and released just below it: camera 1's ray
  // through the release point, which runs below camera 1's own view, finds
  // camera 1's piece placed on it. Camera 2 could never select that piece.
  const Vector3 press{540, 1171, 0};
  const Vector3 release{540, 1160, 0};
  const platform::Ray ray = Camera1().ScreenPointToRay(release);
  onlyCam1->GetTransform().SetPosition(ray.GetPoint(8));
  input.Press(press);
  Frames(2);
  input.MoveTo(release);
  input.Release();
  Frames(20 + 181);
  EXPECT_EQ(onlyCam1->GetSceneObject().Layer(), Layer("Default"));
  EXPECT_EQ(manager->DifferentParts().size(), 2u);
}

// A press let go in the very next frame (a touch pad's tap-to-click, a quick
// finger at a low frame rate) is a tap; the next tap starts afresh and does
// not drag the rig from the first one's point.
TEST_F(PlayScreen, AQuickTapFindsADifferenceAndTheNextTapDoesNotMoveTheRig) {
  const Vector3 rigStart = rig->GetTransform().Position();
  input.Press(OnScreen(Camera1(), onlyCam1->GetTransform().Position()));
  Frames(1);
  input.Release();
  Frames(20 + 181);
  EXPECT_EQ(onlyCam1->GetSceneObject().Layer(), Layer("Default"));
  TapAndResolve(OnScreen(Camera2(), onlyCam2->GetTransform().Position()));
  EXPECT_EQ(onlyCam2->GetSceneObject().Layer(), Layer("Hidden"));
  EXPECT_EQ(manager->DifferentParts().size(), 1u);
  EXPECT_EQ(rig->GetTransform().Position(), rigStart);
}

struct WheelCase {
  const char* name;
  Mode mode;
  float wheel;
  float zoomChange;
  int touches = 0;  // fingers down while the wheel turns
};

void PrintTo(const WheelCase& c, std::ostream* os) { *os << c.name; }

class Wheel : public testing_support::PlayScene, public ::testing::WithParamInterface<WheelCase> {
 protected:
  Wheel() : PlayScene(GetParam().mode) {}
};

TEST_P(Wheel, OneNotchMovesTheZoomByItsShareOfAFrame) {
  if (GetParam().touches > 0) {
    // Still fingers: a pinch of these gives no zoom of its own.
    platform::Touch a, b, c;
    a.position = {300, 1500};
    b.position = {500, 1500};
    c.position = {700, 1500};
    if (GetParam().touches == 2) input.SetTouches({a, b});
    if (GetParam().touches == 3) input.SetTouches({a, b, c});
    Frames(1);
  }
  const float before = rig->CameraZoom();
  input.Scroll({0, GetParam().wheel});
  Frames(1);
  EXPECT_NEAR(rig->CameraZoom() - before, GetParam().zoomChange, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Notches, Wheel,
    ::testing::Values(WheelCase{"OneNotchUp", Mode::OrbitalAroundAxisX, 1.0f, 0.005f},
                      WheelCase{"OneNotchDown", Mode::OrbitalAroundAxisX, -1.0f, -0.005f},
                      WheelCase{"AtTheThresholdNoScroll", Mode::OrbitalAroundAxisX, 0.0001f, 0.0f},
                      WheelCase{"TiltableModeIgnoresIt", Mode::OrbitalAroundAxisYWithTiltableCameraDirection, 1.0f, 0.0f},
                      WheelCase{"FreeModeDolliesInstead", Mode::Free, 1.0f, 0.0f},
                      WheelCase{"IgnoredWithTwoTouchesDown", Mode::OrbitalAroundAxisX, 1.0f, 0.0f, 2},
                      WheelCase{"NotIgnoredWithThree", Mode::OrbitalAroundAxisX, 1.0f, 0.005f, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayScreen, APinchWideningTenPixelsZoomsInByOneFrame) {
  const float before = rig->CameraZoom();
  platform::Touch a;
  a.position = {400, 1500};
  platform::Touch b;
  b.position = {600, 1500};
  input.SetTouches({a, b});
  input.Press({400, 1500, 0});
  Frames(1);  // the pinch starts
  a.position = {395, 1500};
  a.deltaPosition = {-5, 0};
  b.position = {605, 1500};
  b.deltaPosition = {5, 0};
  input.SetTouches({a, b});
  Frames(1);
  EXPECT_NEAR(rig->CameraZoom() - before, -1.0f / 60.0f, 1e-4f);
}

// A tap, then within the standby a press that is held and dragged: the
// vertical movement zooms, upward toward the near end, a full frame's step.
TEST_F(PlayScreen, ATouchAndDragUpwardZoomsInAndDownwardZoomsOut) {
  for (const float dy : {30.0f, -30.0f}) {
    SCOPED_TRACE(dy);
    const float before = rig->CameraZoom();
    const Vector3 point{100, 2000, 0};
    input.Press(point);
    Frames(2);
    input.Release();
    Frames(1);
    input.Press(point);
    Frames(1);  // the touch-and-drag begins, without a callback
    input.MoveTo(point + Vector3{0, dy, 0});
    Frames(1);
    EXPECT_NEAR(rig->CameraZoom() - before, dy > 0 ? -1.0f / 60.0f : 1.0f / 60.0f, 1e-5f);
    input.Release();
    Frames(30);
  }
}

// >>one-finger drags, by mode

// The pointer moves by `by` pixels in one frame of a drag in the upper view
// (1080 x 1170 pixels: 54 across is a twentieth of its width, 9 degrees).
// The rig starts orbited 30 degrees off the world's axes and the model rolled
// 20 degrees, so that world, camera and model axes all differ.
enum class Pivot { Model, Piece };
enum class Axis { None, ModelUp, WorldUp, CameraRight };

struct DragCase {
  const char* name;
  Mode mode;
  Vector3 by;
  bool pressOnPiece = false;  // else on empty sky
  bool alt = false;
  Vector3 rigPan{};    // world units
  float rigYaw = 0;    // degrees about world up through the pivot,
  float rigPitch = 0;  // then about world right
  Pivot pivot = Pivot::Model;
  Axis modelAxis = Axis::None;
  float modelTurn = 0;             // degrees, through the model's own position
  platform::Vector2 modelSlide{};  // along camera 1's right and up
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class Drag : public testing_support::PlayScene, public ::testing::WithParamInterface<DragCase> {
 protected:
  Drag() : PlayScene(GetParam().mode) {}
};

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_P(Drag, OneFrameMovesTheRigOrTheModelAsTheModeSays) {
  using platform::Quaternion;
  const DragCase& c = GetParam();
  platform::Transform& modelTransform = model->GetTransform();
  platform::Transform& rigTransform = rig->GetTransform();
  rig->Rotate(modelTransform, {0, 30, 0});
  modelTransform.SetRotation(Quaternion::Euler(0, 0, 20));
  Frames(120);  // the views settle on the new heading

  const Vector3 press =
      c.pressOnPiece ? OnScreen(Camera1(), onlyCam1->GetTransform().Position()) : Vector3{120, 2200, 0};
  input.SetKey(platform::KeyCode::LeftAlt, c.alt);
  input.Press(press);
  Frames(2);
  const Vector3 rigPosition = rigTransform.Position();
  const Quaternion rigRotation = rigTransform.Rotation();
  const Vector3 modelPosition = modelTransform.Position();
  const Quaternion modelRotation = modelTransform.Rotation();
  const Vector3 cameraRight = Camera1().Right();
  const Vector3 cameraUp = Camera1().Up();
  const Vector3 modelUp = modelTransform.Up();
  input.MoveTo(press + c.by);
  Frames(1);

  if (c.rigPan == Vector3::Zero() && c.rigYaw == 0 && c.rigPitch == 0) {
    EXPECT_EQ(rigTransform.Position(), rigPosition);
    EXPECT_EQ(rigTransform.Rotation(), rigRotation);
  } else {
    const Vector3 pivot = c.pivot == Pivot::Piece ? onlyCam1->GetTransform().Position() : modelPosition;
    const Quaternion orbit =
        Quaternion::AngleAxis(c.rigPitch, Vector3::Right()) * Quaternion::AngleAxis(c.rigYaw, Vector3::Up());
    ExpectNear(rigTransform.Position(), pivot + orbit * (rigPosition + c.rigPan - pivot), 1e-3f);
    EXPECT_LT(Quaternion::Angle(rigTransform.Rotation(), orbit * rigRotation), 0.05f);
  }

  if (c.modelAxis == Axis::None) {
    EXPECT_EQ(modelTransform.Rotation(), modelRotation);
  } else {
    const Vector3 axis = c.modelAxis == Axis::ModelUp   ? modelUp
                         : c.modelAxis == Axis::WorldUp ? Vector3::Up()
                                                        : cameraRight;
    const Quaternion expected = Quaternion::AngleAxis(c.modelTurn, axis) * modelRotation;
    const Quaternion actual = modelTransform.Rotation();
    // Tight enough to tell a hundredth of a degree from none.
    const float tolerance = 1e-6f + std::abs(c.modelTurn) * 2e-5f;
    const float sign = Quaternion::Dot(actual, expected) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(actual.x, sign * expected.x, tolerance);
    EXPECT_NEAR(actual.y, sign * expected.y, tolerance);
    EXPECT_NEAR(actual.z, sign * expected.z, tolerance);
    EXPECT_NEAR(actual.w, sign * expected.w, tolerance);
  }
  if (c.modelSlide == platform::Vector2::Zero()) {
    EXPECT_EQ(modelTransform.Position(), modelPosition);
  } else {
    ExpectNear(modelTransform.Position(), modelPosition + cameraRight * c.modelSlide.x + cameraUp * c.modelSlide.y,
               1e-4f);
  }
  input.Release();
  input.SetKey(platform::KeyCode::LeftAlt, false);
  Frames(30);
}

// Pans: dt / 2.5 units a pixel, 0.36 for 54 pixels and 0.39 for 58.5; the
// model slides at half that rate.
INSTANTIATE_TEST_SUITE_P(
    Modes, Drag,
    ::testing::Values(
        DragCase{.name = "X_HorizontalPansAlongWorldXAgainstTheFinger", .mode = Mode::OrbitalAroundAxisX,
                 .by = {54, 0, 0}, .rigPan = {-0.36f, 0, 0}},
        DragCase{.name = "X_VerticalOrbitsAboutTheModel", .mode = Mode::OrbitalAroundAxisX, .by = {0, 58.5f, 0},
                 .rigPitch = -9},
        // Camera 1 level at the pitch limit 0: only downward pans pass.
        DragCase{.name = "Y_VerticalPansAlongWorldYAgainstTheFinger", .mode = Mode::OrbitalAroundAxisY,
                 .by = {0, 58.5f, 0}, .rigPan = {0, -0.39f, 0}},
        DragCase{.name = "Y_HorizontalOrbitsAboutTheModel", .mode = Mode::OrbitalAroundAxisY, .by = {54, 0, 0},
                 .rigYaw = 9},
        DragCase{.name = "InRoom_TheHorizontalOrbitIsReversed", .mode = Mode::OrbitalAroundAxisYInRoom,
                 .by = {54, 0, 0}, .rigYaw = -9},
        DragCase{.name = "FixedDirection_TheHorizontalOrbitIsReversed",
                 .mode = Mode::OrbitalAroundAxisYWithFixedCameraDirection, .by = {54, 0, 0}, .rigYaw = -9},
        // No pitch limit without the vertical alignment.
        DragCase{.name = "FixedDirection_VerticalPansAgainstTheFinger",
                 .mode = Mode::OrbitalAroundAxisYWithFixedCameraDirection, .by = {0, -58.5f, 0},
                 .rigPan = {0, 0.39f, 0}},
        DragCase{.name = "Tiltable_ADragDoesNothing", .mode = Mode::OrbitalAroundAxisYWithTiltableCameraDirection,
                 .by = {54, 58.5f, 0}},
        DragCase{.name = "Free_OrbitsBothWaysAboutThePiecePressed", .mode = Mode::Free, .by = {54, 58.5f, 0},
                 .pressOnPiece = true, .rigYaw = 9, .rigPitch = -9, .pivot = Pivot::Piece},
        DragCase{.name = "Free_WithNothingPressedOrbitsAboutTheModel", .mode = Mode::Free, .by = {54, 58.5f, 0},
                 .rigYaw = 9, .rigPitch = -9},
        DragCase{.name = "OnTheLine_HorizontalTurnsTheModelAboutItsOwnUp", .mode = Mode::OnTheLine,
                 .by = {54, 0, 0}, .modelAxis = Axis::ModelUp, .modelTurn = -9},
        DragCase{.name = "OnTheLine_VerticalTiltsTheModelAboutTheCamerasRight", .mode = Mode::OnTheLine,
                 .by = {0, 58.5f, 0}, .modelAxis = Axis::CameraRight, .modelTurn = 9},
        // 0.05 pixels: 0.0083 degrees of turn, 0.0077 of tilt; 0.07 pixels: 0.0117.
        DragCase{.name = "OnTheLine_ATurnUnderAHundredthOfADegreeIsSkipped", .mode = Mode::OnTheLine,
                 .by = {0.05f, 0, 0}},
        DragCase{.name = "OnTheLine_ATiltUnderAHundredthOfADegreeIsSkipped", .mode = Mode::OnTheLine,
                 .by = {0, 0.05f, 0}},
        DragCase{.name = "OnTheLine_ATurnJustOverAHundredthIsMade", .mode = Mode::OnTheLine, .by = {0.07f, 0, 0},
                 .modelAxis = Axis::ModelUp, .modelTurn = -0.07f / 1080 * 180},
        DragCase{.name = "Translation_WithoutAltTurnsAsOnTheLine", .mode = Mode::OnTheLineWithTranslation,
                 .by = {54, 0, 0}, .modelAxis = Axis::ModelUp, .modelTurn = -9},
        DragCase{.name = "Translation_WithAltTheModelSlidesWithTheFinger", .mode = Mode::OnTheLineWithTranslation,
                 .by = {54, 58.5f, 0}, .alt = true, .modelSlide = {0.18f, 0.195f}},
        DragCase{.name = "RotationY_HorizontalTurnsTheModelAboutWorldUp", .mode = Mode::OnTheLineWithRotationY,
                 .by = {54, 0, 0}, .modelAxis = Axis::WorldUp, .modelTurn = -9},
        DragCase{.name = "RotationY_VerticalDoesNothing", .mode = Mode::OnTheLineWithRotationY, .by = {0, 58.5f, 0}},
        DragCase{.name = "RotationY_ATurnUnderAHundredthOfADegreeIsSkipped", .mode = Mode::OnTheLineWithRotationY,
                 .by = {0.05f, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// With Alt held the move is taken along the axes of the camera under the
// pointer now, not of the one where the touch began. Camera 2 is rolled a
// quarter turn here (aiming is off in this mode, so it takes its virtual
// camera's placement), so that the two views' axes differ.
class TranslationMode : public testing_support::PlayScene {
 protected:
  TranslationMode() : PlayScene(Mode::OnTheLineWithTranslation) {}
};

TEST_F(TranslationMode, WithAltTheModelFollowsTheAxesOfTheViewUnderThePointer) {
  platform::VirtualCamera* vcam2 = Camera2().GetComponent<platform::CameraBrain>()->ActiveVirtualCamera();
  vcam2->GetTransform().SetLocalEulerAngles({0, 0, 90});
  Frames(1);
  const Vector3 right2 = Camera2().Right();
  const Vector3 up2 = Camera2().Up();
  ASSERT_GT(Vector3::Distance(right2, Camera1().Right()), 1.0f);
  const Vector3 start = model->GetTransform().Position();
  input.SetKey(platform::KeyCode::LeftAlt, true);
  input.Press({540, 1180, 0});
  Frames(2);
  input.MoveTo({594, 1150, 0});  // into the lower view: 54 across, 30 down
  Frames(1);
  const float perPixel = (1.0f / 60.0f) / 5.0f;
  const Vector3 expected = start + right2 * (54 * perPixel) + up2 * (-30 * perPixel);
  EXPECT_NEAR(Vector3::Distance(model->GetTransform().Position(), expected), 0.0f, 1e-4f);
}

// >>set-up

// What each mode hands the rig, and the sun that turns with the model in
// OnTheLine only, keeping its own heading. The controller's numbers are set
// off their defaults, and the model is turned so that a parent change shows.
struct SetUpCase {
  const char* name;
  Mode mode;
  bool useZoom;
  bool allowPenetrating;
  bool disableAim;
  bool autoFocusNearest;
  Duoscope::CameraHolder::AlignAimTargetMode keepAimOffsetMode;
  bool fixedCameraDirection;
  bool lightOnModel;
};

void PrintTo(const SetUpCase& c, std::ostream* os) { *os << c.name; }

class SetUp : public testing_support::PlayScene, public ::testing::WithParamInterface<SetUpCase> {
 protected:
  SetUp()
      : PlayScene(GetParam().mode, [](Duoscope::DuoscopeUIHandler& h) {
          h.minDistanceToTarget = 3;
          h.maxDistanceToTarget = 12;
          h.maxCameraAngle = 25;
          h.defaultCameraZoom = 0.4f;
          h.target->SetEulerAngles({0, 45, 0});
        }) {}
  platform::Value RigField(const char* name) const {
    return Duoscope::CameraHolder::StaticType().FindMember(name)->get(*rig);
  }
};

TEST_P(SetUp, EachModeInitialisesTheRigWithItsOptions) {
  const SetUpCase& c = GetParam();
  EXPECT_EQ(RigField("_target").As<platform::Ref<platform::Object>>().Get(), &model->GetTransform());
  EXPECT_EQ(RigField("_minDistanceToTarget").As<float>(), 3.0f);
  EXPECT_EQ(RigField("_maxDistanceToTarget").As<float>(), 12.0f);
  EXPECT_EQ(RigField("_maxCameraAngle").As<float>(), 25.0f);
  EXPECT_EQ(RigField("_useZoom").As<bool>(), c.useZoom);
  EXPECT_FLOAT_EQ(rig->CameraZoom(), c.useZoom ? 0.4f : 0.0f);
  EXPECT_EQ(RigField("_allowPenetrating").As<bool>(), c.allowPenetrating);
  EXPECT_EQ(rig->GetComponent<platform::SphereCollider>() == nullptr, c.allowPenetrating);
  EXPECT_EQ(rig->GetComponent<platform::Rigidbody>() == nullptr, c.allowPenetrating);
  EXPECT_EQ(RigField("_alignAimTargetMode").As<platform::EnumValue>().value,
            static_cast<int32_t>(c.keepAimOffsetMode));
  EXPECT_EQ(RigField("_fixedCameraDirection").As<bool>(), c.fixedCameraDirection);
  for (platform::Camera* camera : {&Camera1(), &Camera2()}) {
    platform::VirtualCamera* vcam = camera->GetComponent<platform::CameraBrain>()->ActiveVirtualCamera();
    EXPECT_EQ(vcam->GetComposer() == nullptr, c.disableAim);
    EXPECT_EQ(vcam->GetComponent<Duoscope::AutoFocusOffset>()->Mode() == Duoscope::AutoFocusOffset::FocusMode::Nearest,
              c.disableAim || c.autoFocusNearest);
  }
  EXPECT_EQ(sun->GetTransform().Parent(), c.lightOnModel ? &model->GetTransform() : nullptr);
  EXPECT_LT(platform::Quaternion::Angle(sun->GetTransform().Rotation(), platform::Quaternion::Euler(40, 30, 0)), 1e-3f);
}

using Aim = Duoscope::CameraHolder::AlignAimTargetMode;
INSTANTIATE_TEST_SUITE_P(
    Modes, SetUp,
    ::testing::Values(
        SetUpCase{"OrbitalAroundAxisX", Mode::OrbitalAroundAxisX, true, false, false, false, Aim::CameraPositionX,
                  false, false},
        SetUpCase{"OrbitalAroundAxisY", Mode::OrbitalAroundAxisY, true, false, false, false, Aim::CameraPositionY,
                  false, false},
        SetUpCase{"InRoom", Mode::OrbitalAroundAxisYInRoom, true, true, false, true, Aim::CameraPositionY, false,
                  false},
        SetUpCase{"FixedCameraDirection", Mode::OrbitalAroundAxisYWithFixedCameraDirection, true, true, true, true,
                  Aim::None, false, false},
        SetUpCase{"TiltableCameraDirection", Mode::OrbitalAroundAxisYWithTiltableCameraDirection, true, true, false,
                  true, Aim::CameraPositionY, false, false},
        SetUpCase{"Free", Mode::Free, false, true, false, false, Aim::None, false, false},
        SetUpCase{"OnTheLine", Mode::OnTheLine, true, false, false, true, Aim::None, true, true},
        SetUpCase{"OnTheLineWithTranslation", Mode::OnTheLineWithTranslation, true, false, true, false, Aim::None, true,
                  false},
        SetUpCase{"OnTheLineWithRotationY", Mode::OnTheLineWithRotationY, true, false, true, false, Aim::None, true,
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// >>pivot and tap rays

// In Free mode the wheel and the pinch dolly toward the pivot picked when the
// gesture began: the rig swings a little toward it. A box sits on camera 1's
// ray through an empty point of the upper view.
struct PivotCase {
  const char* name;
  bool pinch;  // else the wheel
  float distance;
  const char* layer;
  bool picked;
};

void PrintTo(const PivotCase& c, std::ostream* os) { *os << c.name; }

class PivotPick : public testing_support::PlayScene, public ::testing::WithParamInterface<PivotCase> {
 protected:
  PivotPick() : PlayScene(Mode::Free) {}
};

TEST_P(PivotPick, TheGesturesStartPicksWhatLiesUnderItWithinAHundredUnits) {
  const PivotCase& c = GetParam();
  const Vector3 point{200, 2100, 0};
  platform::SceneObject& box = platform::SceneObject::Create("Box");
  box.SetLayer(Layer(c.layer));
  box.GetTransform().SetPosition(Camera1().ScreenPointToRay(point).GetPoint(c.distance));
  box.AddComponent<platform::BoxCollider>();
  Frames(1);
  platform::Transform& rigTransform = rig->GetTransform();
  // How far the heading is off the box, seen from where the rig stood.
  Vector3 from = rigTransform.Position();
  const auto offBox = [&] { return Vector3::Angle(rigTransform.Forward(), box.GetTransform().Position() - from); };
  const Vector3 heading = rigTransform.Forward();
  const float before = offBox();

  if (c.pinch) {
    // Both fingers and the point between them lie on the box.
    platform::Touch a;
    a.position = {point.x - 3, point.y};
    platform::Touch b;
    b.position = {point.x + 3, point.y};
    input.SetTouches({a, b});
    input.Press(point);
    Frames(1);
    a.position.x -= 5;
    a.deltaPosition = {-5, 0};
    b.position.x += 5;
    b.deltaPosition = {5, 0};
    input.SetTouches({a, b});
    Frames(1);
  } else {
    input.MoveTo(point);
    input.Scroll({0, 1});
    Frames(1);
  }
  if (!c.picked) {
    EXPECT_EQ(rigTransform.Forward(), heading);
    return;
  }
  EXPECT_LT(offBox(), before - 0.05f);
  if (!c.pinch) {
    // The pivot is the one picked when the scroll began, wherever the pointer goes.
    input.MoveTo({1000, 2300, 0});
    input.Scroll({0, 1});
    from = rigTransform.Position();
    const float now = offBox();
    Frames(1);
    EXPECT_LT(offBox(), now - 0.05f);
  }
}

INSTANTIATE_TEST_SUITE_P(Gestures, PivotPick,
                         ::testing::Values(PivotCase{"WheelPicksAtTheScrollsStart", false, 50, "Default", true},
                                           PivotCase{"PinchPicksAtItsStart", true, 50, "Default", true},
                                           PivotCase{"ReachesNinetyNineUnits", false, 99, "Default", true},
                                           PivotCase{"NotAHundredAndOne", false, 101, "Default", false},
                                           PivotCase{"AnyViewLayer", false, 50, "Cam2", true},
                                           PivotCase{"NotIgnoreRaycast", false, 50, "Ignore Raycast", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A tap reaches 1.5 times the rig's maximum distance: camera 1's piece,
// shrunk to a speck on the tap ray, is selected only within that reach.
struct ReachCase {
  const char* name;
  float maxDistanceToTarget;
  float distance;
  bool selected;
};

void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.name; }

class TapReach : public testing_support::PlayScene, public ::testing::WithParamInterface<ReachCase> {
 protected:
  TapReach()
      : PlayScene(Mode::OrbitalAroundAxisX,
                  [](Duoscope::DuoscopeUIHandler& h) { h.maxDistanceToTarget = GetParam().maxDistanceToTarget; }) {}
};

TEST_P(TapReach, ATapReachesOneAndAHalfTimesTheMaximumDistance) {
  const ReachCase& c = GetParam();
  const Vector3 point{200, 2100, 0};
  onlyCam1->GetTransform().SetLocalScale(Vector3::One() * 0.01f);
  onlyCam1->GetTransform().SetPosition(Camera1().ScreenPointToRay(point).GetPoint(c.distance));
  TapAndResolve(point);
  EXPECT_EQ(onlyCam1->GetSceneObject().Layer(), Layer(c.selected ? "Default" : "Cam1"));
}

INSTANTIATE_TEST_SUITE_P(Distances, TapReach,
                         ::testing::Values(ReachCase{"FourteenAndAHalfOfFifteen", 10, 14.5f, true},
                                           ReachCase{"FifteenAndAHalfOfFifteen", 10, 15.5f, false},
                                           ReachCase{"FiveAndAHalfOfSix", 4, 5.5f, true},
                                           ReachCase{"SixAndAHalfOfSix", 4, 6.5f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// How the finish returns the rig: home to its default position with the rig
// off, back to the default zoom, or not at all.
enum class Return { Home, Zoom, None };

struct FinishCase {
  const char* name;
  Mode mode;
  Return rigReturn;
  bool resetsAimOffsets;  // only where there are composers to reset
};

void PrintTo(const FinishCase& c, std::ostream* os) { *os << c.name; }

class Finish : public testing_support::PlayScene, public ::testing::WithParamInterface<FinishCase> {
 protected:
  Finish() : PlayScene(GetParam().mode) {}
};

TEST_P(Finish, TheViewsMergeInEveryModeAndTheRigReturnsAsTheModeSays) {
  const FinishCase& c = GetParam();
  // Off its default zoom (ignored in Free, whose zoom is off) and position.
  rig->SetCameraZoom(0.9f);
  rig->GetTransform().SetPosition(rig->GetTransform().Position() + Vector3{1, 0, 0});
  Frames(1);
  std::vector<platform::Composer*> composers;
  for (platform::Camera* camera : {&Camera1(), &Camera2()}) {
    if (platform::Composer* composer = ComposerOf(*camera)) composers.push_back(composer);
  }
  for (platform::Composer* composer : composers) composer->SetTrackedObjectOffset({0.3f, 0.3f, 0.3f});
  const Vector3 before = rig->GetTransform().Position();
  const float zoomBefore = rig->CameraZoom();
  ASSERT_FALSE(confetti->IsPlaying());

  Duoscope::EventManager::Instance()->TriggerEvent(Duoscope::Consts::Event_OnAllDifferentPartFound);
  EXPECT_FALSE(handler->TouchEnabled());
  EXPECT_TRUE(confetti->IsPlaying());
  EXPECT_EQ(rig->Enabled(), c.rigReturn != Return::Home);
  for (platform::Composer* composer : composers) {
    EXPECT_EQ(composer->TrackedObjectOffset(), c.resetsAimOffsets ? Vector3::Zero() : Vector3(0.3f, 0.3f, 0.3f));
  }

  Frames(92);
  EXPECT_FALSE(Camera1().Enabled());
  EXPECT_EQ(Camera2().ViewportRect(), (platform::Rect{0, 0, 1, 1}));
  EXPECT_NEAR(separator->AnchoredPosition().y, 10 + 2340 * 0.5f, 1e-3f);
  Frames(100);
  switch (c.rigReturn) {
    case Return::Home:
      EXPECT_NEAR((rig->GetTransform().Position() - rig->DefaultPosition()).Magnitude(), 0.0f, 1e-4f);
      break;
    case Return::Zoom:
      EXPECT_NEAR(rig->CameraZoom(), handler->defaultCameraZoom, 1e-4f);
      break;
    case Return::None:
      EXPECT_EQ(rig->GetTransform().Position(), before);
      EXPECT_EQ(rig->CameraZoom(), zoomBefore);
      break;
  }
}

// Free mode runs the zoom animation, but its rig ignores zoom writes: it stays.
INSTANTIATE_TEST_SUITE_P(
    Modes, Finish,
    ::testing::Values(FinishCase{"OrbitalAroundAxisX", Mode::OrbitalAroundAxisX, Return::Home, true},
                      FinishCase{"OrbitalAroundAxisY", Mode::OrbitalAroundAxisY, Return::Home, true},
                      FinishCase{"InRoom", Mode::OrbitalAroundAxisYInRoom, Return::Home, true},
                      FinishCase{"FixedCameraDirection", Mode::OrbitalAroundAxisYWithFixedCameraDirection, Return::Home,
                                 true},
                      FinishCase{"Tiltable", Mode::OrbitalAroundAxisYWithTiltableCameraDirection, Return::None, false},
                      FinishCase{"Free", Mode::Free, Return::None, false},
                      FinishCase{"OnTheLine", Mode::OnTheLine, Return::Zoom, false},
                      FinishCase{"OnTheLineWithTranslation", Mode::OnTheLineWithTranslation, Return::Zoom, false},
                      FinishCase{"OnTheLineWithRotationY", Mode::OnTheLineWithRotationY, Return::Zoom, false}),
    [](const auto& info) { return std::string(info.param.name); });

class FinishZoom : public testing_support::PlayScene {
 protected:
  FinishZoom() : PlayScene(Mode::OnTheLine) {}
};

TEST_F(FinishZoom, HalfwayTheZoomHasCoveredTheEasedShareOfTheWay) {
  rig->SetCameraZoom(0.9f);
  const float start = rig->CameraZoom();
  Duoscope::EventManager::Instance()->TriggerEvent(Duoscope::Consts::Event_OnAllDifferentPartFound);
  Frames(90);
  const float share = 0.5f * (1 - std::cos(3.14159265f * 0.75f));  // about 0.854
  EXPECT_NEAR(rig->CameraZoom(), start + (0.5f - start) * share, 1e-3f);
  Frames(95);
  EXPECT_NEAR(rig->CameraZoom(), 0.5f, 1e-4f);
}

}  // namespace

namespace {

struct SplitCase {
  int screenHeight;
  float pressY;
  bool selected;  // camera 1's piece on the ray: only camera 1 can select it
};

class ScreenSplit : public testing_support::PlayScene, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(ScreenSplit, HalfTheScreenInWholePixelsBelongsToCameraOne) {
  const SplitCase& c = GetParam();
  platform::Screen::SetSize(1080, c.screenHeight);
  Frames(1);
  const Vector3 point{540, c.pressY, 0};
  onlyCam1->GetTransform().SetPosition(Camera1().ScreenPointToRay(point).GetPoint(8));
  TapAndResolve(point);
  EXPECT_EQ(onlyCam1->GetSceneObject().Layer(), Layer(c.selected ? "Default" : "Cam1"));
}

INSTANTIATE_TEST_SUITE_P(Heights, ScreenSplit,
                         ::testing::Values(SplitCase{1080, 540.0f, true}, SplitCase{1080, 539.9f, false},
                                           SplitCase{1081, 540.0f, true}, SplitCase{1081, 539.9f, false}));

TEST(TestButton, HiddenInEditorRunsAndReleaseBuildsAndSwitchesScenesInDebugBuilds) {
  struct Run {
    bool editor;
    bool debug;
  };
  for (const Run run : {Run{false, false}, Run{true, true}, Run{false, true}}) {
    SCOPED_TRACE(testing::Message() << "editor " << run.editor << ", debug " << run.debug);
    platform::Application::SetEditorOverride(run.editor);
    platform::Application::SetDebugBuildOverride(run.debug);
    engine::World world;
    int loaded = -1;
    world.SetSceneBuilder([&](int index) { loaded = index; });
    platform::SceneObject& buttonObject = platform::SceneObject::Create("TestButton");
    auto& button = buttonObject.AddComponent<platform::Button>();
    // A bare rig is enough: only the button is looked at here.
    platform::SceneObject& screen = platform::SceneObject::Create("Screen");
    auto& handler = screen.AddComponent<Duoscope::DuoscopeUIHandler>();
    handler.switchSceneTestButton = button;
    handler.target = screen.GetTransform();
    handler.cameraHolder = platform::SceneObject::Create("Rig").AddComponent<Duoscope::CameraHolder>();
    world.Step(1.0 / 60);
    const bool shown = !run.editor && run.debug;
    EXPECT_EQ(buttonObject.ActiveSelf(), shown);
    if (shown) {
      button.Click();
      world.Step(1.0 / 60);
      EXPECT_EQ(loaded, 0);  // a scene made in code has build index -1: (-1 + 1) mod 2
    }
  }
  platform::Application::SetEditorOverride(std::nullopt);
  platform::Application::SetDebugBuildOverride(std::nullopt);
}

}  // namespace

namespace {

class OnTheLine : public testing_support::PlayScene {
 protected:
  OnTheLine() : PlayScene(Mode::OnTheLine) {}
  // Drags the pointer in the upper view by (dx, dy) pixels over one frame.
  void Drag(float dx, float dy) {
    input.Press({540, 1500, 0});
    Frames(2);
    input.MoveTo({540 + dx, 1500 + dy, 0});
    Frames(1);
    input.Release();
    Frames(30);
  }
  float TurnedBy(const platform::Quaternion& before) const {
    return platform::Quaternion::Angle(before, model->GetTransform().Rotation());
  }
};

TEST_F(OnTheLine, AVerticalDragTiltsTheModelAboutTheCamerasRightAxis) {
  const platform::Quaternion before = model->GetTransform().Rotation();
  Drag(0, 30);
  EXPECT_GT(TurnedBy(before), 1.0f);
}

TEST_F(OnTheLine, ATiltIsDroppedWhenTheModelsUpWouldComeWithinFiveDegreesOfTheView) {
  // The model's up axis points along the view: any further tilt toward it is dropped.
  model->GetTransform().SetRotation(platform::Quaternion::LookRotation(Camera1().Up() * -1.0f, Camera1().Forward()));
  const platform::Quaternion before = model->GetTransform().Rotation();
  Drag(0, 30);
  EXPECT_LT(TurnedBy(before), 0.01f);
  Drag(30, 0);  // turning about its own up axis still works
  EXPECT_GT(TurnedBy(before), 1.0f);
}

}  // namespace
