// Frame logic over N static box colliders and one moving object, for
// N = 10,000, 50,000 and 100,000. The colliders sit in a grid under groups
// of 100 under one model root, as a level's pieces do; nothing moves them.
//   MovingCollider: the moving object carries a box collider and a kinematic
//     rigid body (as the camera rig does) and casts one ray a frame;
//   MovingPlain: the moving object has no collider and casts one ray a frame.
// Each frame runs the whole frame loop (physics steps, hooks, routines,
// cameras) without drawing. Reports the time per frame, which should not
// grow with N when static colliders cost nothing.

#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/World.h"
#include "platform/engine.h"
#include "platform/physics.h"

namespace {

using platform::SceneObject;
using platform::Vector3;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kGroupSize = 100;

// Moves its object round a circle above the grid each frame and casts one ray down.
class Mover final : public platform::Component {
  DUOSCOPE_COMPONENT(Mover, platform::Component)
 public:
  int hits = 0;

 protected:
  void OnFrame() override {
    _angle += 0.01f;
    GetTransform().SetPosition({20.0f + 10.0f * std::cos(_angle), 5.0f, 20.0f + 10.0f * std::sin(_angle)});
    platform::RaycastHit hit;
    if (platform::Physics::Raycast(GetTransform().Position(), Vector3::Down(), hit)) ++hits;
  }

 private:
  float _angle = 0.0f;
};
DUOSCOPE_DEFINE_COMPONENT(Mover)
void Mover::Reflect(platform::TypeBuilder<Mover>&) {}

void BuildGrid(int count) {
  SceneObject& model = SceneObject::Create("Model");
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  SceneObject* group = nullptr;
  for (int i = 0; i < count; ++i) {
    if (i % kGroupSize == 0) group = &SceneObject::Create("Group", &model.GetTransform());
    SceneObject& piece = SceneObject::Create("Piece", &group->GetTransform());
    piece.GetTransform().SetLocalPosition({0.5f * static_cast<float>(i % side), 0.0f,
                                           0.5f * static_cast<float>(i / side)});
    piece.GetTransform().SetLocalScale({0.4f, 0.4f, 0.4f});
    piece.AddComponent<platform::BoxCollider>();
  }
}

void TimeFrames(benchmark::State& state, bool moverHasCollider) {
  engine::World world;
  const auto count = static_cast<int>(state.range(0));
  BuildGrid(count);
  SceneObject& rig = SceneObject::Create("Rig");
  if (moverHasCollider) {
    rig.AddComponent<platform::BoxCollider>().SetIsTrigger(true);
    rig.AddComponent<platform::Rigidbody>().SetIsKinematic(true);
  }
  Mover& mover = rig.AddComponent<Mover>();
  world.StepFrames(3, kFrame);  // start-up and the first syncs, untimed
  for (auto _ : state) world.Step(kFrame);
  if (mover.hits == 0) state.SkipWithError("the ray never hit the grid");
  state.counters["colliders"] = count;
}

void MovingCollider(benchmark::State& state) { TimeFrames(state, true); }
void MovingPlain(benchmark::State& state) { TimeFrames(state, false); }

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK(MovingCollider)->Apply(Sizes);
BENCHMARK(MovingPlain)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
