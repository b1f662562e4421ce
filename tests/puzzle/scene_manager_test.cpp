#include <gtest/gtest.h>

#include "input/DuoscopeUIHandler.h"
#include "puzzle/DuoscopeSceneManager.h"
#include "puzzle/PuzzleScene.h"

namespace {

using Duoscope::DifferentPart;
using Duoscope::DuoscopeSceneManager;
using platform::Vector3;

class SceneManager : public testing_support::PuzzleScene {
 protected:
  SceneManager() {
    platform::SceneObject& screen = platform::SceneObject::Create("Screen");
    auto& handler = screen.AddComponent<Duoscope::DuoscopeUIHandler>();
    handler.target = model.GetTransform();
    // Only its target matters here: without a rig it stays off.
    handler.SetEnabled(false);
    manager = &platform::SceneObject::Create("Manager").AddComponent<DuoscopeSceneManager>();
    manager->selectionParticle = effectTemplate;
  }
  size_t Left() const { return manager->DifferentParts().size(); }
  // Selects a part and runs the frames its resolution takes.
  void Resolve(DifferentPart& part) {
    part.Select();
    Frames(181);
  }

  DuoscopeSceneManager* manager = nullptr;
};

struct LinkShape {
  const char* name;
  bool earlierNamesLater;
  bool laterNamesEarlier;
  bool resolveLater;
};

class PairLinks : public SceneManager, public ::testing::WithParamInterface<LinkShape> {};

// Each pair counts once whichever way its link was set, and either version
// resolves it.
TEST_P(PairLinks, APairIsOneDifference) {
  const LinkShape& c = GetParam();
  DifferentPart& earlier = MakePart("earlier", "Cam1");
  DifferentPart& later = MakePart("later", "Cam2");
  if (c.earlierNamesLater) earlier.counterpart = later;
  if (c.laterNamesEarlier) later.counterpart = earlier;
  Frames(1);
  EXPECT_EQ(Left(), 1u);
  EXPECT_EQ(earlier.counterpart.Get(), &later);  // mutual now
  EXPECT_EQ(later.counterpart.Get(), &earlier);
  EXPECT_EQ(earlier.SelectionParticle(), &effectTemplate);
  EXPECT_EQ(later.SelectionAnimationDuration(), 3.0f);
  Resolve(c.resolveLater ? later : earlier);
  EXPECT_EQ(Left(), 0u);
  EXPECT_EQ(probe.allFound, 1);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PairLinks,
                         ::testing::Values(LinkShape{"BothNameEachOther", true, true, false},
                                           LinkShape{"BothNameEachOtherLaterResolved", true, true, true},
                                           LinkShape{"OnlyTheLaterNamesTheEarlier", false, true, true},
                                           LinkShape{"OnlyTheLaterNamesTheEarlierEarlierResolved", false, true, false},
                                           LinkShape{"OnlyTheEarlierNamesTheLater", true, false, false},
                                           LinkShape{"OnlyTheEarlierNamesTheLaterLaterResolved", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneManager, TheLastDifferenceRaisesAllFoundOnceAndStartsTheFinish) {
  DifferentPart& first = MakePart("first", "Cam1");
  DifferentPart& second = MakePart("second", "Cam2");
  model.GetTransform().SetPosition({3, 0, 4});
  model.GetTransform().SetLocalEulerAngles({0, 90, 0});
  Frames(1);
  ASSERT_EQ(Left(), 2u);
  Resolve(first);
  EXPECT_EQ(Left(), 1u);
  EXPECT_EQ(probe.allFound, 0);
  second.Select();
  Frames(181);
  EXPECT_EQ(probe.allFound, 1);
  EXPECT_EQ(probe.selected.size(), 2u);
  // Five units at one unit per second, easing in and out: about halfway at 2.5 s.
  EXPECT_LT(model.GetTransform().Position().Magnitude(), 5.0f);
  Frames(60 * 5);
  EXPECT_NEAR(model.GetTransform().Position().Magnitude(), 0.0f, 1e-4f);
  // The turn home takes 1 s at 90 degrees per second; then the endless spin at
  // 45 degrees per second about local y.
  const float yaw = model.GetTransform().LocalEulerAngles().y;
  Frames(60);
  const float later = model.GetTransform().LocalEulerAngles().y;
  EXPECT_NEAR(std::fmod(later - yaw + 360.0f, 360.0f), 45.0f, 0.5f);
}

// The resolution of the last part, as a part raises it.
void RaiseSelected(DifferentPart& part) {
  Duoscope::EventManager::Instance()->TriggerEvent<platform::Object>(Duoscope::Consts::Event_OnDifferentPartSelected,
                                                                    platform::Ref<platform::Object>(&part));
}

TEST_F(SceneManager, TheGlideHomeEasesInAndOut) {
  DifferentPart& last = MakePart("last", "Cam1");
  Frames(1);
  model.GetTransform().SetPosition({3, 0, 4});  // five units at one unit per second
  RaiseSelected(last);
  ASSERT_EQ(probe.allFound, 1);
  // Sine in-out: a quarter of the time covers 0.146 of the way (linear would be 0.25).
  Frames(75);
  EXPECT_NEAR(model.GetTransform().Position().Magnitude(), 5 * (1 - 0.5f * (1 - std::cos(3.14159265f * 0.25f))),
              0.03f);
  Frames(75);
  EXPECT_NEAR(model.GetTransform().Position().Magnitude(), 2.5f, 0.03f);
  Frames(151);
  EXPECT_NEAR(model.GetTransform().Position().Magnitude(), 0.0f, 1e-4f);
}

// Each Euler angle turns home the shorter way, at 90 degrees per second in
// all, so the turn takes the length of the change vector over 90, easing in
// (quartic: a sixteenth of the way at half the time); then the spin begins.
// The long way round would take far longer in every row but the last, where
// both ways agree.
struct TurnHome {
  const char* name;
  Vector3 start;
  float seconds;
};

void PrintTo(const TurnHome& c, std::ostream* os) { *os << c.name; }

class FinishTurn : public SceneManager, public ::testing::WithParamInterface<TurnHome> {};

TEST_P(FinishTurn, TheModelTurnsHomeTheShorterWay) {
  const TurnHome& c = GetParam();
  DifferentPart& last = MakePart("last", "Cam1");
  Frames(1);
  model.GetTransform().SetLocalEulerAngles(c.start);
  RaiseSelected(last);
  const auto offHome = [&] {
    return platform::Quaternion::Angle(model.GetTransform().LocalRotation(), platform::Quaternion::Identity());
  };
  const float start = offHome();
  const int frames = static_cast<int>(std::lround(c.seconds * 60));
  Frames(frames / 2);
  EXPECT_GT(offHome(), 0.8f * start);
  Frames(frames - frames / 2 - 3);
  EXPECT_GT(offHome(), 3.0f);
  Frames(5);
  EXPECT_LT(offHome(), 2.0f);  // home, and the spin has begun
}

INSTANTIATE_TEST_SUITE_P(Starts, FinishTurn,
                         ::testing::Values(TurnHome{"YawAt270TurnsOnBy90", {0, 270, 0}, 1.0f},
                                           TurnHome{"PitchAt330TurnsOnBy30", {330, 0, 0}, 30.0f / 90},
                                           TurnHome{"RollAt200TurnsOnBy160", {0, 0, 200}, 160.0f / 90},
                                           TurnHome{"TiltedAndTurned", {20, 250, 0},
                                                    std::sqrt(20.0f * 20 + 110 * 110) / 90},
                                           TurnHome{"YawAt90TurnsBackBy90", {0, 90, 0}, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A payload that is no part (none, or another object) counts nothing off:
// with nothing left to find, it raises no all-found event.
TEST_F(SceneManager, AnEmptyOrForeignPayloadIsIgnored) {
  Frames(1);
  ASSERT_EQ(Left(), 0u);
  Duoscope::EventManager& bus = *Duoscope::EventManager::Instance();
  bus.TriggerEvent<platform::Object>(Duoscope::Consts::Event_OnDifferentPartSelected,
                                     platform::Ref<platform::Object>());
  bus.TriggerEvent<platform::Object>(Duoscope::Consts::Event_OnDifferentPartSelected,
                                     platform::Ref<platform::Object>(&probe));
  Frames(1);
  ASSERT_EQ(probe.selected.size(), 2u);  // both went through the bus
  EXPECT_EQ(probe.allFound, 0);
}

TEST_F(SceneManager, BothVersionsOfTheLastDifferenceRaiseAllFoundTwice) {
  DifferentPart& a = MakePart("A", "Cam1");
  DifferentPart& b = MakePart("B", "Cam2");
  a.counterpart = b;
  Frames(1);
  a.Select();
  b.Select();
  Frames(181);
  EXPECT_EQ(probe.allFound, 2);
}

TEST_F(SceneManager, NoPartsMeansNoAllFoundEvent) {
  Frames(600);
  EXPECT_EQ(Left(), 0u);
  EXPECT_EQ(probe.allFound, 0);
}

TEST_F(SceneManager, PartsOnInactiveObjectsAreNotCollected) {
  DifferentPart& active = MakePart("active", "Cam1");
  DifferentPart& inactive = MakePart("inactive", "Cam1");
  inactive.GetSceneObject().SetActive(false);
  Frames(1);
  EXPECT_EQ(Left(), 1u);
  EXPECT_EQ(active.SelectionParticle(), &effectTemplate);
  EXPECT_EQ(inactive.SelectionParticle(), nullptr);
}

TEST_F(SceneManager, ADisabledManagerStopsCounting) {
  DifferentPart& part = MakePart("part", "Cam1");
  Frames(1);
  manager->SetEnabled(false);
  Resolve(part);
  EXPECT_EQ(Left(), 1u);
  manager->SetEnabled(true);
  EXPECT_EQ(platform::Application::TargetFrameRate(), 60);
}

}  // namespace
