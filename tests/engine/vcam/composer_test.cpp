// The composer: the point it tracks, where that point lands on screen, and
// how damping approaches it.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "VcamScene.h"

namespace {

using namespace vcam_testing;
using platform::Composer;
using platform::Mathf;
using platform::Vector2;

class Composers : public VcamScene {
 protected:
  // A camera showing a virtual camera at `position` that aims at `target`.
  struct Shot {
    Camera* camera;
    VirtualCamera* virtualCamera;
    Composer* composer;
  };
  Shot NewShot(Vector3 position, Transform& target) {
    Camera& camera = NewCamera({"Default"});
    VirtualCamera& virtualCamera = NewVirtualCamera("Default", 10, position);
    virtualCamera.SetLookAt(target);
    Composer& composer = virtualCamera.AddComposer();
    return {&camera, &virtualCamera, &composer};
  }
};

TEST_F(Composers, TheTrackedPointIsTheTargetPlusTheOffsetTurnedByTheTarget) {
  struct Case {
    Vector3 targetPosition;
    Vector3 targetEuler;
    Vector3 offset;
    Vector3 expected;
  };
  for (const Case& c : {
           Case{{0, 0, 0}, {0, 0, 0}, {1, 2, 3}, {1, 2, 3}},      // unrotated at the origin: the offset itself
           Case{{1, 2, 3}, {0, 90, 0}, {1, 0, 0}, {1, 2, 2}},     // +x turned about y goes to -z
           Case{{0, 0, 5}, {0, 0, 90}, {1, 0, 0}, {0, 1, 5}},     // +x turned about z goes to +y
           Case{{0, 0, 5}, {0, 180, 0}, {0, 1, 2}, {0, 1, 3}},
           Case{{2, 0, 0}, {90, 0, 0}, {0, 0, 0}, {2, 0, 0}},     // no offset: the target
       }) {
    Transform& target = NewTarget(c.targetPosition, c.targetEuler);
    target.SetLocalScale({3, 3, 3});  // the offset is turned, not scaled
    VirtualCamera& virtualCamera = NewVirtualCamera("Default", 10, {0, 0, -10});
    virtualCamera.SetLookAt(target);
    Composer& composer = virtualCamera.AddComposer();
    composer.SetTrackedObjectOffset(c.offset);
    SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << "," << c.offset.y << "," << c.offset.z);
    ExpectNear(composer.TrackedPoint(), c.expected);

    virtualCamera.SetLookAt(nullptr);  // nothing to aim at: the virtual camera's own position
    ExpectNear(composer.TrackedPoint(), {0, 0, -10});
  }
}

TEST_F(Composers, WithoutDampingTheCameraPutsTheTrackedPointAtTheScreenPositionUpright) {
  struct Case {
    Vector3 from;
    Vector3 target;
    Vector3 offset;
    Vector2 screen;
  };
  for (const Case& c : {
           Case{{0, 0, -10}, {0, 0, 0}, {0, 0, 0}, {0.5f, 0.5f}},
           Case{{3, 4, -2}, {-1, 0, 6}, {0, 1, 0}, {0.5f, 0.5f}},
           Case{{0, 8, 0.5f}, {0, 0, 0}, {0, 0, 0}, {0.5f, 0.5f}},  // steeply down
           Case{{0, 0, 10}, {0, 0, 0}, {2, 0, 0}, {0.5f, 0.5f}},    // looking back along -z
           Case{{0, 0, -10}, {0, 0, 0}, {0, 0, 0}, {0.3f, 0.7f}},
           Case{{5, 2, -5}, {0, 1, 0}, {0, 0, 0}, {0.8f, 0.25f}},
           Case{{0, 0, -10}, {0, 0, 0}, {0, 0, 0}, {0.5f, 0.95f}},
       }) {
    Transform& target = NewTarget(c.target);
    Shot shot = NewShot(c.from, target);
    shot.composer->SetTrackedObjectOffset(c.offset);
    shot.composer->SetScreenPosition(c.screen);
    shot.camera->SetFieldOfView(40);

    Frames(1);
    SCOPED_TRACE(testing::Message() << "from " << c.from.x << "," << c.from.y << "," << c.from.z << " screen "
                                    << c.screen.x << "," << c.screen.y);
    const Vector3 point = shot.composer->TrackedPoint();
    const Vector3 onScreen = shot.camera->WorldToViewportPoint(point);
    EXPECT_NEAR(onScreen.x, c.screen.x, 1e-4f);
    EXPECT_NEAR(onScreen.y, c.screen.y, 1e-4f);
    EXPECT_GT(onScreen.z, 0.0f);                            // in front, not behind
    EXPECT_NEAR(shot.camera->Right().y, 0.0f, 1e-5f);       // no roll
    if (c.screen == Vector2{0.5f, 0.5f}) {
      ExpectNear(shot.camera->Forward(), (point - c.from).Normalized());
    }

    // A moving target is followed in the same frame.
    target.Translate({1, -1, 0.5f});
    Frames(1);
    const Vector3 followed = shot.camera->WorldToViewportPoint(shot.composer->TrackedPoint());
    EXPECT_NEAR(followed.x, c.screen.x, 1e-4f);
    EXPECT_NEAR(followed.y, c.screen.y, 1e-4f);

    Destroy(shot.camera->GetSceneObject());
    Destroy(shot.virtualCamera->GetSceneObject());
  }
}

