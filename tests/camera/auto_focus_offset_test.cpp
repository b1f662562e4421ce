#include <gtest/gtest.h>

#include "camera/AutoFocusOffset.h"
#include "platform/physics.h"
#include "platform/postfx.h"
#include "platform/render.h"
#include "support/TestWorld.h"

namespace {

using Duoscope::AutoFocusOffset;
using platform::PostProcessingExtension;
using platform::SceneObject;
using platform::Vector3;
using Tracking = PostProcessingExtension::FocusTrackingMode;

// A virtual camera on "Cam1" at the origin looking along +z at a target 10
// units ahead, with a base focus distance of 10.
class AutoFocus : public testing_support::TestWorld {
 protected:
  AutoFocus() {
    SceneObject& target = SceneObject::Create("target");
    target.GetTransform().SetPosition({0, 0, 10});
    SceneObject& object = SceneObject::Create("vcam");
    object.SetLayer(platform::Layers::NameToLayer("Cam1"));
    auto& vcam = object.AddComponent<platform::VirtualCamera>();
    vcam.SetLookAt(target.GetTransform());
    vcam.AddComposer();
    extension = &object.AddComponent<PostProcessingExtension>();
    auto& profile = platform::CreateDataObject<platform::PostProcessProfile>();
    profile.AddDepthOfField().SetFocusDistance(10);
    extension->SetProfile(profile);
    extension->SetFocusTracking(Tracking::LookAtTarget);
    focus = &object.AddComponent<AutoFocusOffset>();
  }

  // A wall across the view at depth z, on a layer.
  SceneObject& Wall(float z, const char* layer = "Default") {
    SceneObject& wall = SceneObject::Create("wall");
    wall.SetLayer(platform::Layers::NameToLayer(layer));
    wall.GetTransform().SetPosition({0, 0, z});
    wall.AddComponent<platform::BoxCollider>().SetSize({20, 20, 0.1f});
    return wall;
  }

  PostProcessingExtension* extension = nullptr;
  AutoFocusOffset* focus = nullptr;
};

TEST_F(AutoFocus, LookAtTargetCorrectsByTheSurfaceBeforeTheTrackedPoint) {
  Wall(8.55f);  // front face at 8.5: 1.5 before the target
  Frames();
  EXPECT_NEAR(extension->FocusOffset(), 8.5f, 1e-4f);
}

TEST_F(AutoFocus, LookAtTargetWithNothingOnTheLineUsesTheBaseDistance) {
  Frames();
  EXPECT_FLOAT_EQ(extension->FocusOffset(), 10.0f);
}

TEST_F(AutoFocus, ATrackedPointAtTheCameraCastsNoRayAndUsesTheBaseDistance) {
  Wall(8.55f);
  Frames();
  ASSERT_NEAR(extension->FocusOffset(), 8.5f, 1e-4f);
  // The aimed point comes to the camera itself: no direction to cast along, so m = 0.
  platform::VirtualCamera& vcam = *focus->GetComponent<platform::VirtualCamera>();
  vcam.LookAt()->SetPosition(vcam.GetTransform().Position());
  Frames();
  EXPECT_FLOAT_EQ(extension->FocusOffset(), 10.0f);
}

// Without a profile, or without its depth of field, the base distance is 0,
// so the offset is minus the gap before the tracked point; without an
// extension the component does nothing at all.
TEST_F(AutoFocus, WithoutAProfileOrDepthOfFieldTheBaseIsZeroAndWithoutAnExtensionNothingRuns) {
  struct Case {
    const char* name;
    bool extension;
    bool profile;
    bool depthOfField;
  };
  Wall(8.55f);  // 1.5 before the tracked point
  for (const Case c : {Case{"no profile", true, false, false}, Case{"no depth of field", true, true, false},
                       Case{"no extension", false, false, false}}) {
    SCOPED_TRACE(c.name);
    SceneObject& object = SceneObject::Create("bare");
    object.SetLayer(platform::Layers::NameToLayer("Cam1"));
    auto& vcam = object.AddComponent<platform::VirtualCamera>();
    vcam.SetLookAt(focus->GetComponent<platform::VirtualCamera>()->LookAt());
    vcam.AddComposer();
    PostProcessingExtension* bare = c.extension ? &object.AddComponent<PostProcessingExtension>() : nullptr;
    if (c.profile) bare->SetProfile(platform::CreateDataObject<platform::PostProcessProfile>());
    if (bare) bare->SetFocusOffset(7);
    object.AddComponent<AutoFocusOffset>();
    Frames();
    if (bare) {
      EXPECT_NEAR(bare->FocusOffset(), -1.5f, 1e-4f);
    }
    EXPECT_TRUE(log.Lines().empty());
    platform::Destroy(object);
  }
}

TEST_F(AutoFocus, NearestMeasuresStraightAheadAndKeepsTheLastValueWithoutAHit) {
  focus->SetMode(AutoFocusOffset::FocusMode::Nearest);
  EXPECT_EQ(extension->FocusTracking(), Tracking::Camera);
  SceneObject& wall = Wall(4.25f);  // front face at 4.2
  Frames();
  EXPECT_NEAR(extension->FocusOffset(), 4.2f, 1e-4f);
  platform::Destroy(wall);
  Frames();
  EXPECT_NEAR(extension->FocusOffset(), 4.2f, 1e-4f);
}

TEST_F(AutoFocus, TheOtherCamerasLayerNeverStopsTheRays) {
  focus->SetMode(AutoFocusOffset::FocusMode::Nearest);
  Wall(3.05f, "Cam2");
  Wall(6.05f, "Cam1");
  Frames();
  EXPECT_NEAR(extension->FocusOffset(), 6.0f, 1e-4f);
}

TEST_F(AutoFocus, SwitchingToNearestSetsCameraTrackingOnce) {
  focus->SetMode(AutoFocusOffset::FocusMode::Nearest);
  extension->SetFocusTracking(Tracking::LookAtTarget);
  focus->SetMode(AutoFocusOffset::FocusMode::Nearest);  // no change: left alone
  EXPECT_EQ(extension->FocusTracking(), Tracking::LookAtTarget);
  focus->SetMode(AutoFocusOffset::FocusMode::LookAtTarget);
  EXPECT_EQ(extension->FocusTracking(), Tracking::LookAtTarget);
  focus->SetMode(AutoFocusOffset::FocusMode::Nearest);
  EXPECT_EQ(extension->FocusTracking(), Tracking::Camera);
}

}  // namespace
