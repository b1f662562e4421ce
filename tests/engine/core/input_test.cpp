/*
 * Drives simulated pointer, key, wheel and touch input through whole frames and reads the result
 * back from the static Input queries, then checks the time step seen by hooks and the layer name
 * table. The fixture's input object takes the raw events, and Frames() has to run before the
 * queries are read. The layer test stands apart: it opens its own context instead of using the
 * fixture.
 */
#include <gtest/gtest.h>

#include "support/TestWorld.h"

namespace {

using platform::Input;
using platform::KeyCode;

class InputFrames : public testing_support::TestWorld {};

TEST_F(InputFrames, PointerEdgesFollowTheHeldFlagFromFrameToFrame) {
  struct Row {
    bool down, held, up;
  };
  input.Press({10, 20, 0});
  Frames();
  // Each row is sampled right after its frame, because the next frame replaces the edge flags. The
  // braces evaluate in the order down, held, up.
  const Row pressed{Input::PointerWentDown(), Input::PointerHeld(), Input::PointerWentUp()};
  input.MoveTo({15, 25, 0});
  Frames();
  const Row held{Input::PointerWentDown(), Input::PointerHeld(), Input::PointerWentUp()};
  EXPECT_EQ(Input::PointerPosition(), (platform::Vector3{15, 25, 0}));
  input.Release();
  Frames();
  const Row released{Input::PointerWentDown(), Input::PointerHeld(), Input::PointerWentUp()};
  Frames();
  const Row idle{Input::PointerWentDown(), Input::PointerHeld(), Input::PointerWentUp()};
  EXPECT_TRUE(pressed.down && pressed.held && !pressed.up);
  EXPECT_TRUE(!held.down && held.held && !held.up);
  EXPECT_TRUE(!released.down && !released.held && released.up);
  EXPECT_TRUE(!idle.down && !idle.held && !idle.up);
}

TEST_F(InputFrames, TheWheelMovesForOneFrameAndKeysStayHeld) {
  input.Scroll({0, 1});
  input.SetKey(KeyCode::RightAlt, true);
  Frames();
  EXPECT_EQ(Input::WheelDelta(), (platform::Vector2{0, 1}));
  EXPECT_TRUE(Input::GetKey(KeyCode::RightAlt));
  EXPECT_FALSE(Input::GetKey(KeyCode::LeftAlt));
  // No new scroll is sent, so the second frame brings the wheel back to zero, while the key, which
  // was not released, stays held.
  Frames();
  EXPECT_EQ(Input::WheelDelta(), (platform::Vector2{0, 0}));
  EXPECT_TRUE(Input::GetKey(KeyCode::RightAlt));
}

TEST_F(InputFrames, TouchesAreReadByIndex) {
  platform::Touch a;
  a.fingerId = 3;
  a.position = {100, 200};
  a.deltaPosition = {-5, 0};
  platform::Touch b;
  b.fingerId = 4;
  b.position = {300, 200};
  input.SetTouches({a, b});
  Frames();
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (platform::Vector2{-5, 0}));
  EXPECT_EQ(Input::GetTouch(1).position, (platform::Vector2{300, 200}));
  EXPECT_EQ(Input::GetTouch(2).fingerId, 0);  // past the count: an empty record
}

class StepReader final : public platform::Component {
  DUOSCOPE_COMPONENT(StepReader, platform::Component)
 public:
  // -1 cannot be a real step, so a hook that did not run fails the check.
  float inPhysics = -1;
  float inFrame = -1;

 protected:
  void OnPhysicsStep() override { inPhysics = platform::Time::CurrentStep(); }
  void OnFrame() override { inFrame = platform::Time::CurrentStep(); }
};
DUOSCOPE_DEFINE_COMPONENT(StepReader)
void StepReader::Reflect(platform::TypeBuilder<StepReader>&) {}

TEST_F(InputFrames, TheCurrentStepIsThePhysicsStepInsidePhysicsHooks) {
  StepReader& reader = platform::SceneObject::Create("reader").AddComponent<StepReader>();
  // One 0.05 s frame has room for physics steps of 0.02 s: the physics hook reads 0.02, the frame
  // hook 0.05, and a call outside the hooks reads 0.05 again.
  Frames(1, 0.05);
  EXPECT_FLOAT_EQ(reader.inPhysics, 0.02f);
  EXPECT_FLOAT_EQ(reader.inFrame, 0.05f);
  EXPECT_FLOAT_EQ(platform::Time::CurrentStep(), 0.05f);
}

TEST(LayerTable, NamesAndMasks) {
  using platform::Layers;
  engine::ScopedContext context;  // the table as a fresh context has it
  EXPECT_EQ(Layers::NameToLayer("Default"), 0);
  EXPECT_EQ(Layers::NameToLayer("Ignore Raycast"), Layers::kIgnoreRaycast);
  EXPECT_EQ(Layers::NameToLayer("Nowhere"), -1);
  const int32_t cam1 = Layers::NameToLayer("Cam1");
  const int32_t cam2 = Layers::NameToLayer("Cam2");
  const int32_t hidden = Layers::NameToLayer("Hidden");
  EXPECT_GE(cam1, 0);
  EXPECT_NE(cam1, cam2);
  EXPECT_NE(cam2, hidden);
  EXPECT_EQ(Layers::LayerToName(cam2), "Cam2");
  // 31 is the last bit of a 32-bit mask and has no name here; 32 lies past it. Both give empty
  // text.
  EXPECT_EQ(Layers::LayerToName(31), "");
  EXPECT_EQ(Layers::LayerToName(32), "");
  // An unknown name looks up as -1, which is no valid shift count, so the mask has to skip it.
  EXPECT_EQ(Layers::GetMask({"Default", "Cam1", "Unknown"}), (1 << 0) | (1 << cam1));
  EXPECT_EQ(Layers::kDefaultQueryMask & (1 << Layers::kIgnoreRaycast), 0);
  Layers::SetLayerName(20, "Water");
  EXPECT_EQ(Layers::NameToLayer("Water"), 20);
  Layers::ResetToDefaults();
  EXPECT_EQ(Layers::NameToLayer("Water"), -1);
}

}  // namespace