// The aim starts on a target straight ahead; the target then jumps 45
// degrees to the side (or down). The damped angle decays toward 45 by
// exp(-t / tau), tau = damping x kSecondsPerDamping, whatever the frame rate;
// the other angle, undamped, is there at once.
TEST_F(Composers, DampingApproachesWithoutOvershootAtAnyFrameRate) {
  struct Case {
    bool horizontal;
    int framesPerSecond;
  };
  const float damping = 5.0f;
  const float tau = damping * Composer::kSecondsPerDamping;
  const float expectedAfterOneSecond = 45.0f * (1.0f - std::exp(-1.0f / tau));
  for (const Case& c : {Case{true, 4}, Case{true, 30}, Case{true, 60}, Case{true, 120}, Case{false, 30},
                        Case{false, 120}}) {
    SCOPED_TRACE(testing::Message() << (c.horizontal ? "horizontal" : "vertical") << " at " << c.framesPerSecond);
    Transform& target = NewTarget({0, 0, 10});
    Shot shot = NewShot({0, 0, 0}, target);
    shot.composer->SetHorizontalDamping(c.horizontal ? damping : 0.0f);
    shot.composer->SetVerticalDamping(c.horizontal ? 0.0f : damping);
    const double frame = 1.0 / c.framesPerSecond;
    Frames(1, frame);
    ExpectNear(shot.camera->Forward(), {0, 0, 1});  // the first aim is taken at once

    target.SetPosition(c.horizontal ? Vector3{10, 0, 10} : Vector3{0, -10, 10});
    auto damped = [&] {
      const Vector3 euler = shot.camera->GetTransform().EulerAngles();
      return c.horizontal ? euler.y : euler.x;
    };
    auto undamped = [&] {
      const Vector3 euler = shot.camera->GetTransform().EulerAngles();
      return Mathf::DeltaAngle(0.0f, c.horizontal ? euler.x : euler.y);
    };
    float previous = 0.0f;
    for (int i = 0; i < c.framesPerSecond; ++i) {
      Frames(1, frame);
      const float angle = damped();
      EXPECT_GT(angle, previous);  // closer every frame...
      EXPECT_LT(angle, 45.0f);     // ...and never past the target
      EXPECT_NEAR(undamped(), 0.0f, 1e-3f);
      previous = angle;
    }
    EXPECT_NEAR(previous, expectedAfterOneSecond, 0.02f);

    Destroy(shot.camera->GetSceneObject());
    Destroy(shot.virtualCamera->GetSceneObject());
    Destroy(target.GetSceneObject());
  }
}

TEST_F(Composers, ARestartedShotTakesItsAimAtOnceInsteadOfDampingFromAStaleOne) {
  Transform& target = NewTarget({0, 0, 10});
  Shot shot = NewShot({0, 0, 0}, target);
  shot.composer->SetHorizontalDamping(10);
  Frames(1);
  shot.virtualCamera->SetEnabled(false);  // not shown for a while
  target.SetPosition({10, 0, 10});
  Frames(5);
  shot.virtualCamera->SetEnabled(true);
  Frames(1);
  EXPECT_NEAR(shot.camera->GetTransform().EulerAngles().y, 45.0f, 1e-3f);
}

}  // namespace
