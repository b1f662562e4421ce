/*
 * Tests coroutine routines on components: they run up to the first yield inside StartRoutine,
 * resume from the frame loop, and end when their object is deactivated, their component is
 * destroyed or StopAllRoutines is called. Ticker measures waits by time, while Stepper counts
 * frames and reports through a Probe when its routine is torn down. Tally gathers those reports
 * outside the component, so they can be read after it is gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "support/TestWorld.h"

namespace {

using platform::SceneObject;

// Counts its steps; waits `interval` seconds between them with one reused wait.
class Ticker final : public platform::Component {
  DUOSCOPE_COMPONENT(Ticker, platform::Component)
 public:
  std::vector<float> stepTimes;
  bool throwAtSecondStep = false;
  platform::Routine Tick() {
    while (true) {
      // The time is stored before the throw, so a failing second step still counts.
      stepTimes.push_back(platform::Time::SinceStart());
      if (throwAtSecondStep && stepTimes.size() == 2) throw std::runtime_error("tick failed");
      // The same member is yielded every round, so the wait has to count its 0.1 s afresh after
      // each yield.
      co_yield _wait;
    }
  }

 private:
  platform::WaitForSeconds _wait{0.1f};
};
DUOSCOPE_DEFINE_COMPONENT(Ticker)
void Ticker::Reflect(platform::TypeBuilder<Ticker>&) {}

// Steps once a frame in a routine whose frame holds a Probe. The probe's
// destructor reads the component, so the routine must end before the
// component's memory goes.
struct Tally {
  std::map<std::string, int> steps;
  std::vector<std::string> ended;
};

class Stepper final : public platform::Component {
  DUOSCOPE_COMPONENT(Stepper, platform::Component)
 public:
  Tally* tally = nullptr;
  std::string label;
  // 0 means no self-destruction: the step count is incremented before it is compared, so it is at
  // least 1.
  int destroyAtStep = 0;
  bool destroyAfterFrame = false;

  struct Probe {
    Stepper* owner;
    ~Probe() { owner->tally->ended.push_back(owner->label); }
  };
  platform::Routine Run() {
    // The loop below does not return, so the probe dies when the coroutine frame is destroyed;
    // that is how the tests see a routine end.
    Probe probe{this};
    while (true) {
      // Destroy does not cut the step short: control still goes on to the yield below.
      if (++tally->steps[label] == destroyAtStep) platform::Destroy(GetSceneObject());
      co_yield nullptr;
    }
  }
  platform::Routine Once() { co_yield nullptr; }
  // co_return makes this a coroutine that finishes inside StartRoutine.
  platform::Routine NotEvenOnce() { co_return; }

 protected:
  void OnAfterFrame() override {
    if (destroyAfterFrame) platform::Destroy(GetSceneObject());
  }
};
DUOSCOPE_DEFINE_COMPONENT(Stepper)
void Stepper::Reflect(platform::TypeBuilder<Stepper>&) {}

class Routines : public testing_support::TestWorld {
 protected:
  // The routines still running end with the scene, and tell the tally.
  ~Routines() override { world.ClearScene(); }

  Stepper& MakeStepper(std::string label) {
    Stepper& stepper = SceneObject::Create(label).AddComponent<Stepper>();
    stepper.tally = &tally;
    stepper.label = std::move(label);
    return stepper;
  }
  // Members of this class are gone before the TestWorld destructor runs. Probes write to the
  // tally, which is why ~Routines clears the scene while it still exists.
  Tally tally;
};

TEST_F(Routines, ARoutineRunsAtOnceThenAfterEachWait) {
  Ticker& ticker = SceneObject::Create("t").AddComponent<Ticker>();
  ticker.StartRoutine(ticker.Tick());
  ASSERT_EQ(ticker.stepTimes.size(), 1u);
  Frames(1, 0.05);
  EXPECT_EQ(ticker.stepTimes.size(), 1u);
  Frames(1, 0.05);  // 0.1 s: due
  ASSERT_EQ(ticker.stepTimes.size(), 2u);
  EXPECT_FLOAT_EQ(ticker.stepTimes[1], 0.1f);
  // 0.3 s in total: steps at 0, 0.1, 0.2 and 0.3.
  Frames(4, 0.05);
  EXPECT_EQ(ticker.stepTimes.size(), 4u);
}

TEST_F(Routines, RoutinesStopWhenTheObjectIsDeactivatedOrTheComponentDestroyed) {
  Ticker& a = SceneObject::Create("a").AddComponent<Ticker>();
  Ticker& b = SceneObject::Create("b").AddComponent<Ticker>();
  a.StartRoutine(a.Tick());
  b.StartRoutine(b.Tick());
  a.GetSceneObject().SetActive(false);
  // b is not read after this, since a destroyed component lasts no longer than the end of the
  // frame.
  platform::Destroy(b);
  Frames(10, 0.05);
  EXPECT_EQ(a.stepTimes.size(), 1u);
  a.GetSceneObject().SetActive(true);
  Frames(10, 0.05);
  EXPECT_EQ(a.stepTimes.size(), 1u);  // deactivation ended it for good
}

TEST_F(Routines, AnExceptionEndsOnlyThatRoutineAndIsLogged) {
  Ticker& bad = SceneObject::Create("bad").AddComponent<Ticker>();
  bad.throwAtSecondStep = true;
  Ticker& good = SceneObject::Create("good").AddComponent<Ticker>();
  bad.StartRoutine(bad.Tick());
  good.StartRoutine(good.Tick());
  // Six frames make 0.3 s, so good reaches 4 steps while bad ends at its second.
  Frames(6, 0.05);
  EXPECT_EQ(bad.stepTimes.size(), 2u);
  EXPECT_EQ(good.stepTimes.size(), 4u);
  EXPECT_TRUE(log.Contains("Exception in Ticker (routine hook) on bad: tick failed"));
}

TEST_F(Routines, StopAllRoutinesEndsThem) {
  Ticker& t = SceneObject::Create("t").AddComponent<Ticker>();
  t.StartRoutine(t.Tick());
  t.StopAllRoutines();
  Frames(10, 0.05);
  EXPECT_EQ(t.stepTimes.size(), 1u);
}

// Destroyed from outside, from an after-frame hook and from inside the routine.
TEST_F(Routines, RoutinesOfManyDestroyedComponentsEndWithinTheFrame) {
  std::vector<Stepper*> steppers;
  for (int i = 0; i < 6; ++i) {
    std::string name = "s";  // appended: g++ 12 warns falsely (-Wrestrict) on "s" + string
    name += std::to_string(i);
    steppers.push_back(&MakeStepper(name));
  }
  for (Stepper* stepper : steppers) stepper->StartRoutine(stepper->Run());
  // Step 1 ran in StartRoutine, so this frame brings each stepper to 2. s0 is then destroyed
  // before the next frame and stays at 2; s2 and s4 reach 3 in that frame and end there; the
  // others go on to 5.
  Frames(1);
  platform::Destroy(steppers[0]->GetSceneObject());
  steppers[2]->destroyAfterFrame = true;
  steppers[4]->destroyAtStep = 3;
  Frames(1);
  // Sorted because the order in which the routines end is not part of the check.
  std::sort(tally.ended.begin(), tally.ended.end());
  EXPECT_EQ(tally.ended, (std::vector<std::string>{"s0", "s2", "s4"}));
  Frames(2);
  EXPECT_EQ(tally.steps, (std::map<std::string, int>{{"s0", 2}, {"s1", 5}, {"s2", 3}, {"s3", 5}, {"s4", 3},
                                                     {"s5", 5}}));
  EXPECT_EQ(tally.ended.size(), 3u);
}

TEST_F(Routines, DeactivationStopsARoutineStartedAfterOthersEnded) {
  Stepper& stepper = MakeStepper("s");
  stepper.StartRoutine(stepper.NotEvenOnce());
  stepper.StartRoutine(stepper.Once());
  Frames(1);  // Once ends
  // Deactivation must still find this routine although two earlier ones have already gone. It ends
  // inside SetActive, before another frame runs, so the probe has reported by the next check.
  stepper.StartRoutine(stepper.Run());
  stepper.GetSceneObject().SetActive(false);
  EXPECT_EQ(tally.ended, (std::vector<std::string>{"s"}));
  stepper.GetSceneObject().SetActive(true);
  Frames(3);
  EXPECT_EQ(tally.steps["s"], 1);
}

}  // namespace
