// Freeing at the end of a frame, for N = 1,000, 10,000 and 100,000:
//   FreeRoots: N root objects, each with one or two components (one with a
//     frame hook), all destroyed in one frame;
//   FreeEverySecondChild: N children of one parent, every second one
//     destroyed in one frame, so the survivors close up around the gaps;
//   FreeWaitingRoutines: N root objects whose component waits in a routine;
//   DestroyParticleSystems: N objects with a particle system each.
// Each iteration builds its scene untimed, then times the Destroy calls and
// the frame that frees them. Reports the time per freed object, which stays
// flat as N grows when freeing is linear.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/core/World.h"
#include "platform/engine.h"
#include "platform/particles.h"

namespace {

using platform::SceneObject;

class Ticking final : public platform::Component {
  DUOSCOPE_COMPONENT(Ticking, platform::Component)
 protected:
  void OnFrame() override {}
};
DUOSCOPE_DEFINE_COMPONENT(Ticking)
void Ticking::Reflect(platform::TypeBuilder<Ticking>&) {}

class Quiet final : public platform::Component {
  DUOSCOPE_COMPONENT(Quiet, platform::Component)
};
DUOSCOPE_DEFINE_COMPONENT(Quiet)
void Quiet::Reflect(platform::TypeBuilder<Quiet>&) {}

class Waiting final : public platform::Component {
  DUOSCOPE_COMPONENT(Waiting, platform::Component)
 protected:
  void OnBeforeFirstFrame() override { StartRoutine(Wait()); }

 private:
  platform::Routine Wait() {
    while (true) co_yield _wait;
  }
  platform::WaitForSeconds _wait{1000.0f};
};
DUOSCOPE_DEFINE_COMPONENT(Waiting)
void Waiting::Reflect(platform::TypeBuilder<Waiting>&) {}

constexpr double kFrame = 1.0 / 60.0;

// Builds a scene with `build`, starts it, then times destroying what it
// returned and the frame that frees it.
template <class Build>
void TimeFree(benchmark::State& state, Build build) {
  engine::World world;
  const auto count = static_cast<int>(state.range(0));
  std::vector<platform::Object*> doomed;
  double timed = 0;
  int64_t freed = 0;
  for (auto _ : state) {
    doomed.clear();
    build(count, doomed);
    world.Step(kFrame);
    const auto start = std::chrono::steady_clock::now();
    for (platform::Object* object : doomed) platform::Destroy(object);
    world.Step(kFrame);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    timed += took.count();
    freed += static_cast<int64_t>(doomed.size());
    world.ClearScene();
  }
  state.counters["ns_per_object"] = timed * 1e9 / static_cast<double>(freed);
}

void FreeRoots(benchmark::State& state) {
  TimeFree(state, [](int count, std::vector<platform::Object*>& doomed) {
    for (int i = 0; i < count; ++i) {
      SceneObject& object = SceneObject::Create("root");
      object.AddComponent<Ticking>();
      if (i % 2 == 0) object.AddComponent<Quiet>();
      doomed.push_back(&object);
    }
  });
}

void FreeEverySecondChild(benchmark::State& state) {
  TimeFree(state, [](int count, std::vector<platform::Object*>& doomed) {
    SceneObject& parent = SceneObject::Create("parent");
    for (int i = 0; i < count; ++i) {
      SceneObject& child = SceneObject::Create("child", &parent.GetTransform());
      child.AddComponent<Ticking>();
      if (i % 2 == 0) doomed.push_back(&child);
    }
  });
}

void FreeWaitingRoutines(benchmark::State& state) {
  TimeFree(state, [](int count, std::vector<platform::Object*>& doomed) {
    for (int i = 0; i < count; ++i) {
      SceneObject& object = SceneObject::Create("waiter");
      object.AddComponent<Waiting>();
      doomed.push_back(&object);
    }
  });
}

void DestroyParticleSystems(benchmark::State& state) {
  TimeFree(state, [](int count, std::vector<platform::Object*>& doomed) {
    for (int i = 0; i < count; ++i) {
      SceneObject& object = SceneObject::Create("effect");
      object.AddComponent<platform::ParticleSystem>().SetPlayOnAwake(false);
      doomed.push_back(&object);
    }
  });
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(FreeRoots)->Apply(Sizes);
BENCHMARK(FreeEverySecondChild)->Apply(Sizes);
BENCHMARK(FreeWaitingRoutines)->Apply(Sizes);
BENCHMARK(DestroyParticleSystems)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
