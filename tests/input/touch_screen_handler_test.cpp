/*
 * Drives a touch handler frame by frame with scripted pointer and finger input, and checks which
 * gesture callbacks fire, in what order and at which positions. A recording subclass turns each
 * callback into a line of text, and the fixture's helpers set the input and then run frames. Tests
 * compare the text gathered since the last read, so a missing, extra or reordered callback fails
 * the comparison. Input must be set before the frame that should see it, and the log must be
 * emptied between phases that are checked separately.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "input/TouchScreenHandler.h"
#include "support/TestWorld.h"

namespace {

using Duoscope::TouchScreenHandler;
using platform::Vector3;
using State = TouchScreenHandler::State;
using Log = std::vector<std::string>;

// Leaves z out, so expected strings need only x and y. Whole numbers print without decimals: 100
// and 100 give "started 100,100".
std::string At(const char* name, Vector3 p) {
  std::ostringstream text;
  text << name << " " << p.x << "," << p.y;
  return text.str();
}

// Writes every gesture callback into `calls`.
class GestureLog final : public TouchScreenHandler {
  DUOSCOPE_COMPONENT(GestureLog, TouchScreenHandler)
 public:
  Log calls;
  State Current() const { return CurrentState(); }
  Vector3 Start() const { return StartMousePosition(); }
  Vector3 Last() const { return LastMousePosition(); }
  void UseDrag(bool use) { SetUseTouchAndDrag(use); }

 protected:
  void OnTouchStarted(Vector3 p) override { calls.push_back(At("started", p)); }
  void OnTouching(Vector3 p) override { calls.push_back(At("touching", p)); }
  void OnTouchEnded(Vector3 p) override { calls.push_back(At("ended", p)); }
  // Adds the start position as a second entry because it has to be read inside the callback: once
  // the gesture is over the handler's start is back to zero.
  void OnSingleTouchUp(Vector3 p) override {
    calls.push_back(At("tap", p));
    calls.push_back(At("  from", StartMousePosition()));
  }
  void OnPinchStarted(platform::Touch a, platform::Touch b) override {
    calls.push_back("pinch started " + std::to_string(a.fingerId) + "," + std::to_string(b.fingerId));
  }
  void OnPinching(platform::Touch a, platform::Touch b) override {
    calls.push_back("pinching " + std::to_string(a.fingerId) + "," + std::to_string(b.fingerId));
  }
  // Joins both positions into one entry, such as "dragging 106,120 after 105,100", so one drag
  // step counts as one call.
  void OnTouchAndDragging(Vector3 p, Vector3 last) override {
    calls.push_back(At("dragging", p) + " " + At("after", last));
  }
};
DUOSCOPE_DEFINE_COMPONENT(GestureLog)
void GestureLog::Reflect(platform::TypeBuilder<GestureLog>&) {}

platform::Touch Finger(int id, float x, float y) {
  platform::Touch touch;
  touch.fingerId = id;
  touch.position = {x, y};
  return touch;
}

class Gestures : public testing_support::TestWorld {
 protected:
  Gestures() : handler(platform::SceneObject::Create("screen").AddComponent<GestureLog>()) {}

  void PressAt(float x, float y) {
    input.Press({x, y, 0});
    Frames();
  }
  void HoldAt(float x, float y) {
    input.MoveTo({x, y, 0});
    Frames();
  }
  // Moves and releases within the same frame, so the handler first sees this position together
  // with the release.
  void ReleaseAt(float x, float y) {
    input.MoveTo({x, y, 0});
    input.Release();
    Frames();
  }
  // Keeps the pointer in step with the finger list: it is pressed at the first finger, or released
  // when the list is empty. Single-touch expectations therefore use the first finger's position.
  void Touches(std::initializer_list<platform::Touch> touches) {
    input.SetTouches(touches);
    if (touches.size() > 0) {
      input.Press({touches.begin()->position.x, touches.begin()->position.y, 0});
    } else {
      input.Release();
    }
    Frames();
  }
  // Leaves the log empty, so the next expectation covers only later callbacks.
  Log Take() { return std::exchange(handler.calls, {}); }

  GestureLog& handler;
};

TEST_F(Gestures, ATapWithoutTouchAndDrag) {
  PressAt(100, 100);
  HoldAt(104, 100);
  HoldAt(108, 100);
  ReleaseAt(110, 100);
  EXPECT_EQ(Take(), (Log{"started 100,100", "touching 104,100", "touching 108,100", "tap 110,100", "  from 100,100",
                         "ended 110,100"}));
  // State and both positions are cleared by the end of the release frame, though the tap callback
  // could still read the start.
  EXPECT_EQ(handler.Current(), State::Idling);
  EXPECT_EQ(handler.Start(), Vector3::Zero());
  EXPECT_EQ(handler.Last(), Vector3::Zero());
}

TEST_F(Gestures, TheTapThresholdIsStrictAndMeasuredFromTheStart) {
  struct Case {
    float releaseX;
    bool viaFarAway;
    bool tap;
  };
  // With the start at x = 100, a release at 119.9 is 19.9 away and taps, while 120 is exactly 20
  // away and does not. The third case strays to 400,300 but ends 10 away, so it still taps.
  for (const Case c : {Case{119.9f, false, true}, Case{120, false, false}, Case{110, true, true}}) {
    SCOPED_TRACE(c.releaseX);
    PressAt(100, 100);
    HoldAt(100, 100);
    if (c.viaFarAway) HoldAt(400, 300);  // the path does not matter
    ReleaseAt(c.releaseX, 100);
    const Log calls = Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), At("tap", {c.releaseX, 100, 0})), c.tap ? 1 : 0);
    EXPECT_EQ(calls.back(), At("ended", {c.releaseX, 100, 0}));
  }
}

TEST_F(Gestures, WithTouchAndDragATapWaitsForTheStandbyToRunOut) {
  handler.UseDrag(true);
  // Eighths of a second keep the 0.3 s comparison clear of rounding.
  const double frame = 0.125;
  input.Press({100, 100, 0});
  Frames(1, frame);
  Frames(1, frame);
  input.Release();
  Frames(1, frame);  // release: standby, no callback
  EXPECT_EQ(Take(), (Log{"started 100,100", "touching 100,100"}));
  input.MoveTo({150, 150, 0});
  Frames(2, frame);  // 0.25 s after the release
  EXPECT_TRUE(Take().empty());
  Frames(1, frame);  // 0.375 s: the tap, at this frame's pointer, and no ended
  EXPECT_EQ(Take(), (Log{"tap 150,150", "  from 100,100"}));
  EXPECT_EQ(handler.Current(), State::Idling);
}

TEST_F(Gestures, APressDuringTheStandbyStartsATouchAndDrag) {
  handler.UseDrag(true);
  PressAt(100, 100);
  HoldAt(100, 100);
  ReleaseAt(105, 100);  // standby
  Take();
  PressAt(106, 100);  // into dragging, no callback this frame
  EXPECT_TRUE(Take().empty());
  // The first drag step is measured from 105,100, where the earlier touch was released, not from
  // 106,100, where the second press landed.
  Touches({Finger(0, 106, 120), Finger(1, 500, 500)});  // a second finger is ignored here
  HoldAt(106, 140);
  ReleaseAt(106, 150);
  EXPECT_EQ(Take(), (Log{"dragging 106,120 after 105,100", "dragging 106,140 after 106,120", "ended 106,150"}));
  EXPECT_EQ(handler.Current(), State::Idling);
}

TEST_F(Gestures, APressInTheFrameTheStandbyRunsOutReportsTheTapFirst) {
  handler.UseDrag(true);
  input.Press({100, 100, 0});
  Frames(2, 0.125);
  input.Release();
  Frames(1, 0.125);
  Take();
  // Brings the standby to 0.25 s, so the next frame both passes 0.3 s and carries the new press.
  Frames(2, 0.125);
  input.Press({200, 200, 0});
  Frames(1, 0.125);  // 0.375 s: tap; the press waits for the next frame
  EXPECT_EQ(Take(), (Log{"tap 200,200", "  from 100,100"}));
  Frames(1, 0.125);
  EXPECT_EQ(Take(), (Log{"started 200,200"}));
}

TEST_F(Gestures, APinchInterruptsATouchAndHandsOverToTheRemainingFinger) {
  PressAt(100, 100);
  HoldAt(100, 110);
  Touches({Finger(7, 100, 110), Finger(8, 300, 300)});
  Touches({Finger(7, 100, 100), Finger(8, 320, 320)});
  // Neither the interrupted touch nor the pinch reports an end. The remaining finger begins a new
  // touch whose start is its current position, so the later tap is measured from 90,90.
  Touches({Finger(7, 90, 90)});  // one finger left, still held
  EXPECT_EQ(Take(), (Log{"started 100,100", "touching 100,110", "pinch started 7,8", "pinching 7,8",
                         "started 90,90"}));
  EXPECT_EQ(handler.Start(), (Vector3{90, 90, 0}));
  HoldAt(90, 90);
  Touches({});
  EXPECT_EQ(Take(), (Log{"touching 90,90", "tap 90,90", "  from 90,90", "ended 90,90"}));
}

TEST_F(Gestures, ThreeTouchesAreNoPinch) {
  // Three fingers are handled as a single touch at the pointer, which follows the first finger.
  Touches({Finger(1, 10, 10), Finger(2, 20, 20), Finger(3, 30, 30)});
  EXPECT_EQ(Take(), (Log{"started 10,10"}));
  Touches({Finger(1, 10, 10), Finger(2, 20, 20)});
  Touches({Finger(1, 10, 10), Finger(2, 20, 20), Finger(3, 30, 30)});  // ends the pinch
  EXPECT_EQ(Take(), (Log{"pinch started 1,2", "started 10,10"}));
}

TEST_F(Gestures, ATouchThatLetsGoAtOnceIsATapAndTheNextPressStartsAfresh) {
  for (const bool drag : {false, true}) {
    SCOPED_TRACE(drag);
    handler.UseDrag(drag);
    platform::InputState quick;  // pressed and let go within one frame
    quick.pointerPosition = {100, 100, 0};
    quick.pointerWentDown = true;
    quick.pointerWentUp = true;
    input.SetExactFrame(quick);
    Frames();
    EXPECT_EQ(Take(), (Log{"started 100,100"}));
    input.MoveTo({105, 100, 0});
    Frames();  // released: the touch ends as a tap
    if (drag) {
      EXPECT_EQ(handler.Current(), State::TouchAndDragStandby);
      // A single 0.5 s step is longer than the 0.3 s standby, so the delayed tap arrives in this
      // frame.
      Frames(1, 0.5);
      EXPECT_EQ(Take(), (Log{"tap 105,100", "  from 100,100"}));
    } else {
      EXPECT_EQ(Take(), (Log{"tap 105,100", "  from 100,100", "ended 105,100"}));
    }
    EXPECT_EQ(handler.Current(), State::Idling);
    PressAt(300, 300);  // a fresh touch with its own start
    ReleaseAt(300, 300);
    const Log calls = Take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "started 300,300");
    // With drag on, the release above leaves the handler in standby. Letting that run out, and
    // discarding its tap, keeps the next press from becoming a drag.
    Frames(1, 0.5);
    Take();
  }
  // Moved 20 pixels or more before the release frame: a short drag, not a tap.
  handler.UseDrag(false);
  PressAt(100, 100);
  ReleaseAt(130, 100);
  EXPECT_EQ(Take(), (Log{"started 100,100", "ended 130,100"}));
}

TEST_F(Gestures, SwitchingTouchOffDropsTheGestureWithoutCallbacks) {
  PressAt(100, 100);
  HoldAt(150, 100);
  handler.SetTouchEnabled(false);
  // The reset happens inside the call itself, before another frame runs.
  EXPECT_EQ(handler.Current(), State::Idling);
  EXPECT_EQ(handler.Last(), Vector3::Zero());
  HoldAt(160, 100);
  ReleaseAt(170, 100);
  EXPECT_EQ(Take(), (Log{"started 100,100", "touching 150,100"}));
  // This press happens while touch is off. The touch that follows therefore starts from the
  // pointer being held, not from the moment it went down.
  input.Press({200, 200, 0});
  Frames();
  handler.SetTouchEnabled(true);
  HoldAt(200, 200);  // the finger still down starts a new touch
  EXPECT_EQ(Take(), (Log{"started 200,200"}));
}

}  // namespace
