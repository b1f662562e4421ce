// The pipeline of stages: where they live, one per step, and removing them.

#include <gtest/gtest.h>

#include "VcamScene.h"
#include "platform/engine.h"

namespace {

using namespace vcam_testing;
using platform::Composer;
using platform::HideFlags;
using platform::PipelineContext;
using platform::PipelineStage;
using platform::Quaternion;
using platform::Ref;
using platform::TransformBody;
using platform::VirtualCameraState;

// A noise stage that rolls the camera by a fixed angle and counts its hooks.
class RollNoise final : public PipelineStage {
  DUOSCOPE_COMPONENT(RollNoise, PipelineStage)
 public:
  static constexpr Kind kKind = Kind::Noise;
  // Handing kKind to the base keeps the class constant and the step the stage is filed under the
  // same.
  RollNoise() : PipelineStage(kKind) {}
  int disables = 0;
  int destroys = 0;

 protected:
  void Apply(const PipelineContext& /*context*/, VirtualCameraState& state) override {
    // Multiplying on the right rolls the camera about its own forward axis, so the aim survives: a
    // heading of 45 degrees becomes Euler(0, 45, 10) while Forward() stays as it was.
    state.orientation = state.orientation * Quaternion::Euler(0, 0, 10);
  }
  void OnDisable() override { ++disables; }
  void OnDestroy() override { ++destroys; }
};
DUOSCOPE_DEFINE_COMPONENT(RollNoise)
void RollNoise::Reflect(platform::TypeBuilder<RollNoise>& /*type*/) {}

// A second kind of aim, to show that a step holds one stage.
class StraightAim final : public PipelineStage {
  DUOSCOPE_COMPONENT(StraightAim, PipelineStage)
 public:
  static constexpr Kind kKind = Kind::Aim;
  StraightAim() : PipelineStage(kKind) {}

