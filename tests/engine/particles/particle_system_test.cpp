/*
 * Runs particle systems frame by frame in a test world and checks births, ageing, deaths and play
 * state through particle counts. The frame length, emission rate and lifetimes are chosen together
 * so that the counts are whole numbers known in advance; changing one of them means reworking the
 * expected lists. Most tests build a system with OnePerFrame, adjust its settings before the first
 * frame, advance time with Frames and then read the count or a snapshot of the live particles.
 * Later tests cover mesh surfaces, copying and destroying systems.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/particles.h"
#include "support/TestWorld.h"

namespace {

using platform::MinMaxCurve;
using platform::Particle;
using platform::ParticleShapeType;
using platform::ParticleSystem;
using platform::SceneObject;
using platform::Vector3;

// Quarter-second frames are exact in binary, so ages and birth counts are too.
constexpr double kQuarter = 0.25;

// GoogleTest builds a new fixture for each test, so the constructor reseeds the generator and a
// test's random draws do not depend on which tests ran before it.
class Particles : public testing_support::TestWorld {
 protected:
  Particles() { platform::Random::InitState(7); }

  // A system that gives birth to one particle per quarter-second frame.
  ParticleSystem& OnePerFrame(float lifetime) {
    ParticleSystem& system = SceneObject::Create("effect").AddComponent<ParticleSystem>();
    system.SetStartLifetime(MinMaxCurve::Constant(lifetime));
    // 4 per second times a 0.25 second frame is one birth per frame. Tests that want N births per
    // frame set the rate to 4 * N.
    system.Emission().SetRateOverTime(4.0f);
    system.Shape().SetShapeType(ParticleShapeType::Point);
    return system;
  }

  std::vector<Particle> Live(const ParticleSystem& system) {
    // GetParticles writes into storage the caller provides, so the vector is sized from the
    // current count first. The result is a snapshot and does not follow later frames.
    std::vector<Particle> particles(static_cast<size_t>(system.ParticleCount()));
    system.GetParticles(particles);
    return particles;
  }

  std::vector<int> CountsOver(const ParticleSystem& system, int frames) {
    std::vector<int> counts;
    for (int i = 0; i < frames; ++i) {
      // The frame runs before the count is read, so the first entry is the state after one frame,
      // not the starting state.
      Frames(1, kQuarter);
      counts.push_back(system.ParticleCount());
    }
    return counts;
  }
};

TEST(MinMaxCurve, TheUpperConstantOfAConstantIsTheConstant) {
  EXPECT_EQ(MinMaxCurve::Constant(3.0f).ConstantMax(), 3.0f);
  EXPECT_EQ(MinMaxCurve::Constant(3.0f).ConstantMin(), 3.0f);
  EXPECT_EQ(MinMaxCurve::Range(1.0f, 2.0f).ConstantMax(), 2.0f);
  // Evaluate takes a position between the two constants: 1 + 0.5 * (2 - 1) = 1.5.
  EXPECT_EQ(MinMaxCurve::Range(1.0f, 2.0f).Evaluate(0.5f), 1.5f);
  EXPECT_EQ(MinMaxCurve::Constant(3.0f).Evaluate(0.0f), 3.0f);
}

TEST_F(Particles, ParticlesAgeMoveAndDieAtTheirLifetime) {
  ParticleSystem& system = OnePerFrame(1.0f);
  system.SetStartSpeed(2.0f);
  // Born one per frame, each living four frames: the count levels off at four.
  EXPECT_EQ(CountsOver(system, 6), (std::vector<int>{1, 2, 3, 4, 4, 4}));
  for (const Particle& particle : Live(system)) {
    // The bound is strict: a particle whose age reaches its lifetime must already be gone from the
    // list.
    EXPECT_LT(particle.age, particle.startLifetime);
    // Straight along +z from the point shape at the start speed.
    EXPECT_FLOAT_EQ(particle.position.z, particle.age * 2.0f);
  }
}

TEST_F(Particles, SwitchingEmissionOffLetsTheLiveParticlesDieOut) {
  ParticleSystem& system = OnePerFrame(1.0f);
  // By the fifth frame births and deaths balance, so the test starts from a steady four particles
  // of staggered ages.
  Frames(5, kQuarter);
  ASSERT_EQ(system.ParticleCount(), 4);

  system.Emission().SetEnabled(false);
  // The particles were born a frame apart, so with no births they also die a frame apart.
  EXPECT_EQ(CountsOver(system, 6), (std::vector<int>{3, 2, 1, 0, 0, 0}));
  EXPECT_TRUE(system.IsPlaying());  // only emission is off
  EXPECT_FALSE(system.IsEmitting());
}

TEST_F(Particles, StopEndsPlayingOnceTheLastParticleHasDied) {
  ParticleSystem& system = OnePerFrame(1.0f);
  Frames(5, kQuarter);
  system.Stop();
  // Stop halts births at once but leaves the live particles to age, and the system counts as
  // playing until the last one is gone.
  EXPECT_TRUE(system.IsPlaying());
  EXPECT_EQ(CountsOver(system, 4), (std::vector<int>{3, 2, 1, 0}));
  EXPECT_FALSE(system.IsPlaying());

  // A system that has run out can be started again, and begins with a single new particle.
  system.Play();
  Frames(1, kQuarter);
  EXPECT_EQ(system.ParticleCount(), 1);
}

TEST_F(Particles, EachParticleDrawsItsLifetimeFromTheRange) {
  ParticleSystem& system = OnePerFrame(1.0f);
  system.SetStartLifetime(MinMaxCurve::Range(2.0f, 3.0f));
  // 400 * 0.25 = 100 births in a single frame. With lifetimes of at least 2 seconds none of them
  // has died when the count is checked.
  system.Emission().SetRateOverTime(400.0f);
  Frames(1, kQuarter);
  const std::vector<Particle> particles = Live(system);
  // Must be an ASSERT: on an empty vector minmax_element returns end iterators, which are
  // dereferenced below.
  ASSERT_EQ(particles.size(), 100u);
  const auto [shortest, longest] = std::minmax_element(
      particles.begin(), particles.end(),
      [](const Particle& a, const Particle& b) { return a.startLifetime < b.startLifetime; });
  EXPECT_GE(shortest->startLifetime, 2.0f);
  EXPECT_LE(longest->startLifetime, 3.0f);
  EXPECT_GT(longest->startLifetime - shortest->startLifetime, 0.5f);  // not all alike
}

TEST_F(Particles, ASystemThatDoesNotLoopEmitsForItsDurationAndUpToItsMaximum) {
  struct Case {
    int maxParticles;
    int expected;
  };
  // 2 seconds at 4 per second would give 8 particles; the second case is capped at 5 first.
  for (const Case& c : {Case{1000, 8}, Case{5, 5}}) {
    ParticleSystem& system = OnePerFrame(100.0f);
    system.SetLoop(false);
    system.SetDuration(2.0f);
    system.SetMaxParticles(c.maxParticles);
    // 20 frames are 5 seconds, well past the duration, and a lifetime of 100 means nothing dies,
    // so the count equals the total births.
    Frames(20, kQuarter);
    EXPECT_EQ(system.ParticleCount(), c.expected) << "max " << c.maxParticles;
    EXPECT_FALSE(system.IsEmitting());
    // Removes this pass's system so that the next case runs with its own alone.
    platform::Destroy(system.GetSceneObject());
  }
}

TEST_F(Particles, WithoutPlayOnAwakeNothingEmitsUntilPlay) {
  ParticleSystem& system = OnePerFrame(1.0f);
  // The component already exists here, so this relies on the setting being read when the first
  // frame runs and not when the component is added.
  system.SetPlayOnAwake(false);
  Frames(3, kQuarter);
  EXPECT_FALSE(system.IsPlaying());
  EXPECT_EQ(system.ParticleCount(), 0);
  system.Play();
  Frames(1, kQuarter);
  EXPECT_EQ(system.ParticleCount(), 1);
}

TEST_F(Particles, DisablingASystemClearsItAndFreezesIt) {
  ParticleSystem& system = OnePerFrame(1.0f);
  Frames(3, kQuarter);
  system.SetEnabled(false);
  // The particles go as soon as the system is disabled, with no frame in between; the frames after
  // that check that no new ones appear.
  EXPECT_EQ(system.ParticleCount(), 0);
  Frames(3, kQuarter);
  EXPECT_EQ(system.ParticleCount(), 0);
}

// Two triangles whose areas are 1 and 9: a small one in the plane z = 0 and a
// large one in the plane y = 5 (wound so its normal points down).
platform::Mesh& TwoTriangles() {
  platform::Mesh& mesh = platform::Mesh::Create("two");
  // Edge cross products give each normal and twice the area. Small: (0, 2, 0) x (1, 0, 0) = (0, 0,
  // -2), area 1. Large: (6, 0, 0) x (0, 0, 3) = (0, -18, 0), area 9, facing down.
  mesh.SetVertices({{0, 0, 0}, {0, 2, 0}, {1, 0, 0}, {0, 5, 0}, {6, 5, 0}, {0, 5, 3}});
  mesh.SetTriangles({0, 1, 2, 3, 4, 5});
  return mesh;
}

TEST_F(Particles, AMeshShapeStartsParticlesOnTheSurfaceByArea) {
  ParticleSystem& system = OnePerFrame(100.0f);
  system.GetTransform().SetPosition({10, 20, 30});  // particles stay in local space
  system.SetStartSpeed(1.0f);
  system.Shape().SetShapeType(ParticleShapeType::Mesh);
  system.Shape().SetMesh(TwoTriangles());
  // 4000 * 0.25 = 1000 births in one frame, enough to make the split by area measurable.
  system.Emission().SetRateOverTime(4000.0f);
  Frames(1, kQuarter);

  // Speed 1 for at most one frame: take the start point back out.
  int onLarge = 0;
  const std::vector<Particle> particles = Live(system);
  ASSERT_EQ(particles.size(), 1000u);
  for (const Particle& p : particles) {
    // Velocity is constant, so position minus velocity times age is the birth point. It is in
    // local space, which is why the object's position of (10, 20, 30) does not show up.
    const Vector3 start = p.position - p.velocity * p.age;
    // At speed 1 the velocity equals the surface normal, so it tells which triangle a particle
    // came from. The small one may face either way along z.
    if (p.velocity == Vector3{0, 0, 1} || p.velocity == Vector3{0, 0, -1}) {
      // Small triangle: x, y >= 0 and x + y / 2 <= 1, z = 0.
      EXPECT_NEAR(start.z, 0.0f, 1e-5f);
      EXPECT_GE(start.x, -1e-5f);
      EXPECT_GE(start.y, -1e-5f);
      EXPECT_LE(start.x + start.y / 2.0f, 1.0f + 1e-5f);
    } else {
      // Choosing triangles evenly would give about 500 here. By area the expected count is 900
      // with a standard deviation of sqrt(1000 * 0.9 * 0.1), about 9.5, so a margin of 40 is over
      // four deviations.
      ++onLarge;
      EXPECT_EQ(p.velocity, (Vector3{0, -1, 0}));
      EXPECT_NEAR(start.y, 5.0f, 1e-5f);
      EXPECT_GE(start.x, -1e-5f);
      EXPECT_GE(start.z, -1e-5f);
      EXPECT_LE(start.x / 6.0f + start.z / 3.0f, 1.0f + 1e-5f);
    }
  }
  // Nine tenths of the area: 900 expected, several standard deviations allowed.
  EXPECT_NEAR(onLarge, 900, 40);
}

TEST_F(Particles, AMeshShapeWithoutAMeshStartsAtTheOrigin) {
  ParticleSystem& system = OnePerFrame(100.0f);
  // With no speed a particle stays where it was born, so its position is its start point.
  system.SetStartSpeed(0.0f);
  system.Shape().SetShapeType(ParticleShapeType::Mesh);
  Frames(2, kQuarter);
  for (const Particle& particle : Live(system)) EXPECT_EQ(particle.position, Vector3::Zero());
}

TEST_F(Particles, ACopyKeepsTheSettingsButNotTheParticles) {
  platform::Mesh& mesh = TwoTriangles();
  ParticleSystem& original = OnePerFrame(1.0f);
  original.SetStartLifetime(MinMaxCurve::Range(1.5f, 2.5f));
  original.SetStartSpeed(3.0f);
  original.SetStartSize(0.25f);
  original.SetStartColor(platform::Color::Red());
  original.SetDuration(7.0f);
  original.SetLoop(false);
  original.SetMaxParticles(50);
  original.Emission().SetRateOverTime(12.0f);
  original.Shape().SetShapeType(ParticleShapeType::Mesh);
  original.Shape().SetRadius(4.0f);
  original.Shape().SetMesh(mesh);
  original.SetPlayOnAwake(false);
  // Play on awake is off, so the original has to be started by hand to have live particles that a
  // copy could wrongly take along.
  original.Play();
  Frames(2, kQuarter);
  // Switched off only after the births, so the copy has a disabled flag to carry over while the
  // original still has particles.
  original.Emission().SetEnabled(false);
  ASSERT_GT(original.ParticleCount(), 0);

  SceneObject& copyObject = platform::Instantiate(original.GetSceneObject());
  ParticleSystem& copy = *copyObject.GetComponent<ParticleSystem>();
  EXPECT_EQ(copy.StartLifetime(), MinMaxCurve::Range(1.5f, 2.5f));
  EXPECT_EQ(copy.StartSpeed(), 3.0f);
  EXPECT_EQ(copy.StartSize(), 0.25f);
  EXPECT_EQ(copy.StartColor(), platform::Color::Red());
  EXPECT_EQ(copy.Duration(), 7.0f);
  EXPECT_FALSE(copy.Loop());
  EXPECT_FALSE(copy.PlayOnAwake());
  EXPECT_EQ(copy.MaxParticles(), 50);
  EXPECT_EQ(copy.Emission().RateOverTime(), 12.0f);
  EXPECT_FALSE(copy.Emission().Enabled());
  EXPECT_EQ(copy.Shape().ShapeType(), ParticleShapeType::Mesh);
  EXPECT_EQ(copy.Shape().Radius(), 4.0f);
  // Compares addresses: the copy refers to the same mesh and does not duplicate it.
  EXPECT_EQ(copy.Shape().Mesh().Get(), &mesh);
  EXPECT_EQ(copy.ParticleCount(), 0);
  EXPECT_FALSE(copy.IsPlaying());
}

TEST_F(Particles, ACopyOfATemplatePlaysOnAwakeInItsFirstFrame) {
  ParticleSystem& original = OnePerFrame(1.0f);
  original.SetPlayOnAwake(true);
  original.GetSceneObject().SetActive(false);  // a template kept out of play
  SceneObject& copyObject = platform::Instantiate(original.GetSceneObject());
  // The object has to be active before the frame runs, since play on awake takes effect in that
  // frame.
  copyObject.SetActive(true);
  ParticleSystem& copy = *copyObject.GetComponent<ParticleSystem>();
  Frames(1, kQuarter);
  EXPECT_TRUE(copy.IsPlaying());
  EXPECT_EQ(copy.ParticleCount(), 1);
  EXPECT_EQ(original.ParticleCount(), 0);
}

TEST_F(Particles, DestroyingMostSystemsLeavesTheOthersPlayingInStep) {
  std::vector<ParticleSystem*> systems;
  // These raw pointers are used again after other systems are destroyed, so the survivors must not
  // move in memory.
  for (int i = 0; i < 8; ++i) systems.push_back(&OnePerFrame(100.0f));
  Frames(2, kQuarter);
  // More than half, one by its object, so the registry drops entries meanwhile.
  std::vector<platform::Ref<ParticleSystem>> doomed;
  for (int i : {0, 2, 3, 5}) {
    // The Ref is taken while the system is still alive, so that the check below can see it turn
    // false as a result of Destroy, before another frame runs.
    doomed.emplace_back(*systems[static_cast<size_t>(i)]);
    platform::Destroy(systems[static_cast<size_t>(i)]);
  }
  doomed.emplace_back(*systems[6]);
  platform::Destroy(systems[6]->GetSceneObject());
  for (const auto& system : doomed) EXPECT_FALSE(system);
  Frames(3, kQuarter);
  // Two frames before the removals and three after make five births. A survivor skipped or updated
  // twice while entries are dropped would show a different count.
  for (int i : {1, 4, 7}) EXPECT_EQ(systems[static_cast<size_t>(i)]->ParticleCount(), 5);
  // A system added after the removals must also be updated once per frame, alongside the older
  // ones.
  ParticleSystem& late = OnePerFrame(100.0f);
  Frames(1, kQuarter);
  EXPECT_EQ(late.ParticleCount(), 1);
  for (int i : {1, 4, 7}) EXPECT_EQ(systems[static_cast<size_t>(i)]->ParticleCount(), 6);
}

}  // namespace
