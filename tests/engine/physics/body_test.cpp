// Rigid bodies: gravity and velocity for simulated bodies, none for kinematic
// ones, and collider and body settings kept by copies.

#include <gtest/gtest.h>

#include "PhysicsScene.h"

namespace {

using platform::Vector3;

// Counts the physics steps the world runs.
class StepCounter final : public platform::Component {
  DUOSCOPE_COMPONENT(StepCounter, platform::Component)
 public:
  int steps = 0;

 protected:
  void OnPhysicsStep() override { ++steps; }
};

DUOSCOPE_DEFINE_COMPONENT(StepCounter)
void StepCounter::Reflect(platform::TypeBuilder<StepCounter>&) {}

class BodyTest : public testing_support::PhysicsScene {
 protected:
  static constexpr float kStep = 0.02f;

  // Adds no collider, so the motion test sees only what the body itself does.
  platform::Rigidbody& Body(Vector3 position) {
    auto& object = platform::SceneObject::Create("body");
    object.GetTransform().SetPosition(position);
    return object.AddComponent<platform::Rigidbody>();
  }
};

TEST_F(BodyTest, GravityAndVelocityMoveSimulatedBodiesOnly) {
  auto& falling = Body({0, 10, 0});
  auto& drifting = Body({0, 0, 0});
  // Without gravity the y velocity stays 0, which the straight-line expectation below relies on.
  drifting.SetUseGravity(false);
  drifting.SetVelocity({1, 0, 2});
  auto& kinematic = Body({5, 5, 5});
  kinematic.SetIsKinematic(true);
  kinematic.SetVelocity({1, 1, 1});

  auto& counter = platform::SceneObject::Create("counter").AddComponent<StepCounter>();
  Frames(10, kStep);
  // The expected values use the steps actually counted, not the ten frames requested, so one step
  // fewer does not fail the test.
  const int steps = counter.steps;
  ASSERT_GE(steps, 9);
  // Velocity first, then position: after n steps y falls by g dt^2 n (n + 1) / 2.
  const float fall = 9.81f * kStep * kStep * steps * (steps + 1) / 2;
  // With 10 steps the fall is 9.81 * 0.0004 * 110 / 2, about 0.216, so y ends near 9.784.
  EXPECT_NEAR(falling.Position().y, 10 - fall, 1e-4f);
  EXPECT_NEAR(falling.Velocity().y, -9.81f * kStep * steps, 1e-4f);
  // Constant velocity gives velocity times elapsed time: 10 steps make 0.2 s and an offset of
  // (0.2, 0, 0.4).
  EXPECT_NEAR((drifting.Position() - Vector3{1, 0, 2} * (kStep * steps)).Magnitude(), 0.0f, 1e-5f);
  // Compared exactly, since no step may touch a kinematic body's position, not even by rounding.
  EXPECT_EQ(kinematic.Position(), (Vector3{5, 5, 5}));
  EXPECT_EQ(kinematic.Velocity(), (Vector3{1, 1, 1})) << "kept, but not applied";

  kinematic.SetPosition({1, 2, 3});
  EXPECT_EQ(kinematic.GetTransform().Position(), (Vector3{1, 2, 3})) << "code moves a kinematic body at once";
}

TEST_F(BodyTest, CopiesKeepColliderAndBodySettings) {
  // Three different edge lengths, so a copy that mixed up axes would fail. The flags and centre
  // set below are likewise checked on the copy.
  auto& box = Box({0, 0, 0}, {2, 3, 4});
  box.SetIsTrigger(true);
  box.SetCenter({0, 1, 0});
  auto& body = box.GetSceneObject().AddComponent<platform::Rigidbody>();
  body.SetIsKinematic(true);
  body.SetUseGravity(false);
  auto& sphere = Sphere({0, 0, 0}, 2.5f);
  auto& mesh = MeshAt(Cube(), {0, 0, 0});

  auto& boxCopy = *platform::Instantiate(box.GetSceneObject()).GetComponent<platform::BoxCollider>();
  EXPECT_TRUE(boxCopy.IsTrigger());
  EXPECT_EQ(boxCopy.Size(), (Vector3{2, 3, 4}));
  EXPECT_EQ(boxCopy.Center(), (Vector3{0, 1, 0}));
  auto& bodyCopy = *boxCopy.GetComponent<platform::Rigidbody>();
  EXPECT_TRUE(bodyCopy.IsKinematic());
  EXPECT_FALSE(bodyCopy.UseGravity());
  // The copied collider must be tied to the body on its own object; still pointing at the
  // original's body would fail here.
  EXPECT_EQ(boxCopy.AttachedRigidbody(), &bodyCopy);
  EXPECT_EQ(platform::Instantiate(sphere.GetSceneObject()).GetComponent<platform::SphereCollider>()->Radius(), 2.5f);
  // Both colliders must refer to the same mesh object: the pointers are compared, so a duplicated
  // mesh would fail.
  EXPECT_EQ(platform::Instantiate(mesh.GetSceneObject()).GetComponent<platform::MeshCollider>()->SharedMesh(),
            mesh.SharedMesh());

  const platform::Bounds bounds = boxCopy.WorldBounds();
  // The object stands at the origin, so the bounds are centred on the collider's own offset:
  // height 3 around y = 1 spans -0.5 to 2.5.
  EXPECT_EQ(bounds.center, (Vector3{0, 1, 0}));
  EXPECT_EQ(bounds.Size(), (Vector3{2, 3, 4}));
}

}  // namespace
