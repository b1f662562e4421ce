/*
 * Checks how a component turns a target about its pivot and how the audio variant ties a sound's
 * pitch and playback to that turn. Each test builds a pivot, an arm and the component through
 * Make, then advances the world with Frames and reads the arm's angle, the rotation state, the
 * sound or the log. Fields that matter at creation are set in the configure callback, because the
 * creation hook runs when the component is added. Values changed afterwards act on a running
 * component, which is how a raised speed is told apart from the start speed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "behaviours/AutoRotation.h"
#include "behaviours/AutoRotationWithAudio.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "support/TestWorld.h"

namespace {

using Duoscope::AutoRotation;
using Duoscope::AutoRotationWithAudio;
using platform::SceneObject;
using platform::Vector3;
using Branch = AutoRotation::BranchType;
using Direction = AutoRotation::RotationDirection;

// A pivot at (1, 0, 0) carrying the component and a trigger box, an arm one
// unit ahead of it, and a cart (a kinematic body) that can pass through the
// trigger. One physics step per frame.
class Rotation : public testing_support::TestWorld {
 protected:
  // Frame length in seconds. At the default speed of 1 degree per second, one such frame turns the
  // arm by 0.02 degrees.
  static constexpr double kStep = 0.02;

  // The type_identity_t wrapper keeps T out of argument deduction, so a plain lambda converts to
  // the std::function and T stays AutoRotation unless it is named.
  template <class T = AutoRotation>
  T& Make(const std::type_identity_t<std::function<void(T&)>>& configure = {}) {
    // Each call overwrites pivot and arm. Objects from earlier calls stay in the world, but the
    // helpers then look only at the newest pair.
    pivot = &SceneObject::Create("spinner");
    pivot->GetTransform().SetPosition({1, 0, 0});
    pivot->AddComponent<platform::BoxCollider>().SetIsTrigger(true);
    arm = &SceneObject::Create("arm");
    arm->GetTransform().SetPosition({1, 0, 1});
    auto component = std::make_unique<T>();
    component->targetObject = arm;
    // Configuring comes before AddComponent so that the creation hook already sees playOnAwake,
    // the sequence and the speed. By now pivot and arm exist, so the callback may use them too.
    if (configure) configure(*component);
    return static_cast<T&>(pivot->AddComponent(std::move(component)));
  }

  /// The arm's turn about y, signed, in (-180, 180].
  float ArmAngle() const { return platform::Mathf::DeltaAngle(0, arm->GetTransform().EulerAngles().y); }

  /// The cart enters the trigger in one frame and leaves it in the next.
  void PassThrough() {
    // The cart is made once and reused, so a test can pass through the trigger several times with
    // the same body.
    if (!cart) {
      SceneObject& object = SceneObject::Create("cart");
      object.AddComponent<platform::BoxCollider>();
      cart = &object.AddComponent<platform::Rigidbody>();
      cart->SetIsKinematic(true);
    }
    // The overlap and the departure need a frame each, since the trigger exit can only be noticed
    // by a physics step that follows one with the cart inside.
    cart->SetPosition(pivot->GetTransform().Position());
    Frames(1, kStep);
    cart->SetPosition({50, 0, 0});
    Frames(1, kStep);
  }

  // The clip loops, so a source that is no longer playing was paused or stopped by the code under
  // test and did not just run out.
  static platform::AudioSource& Sound(SceneObject& on) {
    auto& source = on.AddComponent<platform::AudioSource>();
    source.SetClip(&platform::AudioClip::Create("hum", 441000));
    source.SetLoop(true);
    return source;
  }

  SceneObject* pivot = nullptr;
  SceneObject* arm = nullptr;
  platform::Rigidbody* cart = nullptr;
};

TEST_F(Rotation, PlayOnAwakeTurnsTheTargetClockwiseAboutTheUpAxisThroughThePivot) {
  Make([](AutoRotation& r) { r.playOnAwake = true; });
  Frames(50, kStep);  // one second of physics time at 1 degree per second

  // 50 frames of 0.02 s at 1 degree per second give 1 degree.
  EXPECT_NEAR(ArmAngle(), 1.0f, 1e-4f);
  const Vector3 p = arm->GetTransform().Position();
  const float rad = platform::Mathf::Deg2Rad;
  // The arm starts at offset (0, 0, 1) from the pivot, so after 1 degree the offset is (sin 1°, 0,
  // cos 1°), and the pivot's own x of 1 is added.
  EXPECT_NEAR(p.x, 1 + std::sin(rad), 1e-5f) << "seen from above, +z turns toward +x";
  EXPECT_NEAR(p.z, std::cos(rad), 1e-5f);
}

// Only the part above the start speed decays, by dampingRate times the step: 91 has an excess of
// 90, and 90 x (1 - 0.5 x 0.02) + 1 = 90.1. The turn is 90.1 x 0.02 = 1.802 degrees, so the
// damping comes before the turn within a step. A speed of 0.5 is lifted to the start value of 1.
TEST_F(Rotation, TheSpeedExcessDecaysInEachPhysicsStepAndNeverFallsBelowTheStart) {
  struct Case {
    const char* name;
    float dampingRate;
    float raisedAccel;
    float accelAfter;
    float turnDegrees;
  } cases[] = {
      {"raised speed, damping 0.5", 0.5f, 91, 90.1f, 1.802f},
      {"raised speed, no damping", 0, 91, 91, 1.82f},
      {"speed below the start value", 0.5f, 0.5f, 1, 0.02f},
  };
  for (const Case& c : cases) {
    AutoRotation& rotation = Make([&](AutoRotation& r) {
      r.playOnAwake = true;
      r.dampingRate = c.dampingRate;
    });
    // Raised only after creation: a value set in the callback would be taken as the start speed
    // and there would be no excess to damp.
    rotation.accel = c.raisedAccel;
    Frames(1, kStep);
    EXPECT_NEAR(rotation.accel, c.accelAfter, 1e-4f) << c.name;
    EXPECT_NEAR(ArmAngle(), c.turnDegrees, 1e-4f) << c.name;
  }
}

TEST_F(Rotation, WithoutATargetNothingStartsOrTurnsButTheDampingRuns) {
  AutoRotation& rotation = Make([](AutoRotation& r) {
    r.playOnAwake = true;
    r.dampingRate = 0.5f;
    r.targetObject = nullptr;
  });
  // playOnAwake is set, yet a null target keeps the creation hook from starting the rotation.
  EXPECT_FALSE(rotation.IsRotating());
  rotation.StartRotation(Direction::Clockwise);
  rotation.accel = 91;
  rotation.Rotate(30);
  Frames(1, kStep);
  EXPECT_NEAR(rotation.accel, 90.1f, 1e-4f);
  // Make still creates the arm although the component lost its link to it, so the angle can be
  // read and must stay 0.
  EXPECT_EQ(ArmAngle(), 0);
  EXPECT_EQ(log.Lines(), std::vector<std::string>{});
}

// Left maps to anticlockwise, Right to clockwise, and Straight to no direction, which stops the
// rotation. The index starts at 0, moves on by one with each exit and wraps from 2 back to 0.
TEST_F(Rotation, EachTriggerExitAdvancesTheBranchSequence) {
  AutoRotation& rotation = Make([](AutoRotation& r) {
    r.isSequential = true;
    r.sequenceList = {Branch::Left, Branch::Straight, Branch::Right};
  });
  struct Expected {
    int32_t index;
    Direction direction;
    bool rotating;
  };
  const Expected after[] = {
      {0, Direction::Anticlockwise, true},  // at creation
      {1, Direction::None, false},
      {2, Direction::Clockwise, true},
      {0, Direction::Anticlockwise, true},  // wrapped round
  };
  for (int exits = 0; exits < 4; ++exits) {
    // The first round makes no pass, so it checks the state the creation hook left.
    if (exits > 0) PassThrough();
    EXPECT_EQ(rotation.SequentialIndex(), after[exits].index) << exits << " exits";
    EXPECT_EQ(rotation.Direction(), after[exits].direction) << exits << " exits";
    EXPECT_EQ(rotation.IsRotating(), after[exits].rotating) << exits << " exits";
  }
  // The arm has already turned during the passes, so only the difference over one more frame is
  // compared.
  const float before = ArmAngle();
  Frames(1, kStep);
  EXPECT_NEAR(ArmAngle() - before, -0.02f, 1e-4f) << "anticlockwise turns with a negative angle";
}

TEST_F(Rotation, SequentialModeWithAnEmptyListStartsNothingAndExitsOnlyStop) {
  AutoRotation& rotation = Make([](AutoRotation& r) { r.isSequential = true; });
  EXPECT_FALSE(rotation.IsRotating());
  // An explicit start gives the exit something to stop. With no entries there is no branch to read
  // and the index stays at 0.
  rotation.StartRotation(Direction::Clockwise);
  PassThrough();
  EXPECT_FALSE(rotation.IsRotating());
  EXPECT_EQ(rotation.SequentialIndex(), 0);
}

// None does not stop a rotation here: the turn takes a negative angle just as for anticlockwise,
// so one step at the reset speed of 1 gives -0.02 degrees.
TEST_F(Rotation, StartRotationWithNoneRecordsTheDirectionAndKeepsTurningTheOtherWay) {
  AutoRotation& rotation = Make([](AutoRotation& r) { r.playOnAwake = true; });
  rotation.accel = 5;
  rotation.StartRotation(Direction::None);
  EXPECT_EQ(rotation.Direction(), Direction::None);
  EXPECT_EQ(rotation.accel, 1) << "a new direction resets the speed";
  EXPECT_TRUE(rotation.IsRotating());
  Frames(1, kStep);
  EXPECT_NEAR(ArmAngle(), -0.02f, 1e-4f);
}

// The stored index is the C++ remainder, which keeps the sign of the written value: 7 in a list of
// 3 gives 1, and -4 gives -1. An empty list gives 0 instead of a remainder by zero.
TEST_F(Rotation, WritingSequentialIndexWrapsWithTheValuesSignAndStartsNothing) {
  struct Case {
    size_t listLength;
    int32_t before;
    int32_t written;
    int32_t stored;
  } cases[] = {
      {3, 0, 7, 1}, {3, 1, 1, 1}, {3, 0, -4, -1}, {3, 2, 3, 0}, {0, 0, 2, 0},
  };
  for (const Case& c : cases) {
    // Every entry is Right, so a write that also read its branch would start a rotation and fail
    // the last check.
    AutoRotation& rotation = Make([&](AutoRotation& r) { r.sequenceList.assign(c.listLength, Branch::Right); });
    rotation.SetSequentialIndex(c.before);
    rotation.SetSequentialIndex(c.written);
    EXPECT_EQ(rotation.SequentialIndex(), c.stored) << c.written << " into a list of " << c.listLength;
    EXPECT_FALSE(rotation.IsRotating());
  }
}

TEST_F(Rotation, ANegativeIndexStopsTheReadingOperationWithALoggedOutOfRangeError) {
  AutoRotation& rotation = Make([](AutoRotation& r) {
    r.isSequential = true;
    r.sequenceList = {Branch::Left, Branch::Straight, Branch::Right};
  });
  // -5 % 3 is -2. The next exit steps to -1 and fails while reading the list, but the step itself
  // is kept.
  rotation.SetSequentialIndex(-5);  // -2
  PassThrough();
  EXPECT_EQ(rotation.SequentialIndex(), -1);
  EXPECT_FALSE(rotation.IsRotating()) << "the stop before the read went through";
  EXPECT_EQ(log.Lines(), std::vector<std::string>{
                             "Exception in AutoRotation (trigger exit hook) on spinner: sequenceList index -1 is "
                             "out of range"});
  // The failed read does not block later exits: -1 steps to 0, which is Left, and the rotation
  // starts again.
  PassThrough();
  EXPECT_EQ(rotation.SequentialIndex(), 0);
  EXPECT_EQ(rotation.Direction(), Direction::Anticlockwise);
  EXPECT_TRUE(rotation.IsRotating());

  // The start at creation reads the branch too.
  log.Clear();
  AutoRotation& created = Make([](AutoRotation& r) {
    r.isSequential = true;
    r.sequenceList = {Branch::Right};
    // The setter could not produce this state, because -1 % 1 is 0 in a list of one entry. Writing
    // the reflected member goes round the wrapping.
    AutoRotation::StaticType().FindMember("_sequentialIndex")->set(r, platform::Value(int32_t{-1}));
  });
  EXPECT_FALSE(created.IsRotating());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("(creation hook) on spinner: sequenceList index -1 is out of range"));
}

// >>with audio

class RotationWithAudio : public Rotation {
 protected:
  // The source is added to the pivot and linked before the caller's callback runs, so that
  // callback can use r.audioSource, and the creation hook finds it in place.
  AutoRotationWithAudio& MakeAudio(const std::function<void(AutoRotationWithAudio&)>& configure = {}) {
    return Make<AutoRotationWithAudio>([&](AutoRotationWithAudio& r) {
      r.audioSource = &Sound(*pivot);
      if (configure) configure(r);
    });
  }
  void TurnArmTo(float degrees) { arm->GetTransform().SetEulerAngles({0, degrees, 0}); }
};

TEST_F(RotationWithAudio, StartAlwaysTurnsClockwiseAndPlaysTheSoundWhichStopPauses) {
  AutoRotationWithAudio& rotation = MakeAudio();
  platform::AudioSource& sound = *rotation.audioSource;
  // Direction and speed are moved off their start values so that the coming start has both a
  // direction change and a speed reset to show.
  rotation.SetDirection(Direction::None);
  rotation.accel = 7;

  rotation.StartRotation(Direction::Anticlockwise);
  EXPECT_EQ(rotation.Direction(), Direction::Clockwise);
  EXPECT_EQ(rotation.accel, 1) << "the direction changed back to clockwise";
  EXPECT_TRUE(rotation.IsRotating());
  EXPECT_TRUE(sound.IsPlaying());

  rotation.StopRotation();
  EXPECT_FALSE(rotation.IsRotating());
  // Stopping pauses the sound. Only destroying the component puts it into the Stopped state, as a
  // later test checks.
  EXPECT_EQ(sound.PlaybackState(), platform::AudioSource::State::Paused);

  platform::AudioClip& song = platform::AudioClip::Create("song", 44100);
  rotation.UpdateAudioClipAndStartRotation(&song, Direction::Anticlockwise);
  EXPECT_EQ(sound.Clip(), &song);
  EXPECT_TRUE(sound.IsPlaying());
  EXPECT_EQ(rotation.Direction(), Direction::Clockwise);
}

// Pitch is the shortest signed turn since the last frame, divided by the frame time and the start
// speed: 3 / 0.02 / 100 = 1.5. From 359 to 1 the turn is 2 degrees and not -358, which gives 1.0.
// Exact halves go to the even hundredth, so 12.5 becomes 0.12 and not 0.13.
TEST_F(RotationWithAudio, ThePitchIsTheMeasuredTurnRelativeToTheStartSpeedInStepsOfAHundredth) {
  struct Case {
    const char* name;
    float from, to;
    double frame;
    float pitch;
    float startSpeed = 100;
  } cases[] = {
      {"3 degrees in 0.02 s at start speed 100", 0, 3, 0.02, 1.5f},
      {"-3 degrees", 0, -3, 0.02, -1.5f},
      {"standing still", 40, 40, 0.02, 0},
      {"across the seam, 359 to 1", 359, 1, 0.02, 1.0f},
      {"across the seam, 1 to 359", 1, 359, 0.02, -1.0f},
      {"rounded to a hundredth", 0, 1, 0.03, 0.33f},
      // 90 / 0.25 / 2880 * 100 = 12.5 exactly.
      {"a half goes to the even neighbour", 0, 90, 0.25, 0.12f, 2880},
      {"a negative half too", 90, 0, 0.25, -0.12f, 2880},
  };
  for (const Case& c : cases) {
    AutoRotationWithAudio& rotation = MakeAudio([&](AutoRotationWithAudio& r) { r.accel = c.startSpeed; });
    TurnArmTo(c.from);
    // This frame only records the from angle as the previous one; the pitch that is checked comes
    // from the second frame.
    Frames(1, c.frame);
    TurnArmTo(c.to);
    Frames(1, c.frame);
    EXPECT_FLOAT_EQ(rotation.audioSource->Pitch(), c.pitch) << c.name;
  }
}

// The previous angle starts at zero and is not taken from the target at creation, so an arm
// already at 90 counts as a full turn from 0: 90 / 0.02 / 100 = 45.
TEST_F(RotationWithAudio, TheFirstFrameMeasuresFromZeroAndARunningRotationGivesItsRelativeSpeed) {
  AutoRotationWithAudio& rotation = MakeAudio([&](AutoRotationWithAudio& r) {
    r.accel = 100;
    TurnArmTo(90);
  });
  Frames(1, kStep);
  EXPECT_FLOAT_EQ(rotation.audioSource->Pitch(), 45) << "90 degrees in 0.02 s";

  rotation.StartRotation(Direction::Clockwise);
  Frames(1, kStep);
  EXPECT_FLOAT_EQ(rotation.audioSource->Pitch(), 1);
  // The start speed stays 100, so 200 degrees per second turns 4 degrees in the frame and doubles
  // the pitch.
  rotation.accel = 200;
  Frames(1, kStep);
  EXPECT_FLOAT_EQ(rotation.audioSource->Pitch(), 2);
}

// Both cases would divide by zero. The pitch must keep the value set from outside and not fall to
// 0 or become infinite.
TEST_F(RotationWithAudio, AZeroFrameTimeOrStartSpeedLeavesThePitchAlone) {
  struct Case {
    const char* name;
    float accel;
    double frame;
  } cases[] = {{"frame time 0", 100, 0.0}, {"start speed 0", 0, 0.02}};
  for (const Case& c : cases) {
    AutoRotationWithAudio& rotation = MakeAudio([&](AutoRotationWithAudio& r) { r.accel = c.accel; });
    Frames(1, kStep);
    // Set after the first frame, which may have written a pitch of its own.
    rotation.audioSource->SetPitch(0.7f);
    TurnArmTo(10);
    Frames(1, c.frame);
    EXPECT_EQ(rotation.audioSource->Pitch(), 0.7f) << c.name;
  }
}

TEST_F(RotationWithAudio, AMissingTargetOrAudioSourceIsSkipped) {
  // Make is used in place of MakeAudio so that audioSource stays null as well.
  AutoRotationWithAudio& rotation = Make<AutoRotationWithAudio>([](AutoRotationWithAudio& r) {
    r.playOnAwake = true;
    r.targetObject = nullptr;
  });
  rotation.StartRotation(Direction::Clockwise);
  Frames(2, kStep);
  rotation.StopRotation();
  rotation.UpdateAudioClipAndStartRotation(&platform::AudioClip::Create("song", 10), Direction::Anticlockwise);
  // Unlike the base component, this one counts as rotating even without a target.
  EXPECT_TRUE(rotation.IsRotating());
  // With the target back and the source still missing, the frame covers the other half of the null
  // handling.
  rotation.targetObject = arm;
  TurnArmTo(30);
  Frames(1, kStep);
  EXPECT_EQ(log.Lines(), std::vector<std::string>{});
}

TEST_F(RotationWithAudio, DestroyingItStopsEverySoundOnItsOwnObjectOnly) {
  AutoRotationWithAudio& rotation = MakeAudio([](AutoRotationWithAudio& r) { r.playOnAwake = true; });
  platform::AudioSource& other = Sound(*pivot);
  platform::AudioSource& child = Sound(SceneObject::Create("child", &pivot->GetTransform()));
  other.Play();
  child.Play();
  // Taken before the component is destroyed, so the checks below do not read through it.
  platform::AudioSource& own = *rotation.audioSource;
  ASSERT_TRUE(own.IsPlaying());

  platform::Destroy(rotation);
  EXPECT_EQ(own.PlaybackState(), platform::AudioSource::State::Stopped);
  EXPECT_EQ(other.PlaybackState(), platform::AudioSource::State::Stopped);
  EXPECT_TRUE(child.IsPlaying());
}

// Notes, when it goes, which of the sounds it watches still play.
class SoundWatcher final : public platform::Component {
  DUOSCOPE_COMPONENT(SoundWatcher, platform::Component)
 public:
  std::vector<platform::Ref<platform::AudioSource>> sounds;
  std::vector<bool> playingWhenDestroyed;

 protected:
  void OnDestroy() override {
    // A source that is already gone is recorded as not playing, the same as a stopped one.
    for (const auto& sound : sounds) playingWhenDestroyed.push_back(sound && sound->IsPlaying());
  }
};
DUOSCOPE_DEFINE_COMPONENT(SoundWatcher)
void SoundWatcher::Reflect(platform::TypeBuilder<SoundWatcher>&) {}

// A whole object goes component by component, the last added first: the
// rotation's own destruction stops every sound on the object before the
// watcher (added between the sounds and the rotation) has its turn.
TEST_F(RotationWithAudio, DestroyingItsObjectStopsEverySoundOnItFirst) {
  SoundWatcher* watcher = nullptr;
  platform::AudioSource* other = nullptr;
  // The callback runs before the rotation is added, which gives the order the test needs on the
  // pivot: first source, second source, watcher, rotation.
  AutoRotationWithAudio& rotation = MakeAudio([&](AutoRotationWithAudio& r) {
    r.playOnAwake = true;
    other = &Sound(*pivot);
    watcher = &pivot->AddComponent<SoundWatcher>();
    watcher->sounds = {r.audioSource, *other};
  });
  other->Play();
  ASSERT_TRUE(rotation.audioSource->IsPlaying());
  std::vector<bool>& seen = watcher->playingWhenDestroyed;  // the watcher lives until the frame ends

  platform::Destroy(*pivot);
  EXPECT_EQ(seen, (std::vector<bool>{false, false}));
  EXPECT_TRUE(log.Lines().empty());
  // Ends the frame in which the destroyed watcher is still readable, so seen must not be used
  // after this.
  Frames(1);
}

}  // namespace
