// Which virtual camera each brain shows, and where it puts its camera.

#include <gtest/gtest.h>

#include "VcamScene.h"

namespace {

using namespace vcam_testing;
using platform::Quaternion;

using Brains = VcamScene;

// The virtual cameras stand at different x positions, so a camera's position tells which one it
// follows.
TEST_F(Brains, EachViewShowsTheBestVirtualCameraOnALayerItsCameraSees) {
  Camera& camera1 = NewCamera({"Default", "Cam1"}, "camera 1");
  Camera& camera2 = NewCamera({"Default", "Cam2"}, "camera 2");
  VirtualCamera& own1 = NewVirtualCamera("Cam1", 10, {1, 0, 0});
  VirtualCamera& own2 = NewVirtualCamera("Cam2", 10, {2, 0, 0});
  VirtualCamera& shared = NewVirtualCamera("Default", 5, {3, 0, 0});
  // Has the highest priority, but neither camera's mask includes its layer, so it must not win.
  NewVirtualCamera("Hidden", 100, {4, 0, 0});

  EXPECT_EQ(BrainOf(camera1).ActiveVirtualCamera(), &own1);
  EXPECT_EQ(BrainOf(camera2).ActiveVirtualCamera(), &own2);
  // The brain's choice is up to date without a frame, but the camera is moved to it when one runs.
  Frames(1);
  ExpectNear(camera1.GetTransform().Position(), {1, 0, 0});
  ExpectNear(camera2.GetTransform().Position(), {2, 0, 0});

  // Off, or on an inactive object: the shared one of lower priority takes over.
  own1.SetEnabled(false);
  own2.GetSceneObject().SetActive(false);
  EXPECT_EQ(BrainOf(camera1).ActiveVirtualCamera(), &shared);
  EXPECT_EQ(BrainOf(camera2).ActiveVirtualCamera(), &shared);
  Frames(1);
  ExpectNear(camera1.GetTransform().Position(), {3, 0, 0});
  ExpectNear(camera2.GetTransform().Position(), {3, 0, 0});

  // None left that the camera sees: it stays where it was.
  shared.GetSceneObject().SetActive(false);
  EXPECT_EQ(BrainOf(camera1).ActiveVirtualCamera(), nullptr);
  Frames(1);
  ExpectNear(camera1.GetTransform().Position(), {3, 0, 0});
}

TEST_F(Brains, HigherPriorityWinsAndTiesGoToTheMostRecentlyEnabled) {
  Camera& camera = NewCamera({"Default"});
  CameraBrain& brain = BrainOf(camera);
  VirtualCamera& first = NewVirtualCamera("Default", 10);
  VirtualCamera& second = NewVirtualCamera("Default", 20);
  EXPECT_EQ(brain.ActiveVirtualCamera(), &second);
  // The new priority counts at once, with no frame in between.
  first.SetPriority(30);
  EXPECT_EQ(brain.ActiveVirtualCamera(), &first);

  second.SetPriority(30);  // a tie: both enabled at creation, second later
  EXPECT_EQ(brain.ActiveVirtualCamera(), &second);
  // Off and on again makes it the most recently enabled, which wins the tie at 30.
  first.SetEnabled(false);
  first.SetEnabled(true);
  EXPECT_EQ(brain.ActiveVirtualCamera(), &first);
  second.GetSceneObject().SetActive(false);
  second.GetSceneObject().SetActive(true);  // reactivating counts as enabling
  EXPECT_EQ(brain.ActiveVirtualCamera(), &second);

  // The destroyed virtual camera drops out of the choice at once, leaving the first without a
  // rival at priority 30.
  Destroy(second);
  EXPECT_EQ(brain.ActiveVirtualCamera(), &first);
}

TEST_F(Brains, TheCameraTakesThePlacementOfAVirtualCameraThatMovesWithItsParent) {
  Camera& camera = NewCamera({"Default"});
  Transform& rig = SceneObject::Create("rig").GetTransform();
  VirtualCamera& virtualCamera = NewVirtualCamera("Default", 10, {0, 1, -5}, &rig);
  virtualCamera.AddStage<platform::TransformBody>();
  // Pitched relative to the rig, so the rig's later turn about y combines with it.
  virtualCamera.GetTransform().SetLocalEulerAngles({10, 0, 0});

  Frames(1);
  ExpectNear(camera.GetTransform().Position(), {0, 1, -5});
  ExpectSameRotation(camera.GetTransform().Rotation(), Quaternion::Euler(10, 0, 0));

  // The rig's own position is added to the turned offset: (4, 0, 0) + (-5, 1, 0) = (-1, 1, 0).
  rig.SetPosition({4, 0, 0});
  rig.SetEulerAngles({0, 90, 0});
  Frames(1);
  // Local (0, 1, -5) turned 90 degrees about y is (-5, 1, 0).
  ExpectNear(camera.GetTransform().Position(), {-1, 1, 0});
  ExpectSameRotation(camera.GetTransform().Rotation(), Quaternion::Euler(10, 90, 0));
  // The virtual camera's state holds the same world position the camera received, not the local
  // offset.
  ExpectNear(virtualCamera.State().position, {-1, 1, 0});
}

}  // namespace
