#include <gtest/gtest.h>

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
};

class Wheel : public testing_support::PlayScene, public ::testing::WithParamInterface<WheelCase> {
 protected:
  Wheel() : PlayScene(GetParam().mode) {}
};

TEST_P(Wheel, OneNotchMovesTheZoomByItsShareOfAFrame) {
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
                      WheelCase{"FreeModeDolliesInstead", Mode::Free, 1.0f, 0.0f}),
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

TEST_F(PlayScreen, AOneFingerDragPansOppositeToTheFingerAndOrbitsAboutTheModel) {
  const Vector3 start = rig->GetTransform().Position();
  input.Press({500, 1500, 0});
  Frames(2);
  input.MoveTo({530, 1500, 0});  // 30 pixels right: pan left along world x by 30 * dt / 2.5
  Frames(1);
  EXPECT_NEAR(rig->GetTransform().Position().x - start.x, -30.0f * (1.0f / 60.0f) / 2.5f, 1e-3f);
  input.Release();
  Frames(30);
}

struct FinishCase {
  const char* name;
  Mode mode;
  bool rigReturns;
};

class Finish : public testing_support::PlayScene, public ::testing::WithParamInterface<FinishCase> {
 protected:
  Finish() : PlayScene(GetParam().mode) {}
};

TEST_P(Finish, TheViewsMergeInEveryModeAndCameraOneGoesOffAtOneAndAHalfSeconds) {
  rig->GetTransform().SetPosition(rig->GetTransform().Position() + Vector3{1, 0, 0});
  Duoscope::EventManager::Instance()->TriggerEvent(Duoscope::Consts::Event_OnAllDifferentPartFound);
  EXPECT_FALSE(handler->TouchEnabled());
  EXPECT_TRUE(confetti->IsPlaying());
  EXPECT_EQ(rig->Enabled(), !GetParam().rigReturns);
  Frames(92);
  EXPECT_FALSE(Camera1().Enabled());
  EXPECT_EQ(Camera2().ViewportRect(), (platform::Rect{0, 0, 1, 1}));
  Frames(100);
  if (GetParam().rigReturns) {
    EXPECT_NEAR((rig->GetTransform().Position() - rig->DefaultPosition()).Magnitude(), 0.0f, 1e-4f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Finish,
    ::testing::Values(FinishCase{"OrbitalAroundAxisX", Mode::OrbitalAroundAxisX, true},
                      FinishCase{"OrbitalAroundAxisY", Mode::OrbitalAroundAxisY, true},
                      FinishCase{"Tiltable", Mode::OrbitalAroundAxisYWithTiltableCameraDirection, false},
                      FinishCase{"Free", Mode::Free, false},
                      FinishCase{"OnTheLine", Mode::OnTheLine, false}),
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

class OrbitY : public testing_support::PlayScene {
 protected:
  OrbitY() : PlayScene(Mode::OrbitalAroundAxisY) {}
};

TEST_F(OrbitY, AHorizontalDragAcrossAViewTurnsTheRigHalfWayRound) {
  const float yaw = rig->GetTransform().EulerAngles().y;
  input.Press({500, 1500, 0});
  Frames(2);
  input.MoveTo({554, 1500, 0});  // a twentieth of the view's width: 9 degrees
  Frames(1);
  const float turned = std::fmod(rig->GetTransform().EulerAngles().y - yaw + 540.0f, 360.0f) - 180.0f;
  EXPECT_NEAR(turned, 9.0f, 0.05f);
}

TEST(TestButton, HiddenInReleaseBuildsAndSwitchesScenesInDebugBuilds) {
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug);
    platform::Application::SetDebugBuildOverride(debug);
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
    EXPECT_EQ(buttonObject.ActiveSelf(), debug);
    if (debug) {
      button.Click();
      world.Step(1.0 / 60);
      EXPECT_EQ(loaded, 0);  // a scene made in code has build index -1: (-1 + 1) mod 2
    }
  }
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
