/*
 * Gives camera tests a fixture that builds scenes from code. A test makes cameras with brains,
 * puts virtual cameras on layers those cameras see, then asks a brain for its choice or runs
 * frames and compares the camera's transform using the helpers at the end.
 */
#pragma once
// A world with cameras, brains and virtual cameras built in code.

#include <gtest/gtest.h>

#include <string>

#include "platform/render.h"
#include "platform/vcam.h"
#include "support/TestWorld.h"

namespace vcam_testing {

using platform::Camera;
using platform::CameraBrain;
using platform::Layers;
using platform::SceneObject;
using platform::Transform;
using platform::Vector3;
using platform::VirtualCamera;

class VcamScene : public testing_support::TestWorld {
 protected:
  /// A camera with a brain, seeing the named layers.
  Camera& NewCamera(std::initializer_list<std::string_view> layers, const std::string& name = "camera") {
    SceneObject& object = SceneObject::Create(name);
    Camera& camera = object.AddComponent<Camera>();
    // The mask decides which virtual cameras the brain may pick, so a test steers each view
    // through its layer names.
    camera.SetCullingMask(Layers::GetMask(layers));
    object.AddComponent<CameraBrain>();
    return camera;
  }

  /// A virtual camera on the named layer.
  VirtualCamera& NewVirtualCamera(std::string_view layer = "Default", int32_t priority = 10, Vector3 position = {},
                                  Transform* parent = nullptr) {
    SceneObject& object = SceneObject::Create("virtual camera", parent);
    object.SetLayer(Layers::NameToLayer(layer));
    object.GetTransform().SetPosition(position);
    VirtualCamera& virtualCamera = object.AddComponent<VirtualCamera>();
    virtualCamera.SetPriority(priority);
    return virtualCamera;
  }

  Transform& NewTarget(Vector3 position, Vector3 euler = {}) {
    Transform& target = SceneObject::Create("target").GetTransform();
    target.SetPosition(position);
    target.SetEulerAngles(euler);
    return target;
  }

  // Dereferences the lookup, so the camera must have a brain, as those from NewCamera do.
  static CameraBrain& BrainOf(const Camera& camera) { return *camera.GetComponent<CameraBrain>(); }
};

inline void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// Same rotation (q and -q alike).
inline void ExpectSameRotation(platform::Quaternion actual, platform::Quaternion expected, float degrees = 0.01f) {
  // The tolerance is the angle in degrees between the two rotations, not a difference per
  // component.
  EXPECT_LE(platform::Quaternion::Angle(actual, expected), degrees);
}

}  // namespace vcam_testing
