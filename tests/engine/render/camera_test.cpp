/*
 * Checks how a camera turns world points into viewport fractions, screen pixels and rays, and back
 * again. Two cameras share one screen, one above the other, so each conversion has to go through
 * the camera's own rectangle and not the whole screen. The fixture builds that pair afresh for
 * each test, which then moves, masks, tags, disables or copies them as it needs. Later tests cover
 * layer masks, the choice of main camera, drawing order and copying. The last one works on the
 * screen settings alone, without the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/math_test_support.h"
#include "platform/render.h"
#include "support/TestWorld.h"

namespace {

using namespace platform;

// The play screen: a 1080 x 2340 phone, camera 1 on the upper half, camera 2
// on the lower half, both looking along +z from different places.
class SplitCameras : public testing_support::TestWorld {
 protected:
  // Viewport rectangles are fractions of the screen measured from the bottom left, so camera 1
  // covers pixel rows 1170 to 2340 and camera 2 rows 0 to 1170. Camera 1 is also pitched and
  // turned, so a conversion that ignored rotation would fail on it even if it passed on camera 2.
  // Camera 1 is made first, and the tests of the main camera and of the camera list rely on that
  // order.
  SplitCameras() {
    Screen::SetSize(1080, 2340);
    camera1 = &MakeCamera("Camera1", {0, 0.5f, 1, 0.5f});
    camera2 = &MakeCamera("Camera2", {0, 0, 1, 0.5f});
    camera1->GetTransform().SetPosition({1, 2, -10});
    camera1->GetTransform().SetEulerAngles({20, 30, 0});
    camera2->GetTransform().SetPosition({-3, 0, -8});
  }

  static Camera& MakeCamera(const char* name, Rect viewport) {
    Camera& camera = SceneObject::Create(name).AddComponent<Camera>();
    camera.SetViewportRect(viewport);
    return camera;
  }

  // Not owned here: the cameras belong to their scene objects, so a pointer must not be followed
  // once its object has been destroyed.
  Camera* camera1 = nullptr;
  Camera* camera2 = nullptr;
};

TEST_F(SplitCameras, PointsOnTheForwardAxisMapToTheCentreOfTheirOwnHalf) {
  struct Case {
    Camera* camera;
    float screenY;
  };
  // The centre rows are 1170 + 1170 / 2 = 1755 and 1170 / 2 = 585.
  for (const Case& c : {Case{camera1, 1755}, Case{camera2, 585}}) {
    const Vector3 onAxis = c.camera->GetTransform().Position() + c.camera->Forward() * 7.5f;
    // The z of a viewport or screen point is the distance ahead of the camera in world units, here
    // 7.5, not a depth scaled to 0..1.
    EXPECT_NEAR_MATH_TOL(c.camera->WorldToViewportPoint(onAxis), Vector3(0.5f, 0.5f, 7.5f), 1e-4f);
    EXPECT_NEAR_MATH_TOL(c.camera->WorldToScreenPoint(onAxis), Vector3(540, c.screenY, 7.5f), 1e-2f);
  }
}

TEST_F(SplitCameras, ScreenToViewportIsRelativeToTheCamerasOwnRectangle) {
  EXPECT_NEAR_MATH(camera2->ScreenToViewportPoint({0, 0, 3}), Vector3(0, 0, 3));
  EXPECT_NEAR_MATH(camera2->ScreenToViewportPoint({1080, 1170, 0}), Vector3(1, 1, 0));
  EXPECT_NEAR_MATH(camera1->ScreenToViewportPoint({540, 1170, 0}), Vector3(0.5f, 0, 0));
  EXPECT_NEAR_MATH(camera1->ScreenToViewportPoint({270, 2340, 0}), Vector3(0.25f, 1, 0));
  // The lower camera's view is a point of camera 1's viewport below 0.
  EXPECT_NEAR_MATH(camera1->ScreenToViewportPoint({540, 585, 0}), Vector3(0.5f, -0.5f, 0));
  // The aspect comes from the camera's own 1080 x 1170 pixels; the whole screen would give 1080 /
  // 2340.
  EXPECT_NEAR(camera1->Aspect(), 1080.0f / 1170.0f, 1e-6f);
}

TEST_F(SplitCameras, TheRayThroughTheUpperCentreRunsAlongCameraOnesForwardAxis) {
  const Ray ray = camera1->ScreenPointToRay({540, 1755, 0});
  EXPECT_NEAR_MATH(ray.direction, camera1->Forward());
  const Vector3 position = camera1->GetTransform().Position();
  // It starts on the near plane, on the axis.
  EXPECT_NEAR_MATH(ray.origin, position + camera1->Forward() * camera1->NearClipPlane());
}

TEST_F(SplitCameras, APointBelowCameraOnesViewHasViewportYBelowZero) {
  // 10 units ahead and further below the axis than the half field of view reaches.
  const float below = std::tan(30.0f * Mathf::Deg2Rad) * 10.0f * 1.2f;
  const Transform& t = camera1->GetTransform();
  // With a half angle of 30 degrees the view ends about 5.77 below the axis at this distance and
  // the point lies about 6.93 below it, so viewport y is 0.5 - 0.5 * 1.2 = -0.1.
  const Vector3 point = t.Position() + camera1->Forward() * 10.0f - camera1->Up() * below;
  const Vector3 viewport = camera1->WorldToViewportPoint(point);
  EXPECT_LT(viewport.y, 0.0f);
  EXPECT_NEAR(viewport.x, 0.5f, 1e-4f);
  EXPECT_NEAR(viewport.z, 10.0f, 1e-4f);
  // It lands in the lower half of the screen, where camera 2 draws.
  const Vector3 screen = camera1->WorldToScreenPoint(point);
  EXPECT_LT(screen.y, 1170.0f);
  // Both rectangles are 1170 pixels high and meet at row 1170, so one viewport unit is the same
  // length in each. A y of -0.1 for camera 1 is row 1053, which is 0.9 for camera 2.
  EXPECT_NEAR(camera2->ScreenToViewportPoint(screen).y, 1.0f + viewport.y, 1e-4f);
}

TEST_F(SplitCameras, ScreenAndWorldRoundTripAtADistance) {
  const Vector3 points[] = {{0, 0, 0}, {3, -1, 4}, {-2, 5, 20}, {1, 2, -9}};
  for (Camera* camera : {camera1, camera2}) {
    for (const Vector3& world : points) {
      const Vector3 screen = camera->WorldToScreenPoint(world);
      // A point behind the camera or not past the near plane has no pixel to come back from. The
      // last point is such a case for camera 2, which stands at z = -8 and looks along +z: its
      // depth is -1.
      if (screen.z <= camera->NearClipPlane()) continue;
      EXPECT_NEAR_MATH_TOL(camera->ScreenToWorldPoint(screen), world, 1e-3f) << camera->Name();
      EXPECT_NEAR_MATH_TOL(camera->ViewportToWorldPoint(camera->WorldToViewportPoint(world)), world, 1e-3f);
      // The ray through the point's pixel passes through the point.
      const Ray ray = camera->ScreenPointToRay(screen);
      // Measured from the ray's origin, which is on the near plane, so this is not the point's
      // distance from the camera. The dot product is a length only because the direction is a unit
      // vector.
      const float along = Vector3::Dot(world - ray.origin, ray.direction);
      EXPECT_NEAR_MATH_TOL(ray.GetPoint(along), world, 1e-3f) << camera->Name();
    }
  }
  // The other way: a pixel at a depth comes back as the same pixel and depth.
  const Vector3 pixel{200, 1500, 6};
  EXPECT_NEAR_MATH_TOL(camera1->WorldToScreenPoint(camera1->ScreenToWorldPoint(pixel)), pixel, 1e-2f);
}

TEST_F(SplitCameras, TheMatricesDrawWhereTheConversionsPoint) {
  // What the backend draws with must agree with picking and screen points.
  const Matrix4x4 viewProjection = camera1->ProjectionMatrix() * camera1->WorldToCameraMatrix();
  for (const Vector3& world : {Vector3{0, 0, 0}, Vector3{3, -1, 4}, Vector3{-2, 5, 20}}) {
    const Vector4 clip = viewProjection * Vector4{world.x, world.y, world.z, 1};
    const Vector3 viewport = camera1->WorldToViewportPoint(world);
    // Clip w carries the distance ahead of the camera, the same value the viewport point has as z.
    EXPECT_NEAR(clip.w, viewport.z, 1e-3f);
    // Dividing by w gives -1..1 across the view; halving and adding 0.5 brings that to the
    // viewport's 0..1.
    EXPECT_NEAR(clip.x / clip.w * 0.5f + 0.5f, viewport.x, 1e-4f);
    EXPECT_NEAR(clip.y / clip.w * 0.5f + 0.5f, viewport.y, 1e-4f);
  }
  // Near and far planes land on the ends of OpenGL's depth range.
  const Vector3 position = camera1->GetTransform().Position();
  for (const auto& [distance, ndcZ] : {std::pair{camera1->NearClipPlane(), -1.0f}, std::pair{camera1->FarClipPlane(), 1.0f}}) {
    const Vector3 p = position + camera1->Forward() * distance;
    EXPECT_NEAR(viewProjection.MultiplyPoint(p).z, ndcZ, 1e-3f);
  }
}

TEST_F(SplitCameras, TheCameraAxesFollowItsTransform) {
  camera2->GetTransform().SetEulerAngles({0, 90, 0});
  EXPECT_NEAR_MATH(camera2->Forward(), Vector3(1, 0, 0));
  EXPECT_NEAR_MATH(camera2->Right(), Vector3(0, 0, -1));
  EXPECT_NEAR_MATH(camera2->Up(), Vector3(0, 1, 0));
  // A point to its right is on the right of its view.
  EXPECT_GT(camera2->WorldToViewportPoint(camera2->GetTransform().Position() + Vector3(5, 0, -1)).x, 0.5f);
}

TEST_F(SplitCameras, ViewLayersDecideWhatEachCameraSees) {
  const int32_t cam1 = Layers::NameToLayer("Cam1");
  const int32_t cam2 = Layers::NameToLayer("Cam2");
  camera1->SetCullingMask(Layers::GetMask({"Default", "Cam1"}));
  camera2->SetCullingMask(Layers::GetMask({"Default", "Cam2"}));
  SceneObject& part = SceneObject::Create("part");
  struct Case {
    int32_t layer;
    bool byCamera1, byCamera2;
  };
  // The default layer is in both masks, each camera's own layer in one, and the hidden layer in
  // neither.
  for (const Case& c : {Case{Layers::kDefault, true, true}, Case{cam1, true, false}, Case{cam2, false, true},
                        Case{Layers::NameToLayer("Hidden"), false, false}}) {
    part.SetLayer(c.layer);
    EXPECT_EQ(camera1->Sees(part), c.byCamera1) << "layer " << c.layer;
    EXPECT_EQ(camera2->Sees(part), c.byCamera2) << "layer " << c.layer;
  }
  EXPECT_TRUE(MakeCamera("new", {0, 0, 1, 1}).Sees(part)) << "a new camera sees every layer";
}

TEST_F(SplitCameras, MainIsTheFirstEnabledTaggedCameraOnAnActiveObject) {
  EXPECT_EQ(Camera::Main(), nullptr);
  camera1->GetSceneObject().SetTag("MainCamera");
  camera2->GetSceneObject().SetTag("MainCamera");
  // Both carry the tag now, and the one created first wins.
  EXPECT_EQ(Camera::Main(), camera1);
  camera1->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), camera2);
  camera1->SetEnabled(true);
  camera1->GetSceneObject().SetActive(false);
  EXPECT_EQ(Camera::Main(), camera2);
  // No frame runs before the next check, so a destroyed camera has to drop out at once. Camera 1
  // is still inactive here, which leaves none to find.
  Destroy(camera2->GetSceneObject());
  EXPECT_EQ(Camera::Main(), nullptr);
  camera1->GetSceneObject().SetActive(true);
  EXPECT_EQ(Camera::Main(), camera1);
}

TEST_F(SplitCameras, AllCamerasListsTheLiveOnesAndDepthGivesTheDrawingOrder) {
  camera1->SetDepth(1);
  camera2->SetDepth(-1);
  Camera& off = MakeCamera("off", {0, 0, 1, 1});
  off.SetEnabled(false);
  // In order of creation, with the disabled camera left out; by depth, the lower value comes
  // first, so -1 is ahead of 1.
  EXPECT_EQ(Camera::AllCameras(), (std::vector<Camera*>{camera1, camera2}));
  EXPECT_EQ(Camera::AllCamerasByDepth(), (std::vector<Camera*>{camera2, camera1}));
}

TEST_F(SplitCameras, ATemplateCopyKeepsTheCameraSettings) {
  camera1->SetCullingMask(Layers::GetMask({"Default", "Cam1"}));
  camera1->SetFieldOfView(40);
  camera1->SetNearClipPlane(0.1f);
  camera1->SetFarClipPlane(200);
  camera1->SetDepth(3);
  camera1->SetFocusDistance(4.5f);
  camera1->SetDepthOfFieldEnabled(true);
  Camera* copy = Instantiate(camera1->GetSceneObject()).GetComponent<Camera>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->CullingMask(), camera1->CullingMask());
  EXPECT_EQ(copy->ViewportRect(), camera1->ViewportRect());
  EXPECT_EQ(copy->FieldOfView(), 40);
  EXPECT_EQ(copy->NearClipPlane(), 0.1f);
  EXPECT_EQ(copy->FarClipPlane(), 200);
  EXPECT_EQ(copy->Depth(), 3);
  EXPECT_EQ(copy->FocusDistance(), 4.5f);
  EXPECT_TRUE(copy->DepthOfFieldEnabled());
}

TEST(Screen, DefaultsToAPortraitPhoneAndCanBeResized) {
  // Without the fixture there is no context yet, so one is made before the screen is touched.
  engine::ScopedContext context;
  Screen::SetSize(800, 600);
  Screen::SetDpi(96);
  EXPECT_EQ(Screen::Width(), 800);
  EXPECT_EQ(Screen::Height(), 600);
  EXPECT_EQ(Screen::Dpi(), 96);
  Screen::ResetToDefaults();
  EXPECT_EQ(Screen::Width(), 1080);
  EXPECT_EQ(Screen::Height(), 2340);
  EXPECT_EQ(Screen::Dpi(), 420);
}

}  // namespace
