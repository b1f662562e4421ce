/*
 * Exercises tweens of positions, rotations and plain values, together with their loops, eases,
 * timelines and handles, by stepping a test world and comparing with results worked out by hand.
 * Starting a tween returns a handle, which chains the settings and later reports on the tween or
 * ends it. The update in a frame moves the tweens in the order they were started, and one started
 * from a callback of that update waits for the next frame. Many tests step by 1/4 or 1/64 s, which
 * binary floats hold exactly, so a tween's end falls in a known frame.
 */
#include "platform/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/TestWorld.h"

namespace {

using platform::Ease;
using platform::Easing;
using platform::LoopType;
using platform::RotateMode;
using platform::SceneObject;
using platform::Speed;
using platform::Transform;
using platform::Tween;
using platform::TweenHandle;
using platform::Vector3;

class Tweens : public testing_support::TestWorld {
 protected:
  // The position is set in world space and the angles in local space; without a parent the two
  // spaces agree.
  Transform& NewTransform(Vector3 position = {}, Vector3 euler = {}) {
    Transform& transform = SceneObject::Create("target").GetTransform();
    transform.SetPosition(position);
    transform.SetLocalEulerAngles(euler);
    return transform;
  }
};

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// >>position

TEST_F(Tweens, APositionTweenMovesTheWorldPositionAlongItsEase) {
  // Under a moved, turned and scaled parent, so that local and world differ.
  Transform& parent = NewTransform({10, 0, 0}, {0, 90, 0});
  parent.SetLocalScale({2, 2, 2});
  Transform& target = SceneObject::Create("child", &parent).GetTransform();
  target.SetPosition({1, 2, 3});
  const Vector3 start{1, 2, 3};
  const Vector3 end{9, -2, 5};
  int completions = 0;
  Tween::Position(target, end, 2.0f).SetEase(Ease::InOutSine).OnComplete([&] { ++completions; });

  for (float time : {0.5f, 1.0f, 1.5f}) {
    Frames(2, 0.25);
    // Works out the ease from the elapsed share of the 2 s. At 0.5 s it is 0.5 * (1 - cos(pi /
    // 4)), about 0.146, which puts x at about 1 + 8 * 0.146 = 2.17.
    const float e = 0.5f * (1.0f - std::cos(3.14159265f * time / 2.0f));
    ExpectNear(target.Position(), start + (end - start) * e);
  }
  EXPECT_EQ(completions, 0);
  Frames(2, 0.25);
  ExpectNear(target.Position(), end);
  EXPECT_EQ(completions, 1);
  // Another second of frames shows that a finished tween does not complete again.
  Frames(4, 0.25);
  EXPECT_EQ(completions, 1);
}

TEST_F(Tweens, ASpeedBasedMoveLastsItsDistanceOverItsSpeed) {
  Transform& target = NewTransform();
  TweenHandle move = Tween::Position(target, {3, 4, 0}, Speed{2.0f}).SetEase(Ease::Linear);  // 5 units: 2.5 s
  Frames(9, 0.25);
  // Nine frames make 2.25 s of the 2.5 s, a share of 0.9.
  ExpectNear(target.Position(), Vector3{3, 4, 0} * 0.9f);
  EXPECT_TRUE(move.IsActive());
  Frames(1, 0.25);
  EXPECT_EQ(target.Position(), (Vector3{3, 4, 0}));
  EXPECT_FALSE(move.IsActive());
}

TEST_F(Tweens, NoDistanceOrNoSpeedCompletesAtTheFirstUpdate) {
  struct Case {
    Vector3 end;
    float speed;
  };
  // The first case starts at its end point, so its distance is zero. The other two have a speed
  // that gives no usable duration when the distance is divided by it. All three jump to the end at
  // once and still report completion.
  for (const Case& c : {Case{{1, 1, 1}, 5.0f}, Case{{4, 0, 0}, 0.0f}, Case{{4, 0, 0}, -1.0f}}) {
    Transform& target = NewTransform({1, 1, 1});
    int completions = 0;
    TweenHandle move = Tween::Position(target, c.end, Speed{c.speed}).OnComplete([&] { ++completions; });
    Frames(1);
    EXPECT_EQ(target.Position(), c.end);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(move.IsActive());
  }
}

// >>rotation

TEST_F(Tweens, FastRotationTurnsTheShortWayAndItsSpeedUsesThatTurn) {
  Transform& fast = NewTransform({}, {0, 350, 0});
  Transform& plain = NewTransform({}, {0, 350, 0});
  TweenHandle fastTurn =
      Tween::LocalRotation(fast, {0, 0, 0}, Speed{90.0f}, RotateMode::Fast).SetEase(Ease::Linear);  // 10 deg: 1/9 s
  Tween::LocalRotation(plain, {0, 0, 0}, Speed{90.0f}).SetEase(Ease::Linear);                       // -350 deg: 35/9 s

  // At 90 degrees a second, 1/18 s is a turn of 5 degrees. The fast one goes up from 350 towards
  // 360, the plain one down towards 0.
  Frames(1, 1.0 / 18.0);
  EXPECT_NEAR(fast.LocalEulerAngles().y, 355.0f, 1e-3f);
  EXPECT_NEAR(plain.LocalEulerAngles().y, 350.0f - 5.0f, 1e-3f);
  // Stops 1 ms short of the 1/9 s that the fast turn takes; the next frame goes 1 ms past it. The
  // end is thus pinned down to a 2 ms window.
  Frames(1, 1.0 / 18.0 - 0.001);
  EXPECT_TRUE(fastTurn.IsActive());
  Frames(1, 0.002);
  EXPECT_EQ(fast.LocalEulerAngles(), Vector3::Zero());
  EXPECT_FALSE(fastTurn.IsActive());
  // By now 1/9 s and 1 ms have passed, which is 10.09 degrees down from 350.
  EXPECT_NEAR(plain.LocalEulerAngles().y, 340.0f - 0.09f, 1e-3f);
}

TEST_F(Tweens, FastRotationTakesEachAngleTheShorterWay) {
  struct Case {
    float start;
    float end;
    // The signed turn expected from the fast mode, no more than half a turn either way.
    float change;
  };
  // Whole turns in the end angle do not count: 540 acts as 180, and 750 acts as 30, so a start at
  // 30 does not move. An exact half turn can go either way: 0 to 180 turns by +180, but 200 to 20
  // by -180.
  const Case cases[] = {
      {350, 0, 10},  {10, 350, -20},  {0, 540, 180}, {0, 190, -170},
      {0, -270, 90}, {200, 20, -180}, {30, 750, 0},  {90, 300, -150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end));
    Transform& target = NewTransform({}, {0, c.start, 0});
    Tween::LocalRotation(target, {0, c.end, 0}, 1.0f, RotateMode::Fast).SetEase(Ease::Linear);
    Frames(2, 0.25);
    // Half of the linear second has passed, so half of the change is done. Repeat brings the sum
    // into the range of a full turn: from 0 towards 190 it is -85, which reads as 275.
    EXPECT_NEAR(target.LocalEulerAngles().y, platform::Mathf::Repeat(c.start + c.change / 2.0f, 360.0f), 1e-3f);
  }
  // The speed-based distance is the length of the three changes together.
  Transform& target = NewTransform({}, {350, 0, 0});
  TweenHandle turn = Tween::LocalRotation(target, {20, 0, 40}, Speed{10.0f}, RotateMode::Fast);  // (30, 0, 40): 5 s
  // Nineteen frames make 4.75 s, just short of the 5 s, and the twentieth completes the turn.
  Frames(19, 0.25);
  EXPECT_TRUE(turn.IsActive());
  Frames(1, 0.25);
  EXPECT_FALSE(turn.IsActive());
  ExpectNear(target.LocalEulerAngles(), {20, 0, 40});
}

