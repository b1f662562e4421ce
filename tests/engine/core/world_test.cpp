/*
 * Checks when the world calls component hooks and how changes to the scene alter those calls.
 * Recorders append "name:hook" entries to one static journal; a test sets up objects, runs frames
 * of a chosen length and compares the whole journal, so a missing, extra or misplaced call fails.
 * The expected order in a frame is start, physics, frame, after, each pass going through the
 * components in turn. Meddler changes the scene from inside the frame pass. Time left over from
 * one frame counts towards the next physics step, so frame lengths are part of what is expected.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Recorder.h"
#include "support/TestWorld.h"

namespace {

using platform::SceneObject;
using testing_support::Recorder;
using Journal = std::vector<std::string>;

// A recorder that, once, does something to the scene from its frame hook.
class Meddler final : public Recorder {
  DUOSCOPE_COMPONENT(Meddler, Recorder)
 public:
  using Recorder::Recorder;
  // Set by a test just before the frame in which it should run; empty means the hook only records.
  std::function<void(Meddler&)> action;

 protected:
  void OnFrame() override {
    Recorder::OnFrame();
    // Emptying the member before the call makes the action run once, and moves the callable into a
    // local, so it does not live in the component while it may be destroying that component. The
    // base hook has already recorded, so "m:frame" precedes whatever the action causes.
    if (auto act = std::exchange(action, nullptr)) act(*this);
  }
};
DUOSCOPE_DEFINE_COMPONENT(Meddler)
void Meddler::Reflect(platform::TypeBuilder<Meddler>&) {}

// A class that makes its frame hook private, and one derived from it that
// cannot name the hook: the world still has to call it.
class Sealed : public platform::Component {
  DUOSCOPE_COMPONENT(Sealed, platform::Component)
 private:
  // Writes to the journal itself, as this class is no Recorder. Private access limits who may name
  // the function, not virtual dispatch.
  void OnFrame() override { Recorder::journal.push_back("sealed:frame"); }
};
DUOSCOPE_DEFINE_COMPONENT(Sealed)
void Sealed::Reflect(platform::TypeBuilder<Sealed>&) {}

// Has no hook of its own, so any frame entry from it must come through the inherited private
// override.
class BeyondSealed final : public Sealed {
  DUOSCOPE_COMPONENT(BeyondSealed, Sealed)
};
DUOSCOPE_DEFINE_COMPONENT(BeyondSealed)
void BeyondSealed::Reflect(platform::TypeBuilder<BeyondSealed>&) {}

class Frame : public testing_support::TestWorld {
 protected:
  // The journal is static and outlives each test, so entries of the previous one have to go before
  // this one starts.
  Frame() { Recorder::journal.clear(); }
  const Journal& J() { return Recorder::journal; }
};

TEST_F(Frame, HooksRunInFrameOrder) {
  SceneObject& object = SceneObject::Create("o");
  object.AddComponent<Recorder>("a");
  EXPECT_EQ(J(), (Journal{"a:create", "a:enable"}));
  Recorder::journal.clear();
  // 1/60 s: no physics step yet in the first frame, one in the second.
  Frames(2);
  EXPECT_EQ(J(), (Journal{"a:start", "a:frame", "a:after", "a:physics", "a:frame", "a:after"}));
}

TEST_F(Frame, PhysicsStepsRunBeforeTheFrameHooksAndFollowTheClock) {
  SceneObject::Create("o").AddComponent<Recorder>("a");
  Recorder::journal.clear();
  // A physics step is thus 0.02 s: 0.05 s holds two, and 0.01 s stays for the next frame.
  Frames(1, 0.05);  // two and a half steps: two now, the half carried
  EXPECT_EQ(J(), (Journal{"a:start", "a:physics", "a:physics", "a:frame", "a:after"}));
  EXPECT_FLOAT_EQ(platform::Time::FrameDuration(), 0.05f);
  EXPECT_FLOAT_EQ(platform::Time::SinceStart(), 0.05f);
}

TEST_F(Frame, EnableAndDisableFollowTheComponentAndItsObject) {
  SceneObject& parent = SceneObject::Create("parent");
  SceneObject& child = SceneObject::Create("child", &parent.GetTransform());
  Recorder& r = child.AddComponent<Recorder>("c");
  Recorder::journal.clear();

  parent.SetActive(false);
  r.SetEnabled(false);  // inactive already: no second disable
  parent.SetActive(true);  // still disabled: no enable
  // Only here do both conditions hold again, the component enabled and its object active in the
  // hierarchy, so this is the one call that yields "c:enable".
  r.SetEnabled(true);
  EXPECT_EQ(J(), (Journal{"c:disable", "c:enable"}));
  Recorder::journal.clear();

  // A component that never was active and enabled starts only once it is.
  r.SetEnabled(false);
  // These frames bring no start, as the component was disabled before its first frame. They still
  // advance the clock: 3/60 s is two steps with 0.01 s left, so the next 1/60 s reaches 0.0267 s
  // and gives the single "c:physics" below.
  Frames(3);
  EXPECT_EQ(J(), (Journal{"c:disable"}));
  r.SetEnabled(true);
  Frames(1);
  EXPECT_EQ(J(), (Journal{"c:disable", "c:enable", "c:start", "c:physics", "c:frame", "c:after"}));
}

TEST_F(Frame, DestroySendsDisableThenDestroyAndNothingAfter) {
  SceneObject& object = SceneObject::Create("o");
  object.AddComponent<Recorder>("a");
  Frames(1);
  Recorder::journal.clear();
  platform::Destroy(object);
  Frames(2);
  EXPECT_EQ(J(), (Journal{"a:disable", "a:destroy"}));
}

TEST_F(Frame, AComponentOnAnInactiveObjectIsCreatedButNotEnabled) {
  SceneObject& object = SceneObject::Create("o");
  object.SetActive(false);
  object.AddComponent<Recorder>("a");
  Frames(1);
  EXPECT_EQ(J(), (Journal{"a:create"}));
  // No disable is sent, because the component was never enabled. The destroy hook runs within the
  // call, as no frame follows before the check.
  platform::Destroy(object);
  EXPECT_EQ(J(), (Journal{"a:create", "a:destroy"}));
}

TEST_F(Frame, AThrowingHookIsLoggedAndTheFrameGoesOn) {
  SceneObject& object = SceneObject::Create("thrower");
  // The second argument names the hook that throws. The throw replaces the "bad:frame" entry, but
  // costs the component neither its later after hook nor the next component's turn.
  object.AddComponent<Recorder>("bad", "frame");
  object.AddComponent<Recorder>("good");
  Recorder::journal.clear();
  Frames(1);
  EXPECT_EQ(J(), (Journal{"bad:start", "good:start", "good:frame", "bad:after", "good:after"}));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0], "Exception in Recorder (frame hook) on thrower: boom in frame");
}

TEST_F(Frame, ASceneLoadReplacesTheSceneAtTheStartOfTheNextFrame) {
  int built = -1;
  world.SetSceneBuilder([&](int index) {
    built = index;
    SceneObject::Create("level " + std::to_string(index)).AddComponent<Recorder>("new");
  });
  SceneObject::Create("old").AddComponent<Recorder>("old");
  Frames(1);
  Recorder::journal.clear();
  // Only requests the scene: the builder has not run when the call returns, and the old objects
  // live until the next frame begins.
  platform::Scenes::Load(1);
  EXPECT_EQ(built, -1);
  Frames(1);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(platform::Scenes::ActiveBuildIndex(), 1);
  // The old scene is torn down before the new one is built, and the new component goes through a
  // full frame at once. The physics step shows that the clock runs on across the load: 1/60 s from
  // before plus 1/60 s now passes 0.02 s.
  EXPECT_EQ(J(), (Journal{"old:disable", "old:destroy", "new:create", "new:enable", "new:start", "new:physics",
                          "new:frame", "new:after"}));
}

// Hooks that change the scene in the middle of a pass: a, m and b are created
// in that order (b on an object of its own) and have all started; m acts in
// its frame hook. Whatever a hook changes counts for the components whose
// turn has not come yet in this frame's passes.
struct MidPassCase {
  // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
  // or underscores.
  const char* name;
  bool bStartsDisabled;
  std::function<void(Meddler& m, Recorder& a, Recorder& b)> action;
  Journal expected;
};

class MidPass : public Frame, public ::testing::WithParamInterface<MidPassCase> {};

TEST_P(MidPass, ChangesTakeEffectForComponentsNotYetRun) {
  const MidPassCase& c = GetParam();
  SceneObject& object = SceneObject::Create("o");
  Recorder& a = object.AddComponent<Recorder>("a");
  Meddler& m = object.AddComponent<Meddler>("m");
  Recorder& b = SceneObject::Create("p").AddComponent<Recorder>("b");
  // Lets all three start now, so that no start entries turn up in the expected journals.
  Frames(1);
  // Done before the journal is cleared, so this disable is not part of what a case expects.
  if (c.bStartsDisabled) b.SetEnabled(false);
  Recorder::journal.clear();
  // Captures locals by reference, which holds because the action runs in the frame two lines down,
  // inside this scope.
  m.action = [&](Meddler& self) { c.action(self, a, b); };
  Frames(1, 0.001);  // too short for a physics step
  EXPECT_EQ(J(), c.expected);
}

// The order without a change is a, m, b in both the frame and the after pass. A component disabled
// or destroyed by m loses the turns still ahead: a keeps its "a:frame" but gets no "a:after",
// while b gets neither. When the whole object goes, m is torn down before a, though a was added
// first. An added component is created and enabled at once, but takes no turn in this frame.
INSTANTIATE_TEST_SUITE_P(
    Frame, MidPass,
    ::testing::Values(
        MidPassCase{"DisablingALaterOne", false, [](Meddler&, Recorder&, Recorder& b) { b.SetEnabled(false); },
                    {"a:frame", "m:frame", "b:disable", "a:after", "m:after"}},
        MidPassCase{"DisablingAnEarlierOne", false, [](Meddler&, Recorder& a, Recorder&) { a.SetEnabled(false); },
                    {"a:frame", "m:frame", "a:disable", "b:frame", "m:after", "b:after"}},
        MidPassCase{"EnablingALaterStartedOne", true, [](Meddler&, Recorder&, Recorder& b) { b.SetEnabled(true); },
                    {"a:frame", "m:frame", "b:enable", "b:frame", "a:after", "m:after", "b:after"}},
        MidPassCase{"DisablingAndEnablingAgain", false,
                    [](Meddler&, Recorder&, Recorder& b) {
                      // Off and on again before b's turn: b keeps its place, runs once in each
                      // pass and is not started a second time.
                      b.SetEnabled(false);
                      b.SetEnabled(true);
                    },
                    {"a:frame", "m:frame", "b:disable", "b:enable", "b:frame", "a:after", "m:after", "b:after"}},
        MidPassCase{"DeactivatingALaterOnesObject", false,
                    [](Meddler&, Recorder&, Recorder& b) { b.GetSceneObject().SetActive(false); },
                    {"a:frame", "m:frame", "b:disable", "a:after", "m:after"}},
        MidPassCase{"DestroyingALaterOne", false, [](Meddler&, Recorder&, Recorder& b) { platform::Destroy(b); },
                    {"a:frame", "m:frame", "b:disable", "b:destroy", "a:after", "m:after"}},
        MidPassCase{"DestroyingItself", false, [](Meddler& m, Recorder&, Recorder&) { platform::Destroy(m); },
                    {"a:frame", "m:frame", "m:disable", "m:destroy", "b:frame", "a:after", "b:after"}},
        MidPassCase{"DestroyingItsOwnObject", false,
                    [](Meddler& m, Recorder&, Recorder&) { platform::Destroy(m.GetSceneObject()); },
                    {"a:frame", "m:frame", "m:disable", "m:destroy", "a:disable", "a:destroy", "b:frame",
                     "b:after"}},
        MidPassCase{"AddingAComponent", false,
                    [](Meddler& m, Recorder&, Recorder&) { m.GetSceneObject().AddComponent<Recorder>("c"); },
                    {"a:frame", "m:frame", "c:create", "c:enable", "b:frame", "a:after", "m:after", "b:after"}}),
    [](const ::testing::TestParamInfo<MidPassCase>& info) { return std::string(info.param.name); });

TEST_F(Frame, AComponentAddedInAPassStartsInTheNextFrame) {
  SceneObject& object = SceneObject::Create("o");
  Meddler& m = object.AddComponent<Meddler>("m");
  Frames(1);
  m.action = [](Meddler& self) { self.GetSceneObject().AddComponent<Recorder>("c"); };
  Frames(1, 0.001);
  // Drops the entries for c's creation, leaving just the frame in which it first takes part.
  Recorder::journal.clear();
  Frames(1, 0.001);
  // The start pass comes before the frame pass, so c starts ahead of "m:frame" even though its own
  // frame hook comes after m's.
  EXPECT_EQ(J(), (Journal{"c:start", "m:frame", "c:frame", "m:after", "c:after"}));
}

TEST_F(Frame, ComponentsLeftAfterADestroyedOneIsFreedKeepTheirPlaceAndState) {
  // Freeing moves the later components down in the passes: enabling and
  // disabling must still reach the right ones.
  SceneObject& object = SceneObject::Create("o");
  Recorder& gone = object.AddComponent<Recorder>("gone");
  Recorder& a = object.AddComponent<Recorder>("a");
  Recorder& b = object.AddComponent<Recorder>("b");
  Frames(1);
  platform::Destroy(gone);
  Frames(1, 0.001);  // frees it
  a.SetEnabled(false);
  Recorder::journal.clear();
  Frames(1, 0.001);
  b.SetEnabled(false);
  a.SetEnabled(true);
  object.AddComponent<Recorder>("c");
  // The frames add up to 1/60 + 0.003 s, about 0.0197 s, just short of a physics step. A longer
  // frame here would bring physics entries into the journal.
  Frames(1, 0.001);
  EXPECT_EQ(J(), (Journal{"b:frame", "b:after", "b:disable", "a:enable", "c:create", "c:enable", "c:start",
                          "a:frame", "c:frame", "a:after", "c:after"}));
}

TEST_F(Frame, AHookThatADerivedClassCannotNameStillRuns) {
  SceneObject::Create("o").AddComponent<BeyondSealed>();
  Frames(1);
  EXPECT_EQ(J(), (Journal{"sealed:frame"}));
}

}  // namespace