 protected:
  void Apply(const PipelineContext& /*context*/, VirtualCameraState& state) override {
    state.orientation = Quaternion::Identity();
  }
};
DUOSCOPE_DEFINE_COMPONENT(StraightAim)
void StraightAim::Reflect(platform::TypeBuilder<StraightAim>& /*type*/) {}

using Pipelines = VcamScene;

TEST_F(Pipelines, StagesLiveOnOneHiddenChildAndEachStepHoldsOneStage) {
  VirtualCamera& virtualCamera = NewVirtualCamera("Cam1");
  // The hidden child does not exist until the first stage is added; asking for it, or for a
  // composer, before that gives null.
  EXPECT_EQ(virtualCamera.PipelineObject(), nullptr);
  EXPECT_EQ(virtualCamera.GetComposer(), nullptr);

  TransformBody& body = virtualCamera.AddStage<TransformBody>();
  Composer& composer = virtualCamera.AddComposer();
  SceneObject* pipeline = virtualCamera.PipelineObject();
  ASSERT_NE(pipeline, nullptr);
  EXPECT_EQ(&body.GetSceneObject(), pipeline);
  EXPECT_EQ(&composer.GetSceneObject(), pipeline);
  EXPECT_EQ(pipeline->Parent(), &virtualCamera.GetSceneObject());
  EXPECT_TRUE(platform::HasAllFlags(pipeline->GetHideFlags(), HideFlags::HideInHierarchy));
  // The child must carry its parent's layer, here Cam1.
  EXPECT_EQ(pipeline->Layer(), virtualCamera.GetSceneObject().Layer());
  EXPECT_EQ(composer.GetVirtualCamera(), &virtualCamera);

  EXPECT_EQ(&virtualCamera.AddComposer(), &composer);  // already there: kept
  EXPECT_EQ(virtualCamera.GetStage(PipelineStage::Kind::Aim), &composer);
  composer.SetEnabled(false);  // a disabled stage does not run, but is still the composer
  EXPECT_EQ(virtualCamera.GetStage(PipelineStage::Kind::Aim), nullptr);
  EXPECT_EQ(virtualCamera.GetComposer(), &composer);

  // A Ref tests false once its object is destroyed, so it can still be asked after the
  // replacement, when the plain reference must no longer be used.
  Ref<Composer> replaced = composer;
  // The composer is disabled at this point and GetStage reports the aim step as empty, yet the new
  // stage must still evict it; otherwise two aim stages would sit on the child.
  StraightAim& straight = virtualCamera.AddStage<StraightAim>();
  EXPECT_FALSE(replaced);
  // GetComposer looks for a Composer, not for whatever fills the aim step, so StraightAim does not
  // count.
  EXPECT_EQ(virtualCamera.GetComposer(), nullptr);
  EXPECT_EQ(virtualCamera.GetStage(PipelineStage::Kind::Aim), &straight);
  EXPECT_EQ(virtualCamera.GetStage(PipelineStage::Kind::Body), &body);

  virtualCamera.DestroyStage(PipelineStage::Kind::Aim);
  EXPECT_EQ(virtualCamera.GetStage(PipelineStage::Kind::Aim), nullptr);
  EXPECT_EQ(virtualCamera.GetStage(PipelineStage::Kind::Body), &body);
}

TEST_F(Pipelines, DestroyingThePipelineLeavesThePlainPlacementOfTheVirtualCamera) {
  Camera& camera = NewCamera({"Default"});
  // Seen from (0, 1, 0) the target lies at (5, 0, 5): level, at a heading of 45 degrees.
  Transform& target = NewTarget({5, 1, 5});
  VirtualCamera& virtualCamera = NewVirtualCamera("Default", 10, {0, 1, 0});
  // A heading far from 45 tells the two placements apart: 45 means the aim ran, 200 means the
  // plain transform is in use.
  virtualCamera.GetTransform().SetEulerAngles({0, 200, 0});
  virtualCamera.SetLookAt(target);
  Ref<TransformBody> body = virtualCamera.AddStage<TransformBody>();
  Ref<Composer> composer = virtualCamera.AddComposer();
  RollNoise& noise = virtualCamera.AddStage<RollNoise>();
  Ref<RollNoise> noiseRef = noise;
  Ref<SceneObject> pipeline = virtualCamera.PipelineObject();

  Frames(1);
  // Aimed at the target, then rolled by the noise that runs last.
  ExpectNear(camera.Forward(), Vector3{1, 0, 1}.Normalized());
  ExpectSameRotation(camera.GetTransform().Rotation(), Quaternion::Euler(0, 45, 10));

  virtualCamera.DestroyPipeline();
  EXPECT_EQ(noise.disables, 1);
  EXPECT_EQ(noise.destroys, 1);
  EXPECT_FALSE(body);
  EXPECT_FALSE(composer);
  EXPECT_FALSE(noiseRef);
  EXPECT_FALSE(pipeline);
  EXPECT_EQ(virtualCamera.GetComposer(), nullptr);
  EXPECT_EQ(virtualCamera.PipelineObject(), nullptr);
  for (auto kind : {PipelineStage::Kind::Body, PipelineStage::Kind::Aim, PipelineStage::Kind::Noise}) {
    EXPECT_EQ(virtualCamera.GetStage(kind), nullptr);
  }

  // The look-at target is still set, but with no aim stage left nothing turns toward it; the next
  // frame takes position and rotation straight from the virtual camera's transform.
  Frames(1);
  ExpectNear(camera.GetTransform().Position(), {0, 1, 0});
  ExpectSameRotation(camera.GetTransform().Rotation(), Quaternion::Euler(0, 200, 0));
}

TEST_F(Pipelines, ACopiedVirtualCameraCarriesItsOwnPipeline) {
  Transform& target = NewTarget({0, 0, 10});
  VirtualCamera& original = NewVirtualCamera("Cam2", 7);
  original.SetLookAt(target);
  Composer& composer = original.AddComposer();
  composer.SetTrackedObjectOffset({1, 2, 3});
  composer.SetHorizontalDamping(12);

  SceneObject& copyObject = platform::Instantiate(original.GetSceneObject());
  VirtualCamera* copy = copyObject.GetComponent<VirtualCamera>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Priority(), 7);
  // The target lies outside the copied object, so the copy keeps pointing at the same transform
  // and not at a clone.
  EXPECT_EQ(copy->LookAt(), Ref<Transform>(target));
  Composer* copiedComposer = copy->GetComposer();
  ASSERT_NE(copiedComposer, nullptr);
  EXPECT_NE(copiedComposer, &composer);
  // The link back must lead to the copy; if it still led to the original, the new composer would
  // answer for the wrong virtual camera.
  EXPECT_EQ(copiedComposer->GetVirtualCamera(), copy);
  EXPECT_EQ(copiedComposer->TrackedObjectOffset(), (Vector3{1, 2, 3}));
  EXPECT_EQ(copiedComposer->HorizontalDamping(), 12.0f);

  // Tearing down the copy's pipeline shows that the two share no child: if they did, the
  // original's composer would vanish too.
  copy->DestroyPipeline();
  EXPECT_EQ(original.GetComposer(), &composer);
}

}  // namespace