TEST_F(Tweens, AnEndlessIncrementalSpinKeepsTurningWithoutDrift) {
  Transform& target = NewTransform();
  int completions = 0;
  // Each incremental loop carries on from where the one before ended, so the angle keeps growing
  // by 180 per loop. A count of -1 has no last loop, so the completion callback must stay silent.
  TweenHandle spin = Tween::LocalRotation(target, {0, 180, 0}, Speed{45.0f})  // 4 s per half turn
                         .SetEase(Ease::Linear)
                         .SetLoops(-1, LoopType::Incremental)
                         .OnComplete([&] { ++completions; });
  Frames(40, 0.25);  // 10 s: 450 degrees
  EXPECT_NEAR(target.LocalEulerAngles().y, 90.0f, 1e-3f);
  Frames(16, 0.25);  // 14 s: 630 degrees
  EXPECT_NEAR(target.LocalEulerAngles().y, 270.0f, 1e-3f);
  // 4001 s in 1/64 s frames: 1000 half turns and 45 degrees more.
  Frames(256064 - 56 * 16, 1.0 / 64.0);
  // The 56 quarter-second frames already run equal 56 * 16 of the short ones, so 256064 / 64 =
  // 4001 s have passed in total. At 45 degrees a second that is 180045 degrees, or 500 full turns
  // and 45 degrees. An error that built up frame by frame would show here.
  EXPECT_NEAR(target.LocalEulerAngles().y, 45.0f, 1e-3f);
  EXPECT_NEAR(target.LocalEulerAngles().x, 0.0f, 1e-3f);
  EXPECT_TRUE(spin.IsActive());
  EXPECT_EQ(completions, 0);
}

