#include <gtest/gtest.h>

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
      stepTimes.push_back(platform::Time::SinceStart());
      if (throwAtSecondStep && stepTimes.size() == 2) throw std::runtime_error("tick failed");
      co_yield _wait;
    }
  }

 private:
  platform::WaitForSeconds _wait{0.1f};
};
DUOSCOPE_DEFINE_COMPONENT(Ticker)
void Ticker::Reflect(platform::TypeBuilder<Ticker>&) {}

class Routines : public testing_support::TestWorld {};

TEST_F(Routines, ARoutineRunsAtOnceThenAfterEachWait) {
  Ticker& ticker = SceneObject::Create("t").AddComponent<Ticker>();
  ticker.StartRoutine(ticker.Tick());
  ASSERT_EQ(ticker.stepTimes.size(), 1u);
  Frames(1, 0.05);
  EXPECT_EQ(ticker.stepTimes.size(), 1u);
  Frames(1, 0.05);  // 0.1 s: due
  ASSERT_EQ(ticker.stepTimes.size(), 2u);
  EXPECT_FLOAT_EQ(ticker.stepTimes[1], 0.1f);
  Frames(4, 0.05);
  EXPECT_EQ(ticker.stepTimes.size(), 4u);
}

TEST_F(Routines, RoutinesStopWhenTheObjectIsDeactivatedOrTheComponentDestroyed) {
  Ticker& a = SceneObject::Create("a").AddComponent<Ticker>();
  Ticker& b = SceneObject::Create("b").AddComponent<Ticker>();
  a.StartRoutine(a.Tick());
  b.StartRoutine(b.Tick());
  a.GetSceneObject().SetActive(false);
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

}  // namespace
