// The post-processing extension: the depth-of-field focus distance of the
// camera that shows its virtual camera.

#include <gtest/gtest.h>

#include "VcamScene.h"
#include "platform/engine.h"

namespace {

using namespace vcam_testing;
using platform::CreateDataObject;
using platform::PostProcessingExtension;
using platform::PostProcessProfile;
using Tracking = PostProcessingExtension::FocusTrackingMode;

// The way automatic focus drives the extension: a frame hook sets the offset.
class OffsetPerFrame final : public platform::Component {
  DUOSCOPE_COMPONENT(OffsetPerFrame, platform::Component)
 protected:
  void OnFrame() override {
    GetComponent<PostProcessingExtension>()->SetFocusOffset(static_cast<float>(platform::Time::FrameCount()));
  }
};
DUOSCOPE_DEFINE_COMPONENT(OffsetPerFrame)
void OffsetPerFrame::Reflect(platform::TypeBuilder<OffsetPerFrame>& /*type*/) {}

class Focus : public VcamScene {
 protected:
  // A camera that starts far away and is placed at (0, 0, -2) this frame,
  // looking at a target at (0, 0, 8): 10 units once placed.
  void SetUp() override {
    camera = &NewCamera({"Default"});
    camera->GetTransform().SetPosition({0, 0, 50});
    virtualCamera = &NewVirtualCamera("Default", 10, {0, 0, -2});
    virtualCamera->SetLookAt(NewTarget({0, 0, 8}));
    extension = &virtualCamera->GetSceneObject().AddComponent<PostProcessingExtension>();
    profile = &CreateDataObject<PostProcessProfile>();
    profile->AddDepthOfField().SetFocusDistance(7);
    extension->SetProfile(profile);
  }

  Camera* camera = nullptr;
  VirtualCamera* virtualCamera = nullptr;
  PostProcessingExtension* extension = nullptr;
  PostProcessProfile* profile = nullptr;
};

TEST_F(Focus, EachTrackingModeGivesItsDistanceNeverBelowZero) {
  struct Case {
    Tracking mode;
    float offset;
    float expected;
  };
  for (const Case& c : {
           Case{Tracking::LookAtTarget, 2, 12},
           Case{Tracking::LookAtTarget, -4, 6},
           Case{Tracking::LookAtTarget, -15, 0},
           Case{Tracking::Camera, 3, 3},
           Case{Tracking::Camera, -1, 0},
           Case{Tracking::None, 2, 7},  // the profile's own distance
       }) {
    SCOPED_TRACE(testing::Message() << platform::EnumName(c.mode) << " offset " << c.offset);
    profile->GetDepthOfField()->SetFocusDistance(7);
    extension->SetFocusTracking(c.mode);
    extension->SetFocusOffset(c.offset);
    Frames(1);
    EXPECT_FLOAT_EQ(camera->FocusDistance(), c.expected);
    EXPECT_FLOAT_EQ(profile->GetDepthOfField()->FocusDistance(), c.expected);
    EXPECT_FLOAT_EQ(extension->FocusDistance(), c.expected);
    EXPECT_TRUE(camera->DepthOfFieldEnabled());
  }
}

TEST_F(Focus, TheProfilesApertureReachesTheCamera) {
  profile->GetDepthOfField()->SetAperture(11);
  Frames(1);
  EXPECT_FLOAT_EQ(camera->Aperture(), 11.0f);
  // Without a depth-of-field setting the camera keeps its own.
  profile->RemoveDepthOfField();
  camera->SetAperture(4);
  Frames(1);
  EXPECT_FLOAT_EQ(camera->Aperture(), 4.0f);
  EXPECT_FALSE(camera->DepthOfFieldEnabled());
}

TEST_F(Focus, AnOffsetWrittenInTheFramePassIsFocusedInTheSameFrame) {
  virtualCamera->GetSceneObject().AddComponent<OffsetPerFrame>();
  extension->SetFocusTracking(Tracking::Camera);
  Frames(3);
  EXPECT_FLOAT_EQ(camera->FocusDistance(), 3.0f);
}

TEST_F(Focus, TheProfileDecidesWhetherTheCameraBlurs) {
  extension->SetFocusTracking(Tracking::Camera);
  extension->SetFocusOffset(4);
  profile->GetDepthOfField()->SetEnabled(false);
  Frames(1);
  EXPECT_FALSE(camera->DepthOfFieldEnabled());
  EXPECT_FLOAT_EQ(camera->FocusDistance(), 4.0f);

  profile->RemoveDepthOfField();  // no setting: the camera still gets its focus
  extension->SetFocusOffset(5);
  Frames(1);
  EXPECT_FALSE(camera->DepthOfFieldEnabled());
  EXPECT_FLOAT_EQ(camera->FocusDistance(), 5.0f);

  extension->SetFocusTracking(Tracking::None);  // nothing to take the distance from
  Frames(1);
  EXPECT_FLOAT_EQ(camera->FocusDistance(), 5.0f);
}

TEST_F(Focus, AVirtualCameraThatNoBrainShowsFocusesNothing) {
  extension->SetFocusTracking(Tracking::Camera);
  extension->SetFocusOffset(4);
  virtualCamera->GetSceneObject().SetLayer(Layers::NameToLayer("Cam2"));  // the camera sees only Default
  Frames(1);
  EXPECT_FLOAT_EQ(camera->FocusDistance(), 10.0f);  // the camera's default, untouched
  EXPECT_FALSE(camera->DepthOfFieldEnabled());
}

}  // namespace