// The finish animation of the target model: home at 1 unit per second, turn
// to rest the short way, then spin about y for good.
TEST_F(Tweens, ASpinChainedOntoAFastTurnStartsFromTheRestOrientation) {
  Transform& target = NewTransform({0, 0, 3}, {20, 350, 10});
  Tween::Position(target, Vector3::Zero(), Speed{1.0f}).SetEase(Ease::InOutSine);
  Tween::LocalRotation(target, Vector3::Zero(), Speed{90.0f}, RotateMode::Fast)  // (-20, 10, -10): 0.27 s
      .SetEase(Ease::InQuart)
      .OnComplete([held = platform::Ref<Transform>(target)] {
        // Runs in the update that ends the fast turn, so the spin begins from the rest angles and
        // not from the tilted start.
        Tween::LocalRotation(*held, {0, 180, 0}, Speed{45.0f})
            .SetEase(Ease::Linear)
            .SetLoops(-1, LoopType::Incremental);
      });
  // The turn is about 24.5 degrees long, which at 90 a second takes 0.272 s or 17.4 frames, so
  // frame 18 is the first to reach its end.
  Frames(18, 1.0 / 64.0);  // the turn ends in frame 18; the spin joins frame 19
  EXPECT_EQ(target.LocalEulerAngles(), Vector3::Zero());
  Frames(128, 1.0 / 64.0);
  // 128 frames are 2 s, and 2 s at 45 degrees a second give 90.
  ExpectNear(target.LocalEulerAngles(), {0, 90, 0}, 1e-3f);
  Frames(128, 1.0 / 64.0);  // past the 3 s that the move home takes
  EXPECT_EQ(target.Position(), Vector3::Zero());
}

// >>values, loops and eases

TEST_F(Tweens, AValueTweenFollowsTheDefaultEaseOutQuad) {
  const float startZoom = 10.0f;
  const float defaultZoom = 4.0f;
  float progress = -1.0f;
  float zoom = startZoom;
  Tween::Value(0.0f, 1.0f, 3.0f, [&](float v) {
    progress = v;
    // A second ease is applied on top of the tween's own, so the zoom follows the two curves
    // combined.
    zoom = Easing::Lerp(startZoom, defaultZoom, v, Ease::InOutSine);
  });
  Frames(6, 0.25);
  // Half of the 3 s has passed and OutQuad gives 0.75 there. InOutSine of 0.75 is 0.853553, so the
  // zoom is close to 4.88.
  EXPECT_FLOAT_EQ(progress, 0.75f);
  EXPECT_NEAR(zoom, startZoom + (defaultZoom - startZoom) * 0.853553f, 1e-4f);
  Frames(6, 0.25);
  EXPECT_EQ(progress, 1.0f);
  EXPECT_EQ(zoom, defaultZoom);
}

