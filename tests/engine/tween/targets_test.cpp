// Tweens of a camera's viewport rectangle and of a rectangle transform's
// anchored position: the two views merging into one.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/render.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "support/TestWorld.h"

namespace {

using platform::Camera;
using platform::Ease;
using platform::Rect;
using platform::RectTransform;
using platform::SceneObject;
using platform::Tween;
using platform::TweenHandle;
using platform::Vector2;

class TweenTargets : public testing_support::TestWorld {};

// The expected curve is worked out here, so that the tests do not check the easing code against
// itself.
float InOutSine(float t) { return 0.5f * (1.0f - std::cos(3.14159265f * t)); }

TEST_F(TweenTargets, TheLowerViewGrowsToTheWholeScreenAndTheUpperCameraGoesOffAtTheEnd) {
  Camera& upper = SceneObject::Create("camera 1").AddComponent<Camera>();
  Camera& lower = SceneObject::Create("camera 2").AddComponent<Camera>();
  upper.SetViewportRect({0, 0.5f, 1, 0.5f});
  lower.SetViewportRect({0, 0, 1, 0.5f});
  int offInFrame = 0;
  // The callback refers to the camera and the counter by reference, so both have to live until the
  // tween ends.
  Tween::ViewportRect(lower, {0, 0, 1, 1}, 1.5f).SetEase(Ease::InOutSine).OnComplete([&] {
    upper.SetEnabled(false);
    offInFrame = platform::Time::FrameCount();
  });

  Frames(45);  // 0.75 s
  // Halfway through the 1.5 s the curve is at 0.5, so the height should be 0.5 + 0.5 * 0.5 = 0.75.
  // The x and width start and end at the same values, so they are compared exactly.
  const Rect half = lower.ViewportRect();
  EXPECT_EQ(half.x, 0.0f);
  EXPECT_EQ(half.width, 1.0f);
  EXPECT_NEAR(half.height, 0.5f + 0.5f * InOutSine(0.5f), 1e-5f);
  EXPECT_TRUE(upper.Enabled());
  // Runs 15 frames past the expected end, so a late completion would show as a wrong frame number
  // below.
  Frames(60);
  EXPECT_EQ(lower.ViewportRect(), (Rect{0, 0, 1, 1}));
  EXPECT_FALSE(upper.Enabled());
  EXPECT_EQ(offInFrame, 90);  // 1.5 s after the start, not later
}

TEST_F(TweenTargets, TheSeparatorSlidesUpWithoutSnappingAndKeepsItsX) {
  RectTransform& separator = SceneObject::Create("separator").AddComponent<RectTransform>();
  separator.SetAnchoredPosition({12.5f, -3.0f});
  // The end is 10 + 540 = 550, so the separator travels 553 units from -3.
  const float end = 20.0f * 0.5f + 1080.0f * 0.5f;
  TweenHandle slide = Tween::AnchoredPositionY(separator, end, 1.5f).SetEase(Ease::InOutSine);
  Frames(1, 0.1);
  const Vector2 early = separator.AnchoredPosition();
  EXPECT_EQ(early.x, 12.5f);
  EXPECT_NEAR(early.y, -3.0f + (end + 3.0f) * InOutSine(0.1f / 1.5f), 1e-3f);
  // A fractional position shows that the value is not rounded to whole units on the way.
  EXPECT_NE(early.y, std::round(early.y));
  // Fifteen steps of 0.1 s need not add up to exactly 1.5 in binary, yet the tween has to finish
  // in this frame and land on its end value.
  Frames(14, 0.1);
  EXPECT_EQ(separator.AnchoredPosition(), (Vector2{12.5f, end}));
  EXPECT_FALSE(slide.IsActive());
}

}  // namespace
