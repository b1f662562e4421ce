// A steady frame of a scene with 1,000 scene objects and 2,000 components whose
// hooks (physics step, frame, after frame) do nothing. Reports the time per frame and the heap allocations made
// during steady frames (the goal is none).

#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/World.h"
#include "platform/engine.h"

namespace {

// Overrides every per-frame hook with an empty body, so the world calls them all.
class Idle final : public platform::Component {
  DUOSCOPE_COMPONENT(Idle, platform::Component)
 protected:
  void OnPhysicsStep() override {}
  void OnFrame() override {}
  void OnAfterFrame() override {}
};

DUOSCOPE_DEFINE_COMPONENT(Idle)
void Idle::Reflect(platform::TypeBuilder<Idle>&) {}

void SteadyFrame(benchmark::State& state) {
  engine::World world;
  // 1,000 objects in a shallow tree, each with two Idle components (2,000
  // components with hooks) besides its transform.
  auto populate = [](platform::SceneObject& object) {
    object.AddComponent<Idle>();
    object.AddComponent<Idle>();
  };
  for (int i = 0; i < 100; ++i) {
    platform::SceneObject& root = platform::SceneObject::Create("root");
    populate(root);
    for (int j = 0; j < 9; ++j) populate(platform::SceneObject::Create("child", &root.GetTransform()));
  }
  world.StepFrames(10);  // starts everything and settles the lists

  const long before = bench::AllocationCount();
  long frames = 0;
  for (auto _ : state) {
    world.Step(1.0 / 60.0);
    ++frames;
  }
  const long allocations = bench::AllocationCount() - before;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["components"] = static_cast<double>(world.AllComponents().size());
}
BENCHMARK(SteadyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