TEST_F(Tweens, TheDefaultEaseIsSetForTheWholeProcessAndTakenAtStart) {
  float before = 0.0f;
  float after = 0.0f;
  Tween::Value(0.0f, 1.0f, 1.0f, [&](float v) { before = v; });
  Tween::SetDefaultEase(Ease::Linear);
  Tween::Value(0.0f, 1.0f, 1.0f, [&](float v) { after = v; });
  // Set back before a frame runs. The second tween still comes out linear below, so the ease is
  // taken when the tween is created and not at its first update. This also keeps the setting from
  // leaking into other tests.
  Tween::SetDefaultEase(Ease::OutQuad);
  Frames(2, 0.25);
  EXPECT_FLOAT_EQ(before, 0.75f);
  EXPECT_FLOAT_EQ(after, 0.5f);
}

TEST_F(Tweens, LoopsRepeatACountOfTimesOrWithoutEnd) {
  struct Case {
    int32_t loops;
    LoopType type;
    float at2_5;  // value after 2.5 s of a 1 s linear run from 0 to 1
    float at3;
    int completions;  // by 3 s
  };
  // A count of 0 plays once, just as 1 does. At 3 s a counted restart stays on its end value of 1,
  // while an endless one has already begun its next loop and reads 0. Incremental loops add 1 for
  // each loop done, so they read 2.5 and then 3.
  const Case cases[] = {
      {1, LoopType::Restart, 1.0f, 1.0f, 1},  {0, LoopType::Incremental, 1.0f, 1.0f, 1},
      {3, LoopType::Restart, 0.5f, 1.0f, 1},  {3, LoopType::Incremental, 2.5f, 3.0f, 1},
      {-1, LoopType::Restart, 0.5f, 0.0f, 0}, {-1, LoopType::Incremental, 2.5f, 3.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.loops) + " " + std::string(platform::EnumName(c.type)));
    float value = -1.0f;
    int completions = 0;
    Tween::Value(0.0f, 1.0f, 1.0f, [&](float v) { value = v; })
        .SetEase(Ease::Linear)
        .SetLoops(c.loops, c.type)
        .OnComplete([&] { ++completions; });
    Frames(10, 0.25);
    EXPECT_FLOAT_EQ(value, c.at2_5);
    Frames(2, 0.25);
    EXPECT_FLOAT_EQ(value, c.at3);
    EXPECT_EQ(completions, c.completions);
    // The callbacks refer to this pass's local variables, so no tween may live on into the next
    // pass.
    world.ClearScene();  // stops the endless ones
  }
}

// >>timelines

TEST_F(Tweens, ATimelineCallsBackWhenItReachesEachTime) {
  std::vector<std::string> calls;
  // Builds a callback that notes its name and the frame it ran in. The name is captured by value
  // because the parameter is gone by the time the callback runs.
  auto at = [&](std::string name) {
    return [&calls, name] { calls.push_back(name + "@" + std::to_string(platform::Time::FrameCount())); };
  };
  // Inserted out of order on purpose: callbacks run by their time, and equal times keep the order
  // of insertion. The first frame covers 0 to 0.25 s, so it runs both "zero" and "quarter".
  Tween::NewTimeline()
      .InsertCallback(1.0f, at("one"))
      .InsertCallback(0.0f, at("zero"))
      .InsertCallback(0.5f, at("half"))
      .InsertCallback(0.25f, at("quarter"))
      .InsertCallback(0.5f, at("half again"))
      .OnComplete(at("done"));
  Frames(1, 0.25);
  EXPECT_EQ(calls, (std::vector<std::string>{"zero@1", "quarter@1"}));
  Frames(3, 0.25);
  EXPECT_EQ(calls, (std::vector<std::string>{"zero@1", "quarter@1", "half@2", "half again@2", "one@4", "done@4"}));

  // 1.5 s of 1/60 s frames is reached in frame 90, not 91.
  int reachedIn = 0;
  const int startFrame = platform::Time::FrameCount();
  // Ninety steps of 1/60 s may add up to slightly less than 1.5, and that must not delay the
  // callback by a frame. The start frame is subtracted because four frames have already run.
  Tween::NewTimeline().InsertCallback(1.5f, [&] { reachedIn = platform::Time::FrameCount() - startFrame; });
  Frames(100);
  EXPECT_EQ(reachedIn, 90);
}

// >>frame order and lifetimes

// Starts a one-second move to (1, 0, 0) in its first frame hook.
class Starter final : public platform::Component {
  DUOSCOPE_COMPONENT(Starter, platform::Component)
 protected:
  void OnFrame() override {
    // The hook runs again in later frames, and without this check each of them would start another
    // move.
    if (_started) return;
    _started = true;
    Tween::Position(GetTransform(), {1, 0, 0}, 1.0f).SetEase(Ease::Linear);
  }

 private:
  bool _started = false;
};
DUOSCOPE_DEFINE_COMPONENT(Starter)
void Starter::Reflect(platform::TypeBuilder<Starter>&) {}

TEST_F(Tweens, ATweenFirstMovesInTheUpdateAfterItIsStarted) {
  // Started in a frame hook: the same frame's update moves it.
  Transform& hooked = SceneObject::Create("hooked").AddComponent<Starter>().GetTransform();
  Frames(1, 0.25);
  EXPECT_FLOAT_EQ(hooked.Position().x, 0.25f);

  // Started in a callback of the update: it joins the next frame's update.
  Transform& chained = NewTransform();
  Tween::NewTimeline().InsertCallback(0.0f, [&] { Tween::Position(chained, {1, 0, 0}, 1.0f).SetEase(Ease::Linear); });
  Frames(1, 0.25);
  EXPECT_EQ(chained.Position().x, 0.0f);
  Frames(1, 0.25);
  // Only the second frame counts for the chained move, so x is 0.25 and not 0.5.
  EXPECT_FLOAT_EQ(chained.Position().x, 0.25f);
}

TEST_F(Tweens, CompletionRunsAfterTheLastUpdateAndInStartOrder) {
  std::vector<std::string> calls;
  Transform& target = NewTransform();
  // Four characters of the six-decimal text are enough to tell the steps apart, such as "0.25"
  // from "0.250000".
  Tween::Value(0.0f, 1.0f, 1.0f, [&](float v) { calls.push_back("value " + std::to_string(v).substr(0, 4)); })
      .SetEase(Ease::Linear)
      .OnComplete([&] {
        calls.push_back("value done");
        // The chained move reads its start at the next update, where the first move ended.
        Tween::Position(target, {2, 0, 0}, 1.0f).OnComplete([&] { calls.push_back("chained done"); });
      });
  // Started second, so in the fourth frame it makes its last step after the callback above has
  // already chained another move onto the same target.
  Tween::Position(target, {1, 0, 0}, 1.0f).OnComplete([&] { calls.push_back("move done"); });
  Tween::NewTimeline().InsertCallback(1.0f, [&] { calls.push_back("timeline"); }).OnComplete([&] {
    calls.push_back("timeline done");
  });
  // A value tween may have no update callback. This one is killed halfway, so its completion must
  // be absent from the list.
  TweenHandle killed = Tween::Value(0.0f, 1.0f, 1.0f, nullptr).OnComplete([&] { calls.push_back("killed done"); });
  Frames(2, 0.25);
  killed.Kill();
  Frames(2, 0.25);
  // Four tweens and timelines were started, and the three left alive end in the fourth frame in
  // start order. Each one's completion directly follows its own last step, not the last step of
  // the whole group.
  EXPECT_EQ(calls, (std::vector<std::string>{"value 0.25", "value 0.50", "value 0.75", "value 1.00", "value done",
                                             "move done", "timeline", "timeline done"}));
  // The chained move has been started but not yet updated, so the target still stands at the end
  // of the first move.
  EXPECT_EQ(target.Position(), (Vector3{1, 0, 0}));
  Frames(4, 0.25);
  EXPECT_EQ(calls.back(), "chained done");
  EXPECT_EQ(target.Position(), (Vector3{2, 0, 0}));
}

TEST_F(Tweens, ATweenWhoseTargetIsDestroyedStopsSilently) {
  SceneObject& early = SceneObject::Create("early");
  SceneObject& late = SceneObject::Create("late");
  SceneObject& owner = SceneObject::Create("owner");
  std::vector<std::string> calls;
  TweenHandle byFrame =
      Tween::Position(early.GetTransform(), {5, 0, 0}, 2.0f).OnComplete([&] { calls.push_back("early done"); });
  // Destroyed by a callback of the same update, before the late tween's turn.
  Tween::NewTimeline().InsertCallback(1.0f, [&] { platform::Destroy(late); });
  // Due to end at 1 s, in the same update in which the timeline destroys its target. The timeline
  // was started earlier, so it takes its turn first and this tween must not complete.
  TweenHandle byCallback =
      Tween::LocalRotation(late.GetTransform(), {0, 90, 0}, 1.0f).OnComplete([&] { calls.push_back("late done"); });
  // A value tween has no target of its own; the link ties its life to the owner object.
  TweenHandle linked =
      Tween::Value(0.0f, 1.0f, 2.0f, [&](float) { calls.push_back("linked update"); }).SetLink(owner).OnComplete([&] {
        calls.push_back("linked done");
      });
  Frames(1, 0.25);
  // The linked tween rightly reported once in the first frame, so the list is emptied before the
  // objects are destroyed.
  calls.clear();
  platform::Destroy(early);
  platform::Destroy(owner);
  // Brings the total to 2.25 s, past the end time of all three tweens, so a completion that
  // wrongly ran would be recorded.
  Frames(8, 0.25);
  // The message is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(calls.empty()) << calls.front();
  EXPECT_FALSE(byFrame.IsActive());
  EXPECT_FALSE(byCallback.IsActive());
  EXPECT_FALSE(linked.IsActive());
}

TEST_F(Tweens, ClearingTheSceneStopsEveryTween) {
  bool called = false;
  TweenHandle value = Tween::Value(0.0f, 1.0f, 1.0f, [&](float) { called = true; });
  // Would run in the very next update if clearing the scene left timelines alive.
  Tween::NewTimeline().InsertCallback(0.0f, [&] { called = true; });
  world.ClearScene();
  Frames(2);
  EXPECT_FALSE(called);
  EXPECT_FALSE(value.IsActive());
}

TEST_F(Tweens, AStaleHandleDoesNotReachTheTweenThatReusesItsStorage) {
  TweenHandle first = Tween::Value(0.0f, 1.0f, 0.1f, nullptr);
  Frames(1, 0.25);
  // The rest of the test makes sense only once the first tween has ended, so a failure stops it
  // here.
  ASSERT_FALSE(first.IsActive());
  Frames(1);  // the slot is free again
  float value = 0.0f;
  TweenHandle second = Tween::Value(0.0f, 1.0f, 1.0f, [&](float v) { value = v; }).SetEase(Ease::Linear);
  // The first handle now names a finished tween whose storage the second one may occupy. If these
  // calls got through, Kill would stop the second tween, and InQuad would give 0.0625 instead of
  // 0.25 below.
  first.Kill();
  first.SetEase(Ease::InQuad).SetLoops(5);
  Frames(1, 0.25);
  EXPECT_TRUE(second.IsActive());
  EXPECT_FLOAT_EQ(value, 0.25f);
  EXPECT_FALSE(TweenHandle{}.IsActive());
}

TEST_F(Tweens, AThrowingCallbackIsLoggedAndTheTweensGoOn) {
  int updates = 0;
  Tween::Value(0.0f, 1.0f, 1.0f, [&](float) {
    // Counted before the throw, so a count of two proves that the tween was updated again after
    // its callback had failed.
    ++updates;
    throw std::runtime_error("bad update");
  });
  Frames(2, 0.25);
  EXPECT_EQ(updates, 2);
  EXPECT_TRUE(log.Contains("bad update"));
}

}  // namespace
