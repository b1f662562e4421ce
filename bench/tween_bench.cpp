// Tweens at scale: 10,000 running position tweens on root transforms, timed as
// whole steady frames and as the tween step alone; and starting tweens that
// finish at once, which should reuse pooled storage. Each reports the heap
// allocations made while measured (the goal is none).

#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "platform/engine.h"
#include "platform/tween.h"

namespace {

constexpr int kTweens = 10000;
constexpr double kFrame = 1.0 / 60.0;

// Endless back-and-forth moves, so that every frame updates every tween and
// repetitions roll over now and then.
void StartMoves() {
  for (int i = 0; i < kTweens; ++i) {
    platform::Transform& transform = platform::SceneObject::Create("moved").GetTransform();
    const float f = static_cast<float>(i);
    platform::Tween::Position(transform, {f, 1.0f, -f}, 0.5f + 0.0001f * f)
        .SetEase(platform::Ease::InOutSine)
        .SetLoops(-1, platform::LoopType::Restart);
  }
}

void ReportAllocations(benchmark::State& state, long before, long frames) {
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames ? frames : 1);
  state.counters["tweens"] = static_cast<double>(engine::TweenSystem::Current()->ActiveCount());
}

void SteadyFrameWithPositionTweens(benchmark::State& state) {
  engine::World world;
  StartMoves();
  world.StepFrames(10);
  const long before = bench::AllocationCount();
  long frames = 0;
  for (auto _ : state) {
    world.Step(kFrame);
    ++frames;
  }
  ReportAllocations(state, before, frames);
}
BENCHMARK(SteadyFrameWithPositionTweens)->Unit(benchmark::kMicrosecond);

void TweenStepWithPositionTweens(benchmark::State& state) {
  engine::World world;
  StartMoves();
  world.StepFrames(10);
  engine::TweenSystem& tweens = *engine::TweenSystem::Current();
  const long before = bench::AllocationCount();
  long frames = 0;
  for (auto _ : state) {
    tweens.Update(static_cast<float>(kFrame));
    ++frames;
  }
  ReportAllocations(state, before, frames);
}
BENCHMARK(TweenStepWithPositionTweens)->Unit(benchmark::kMicrosecond);

// Every frame starts 1,000 tweens that end in the next update, with a
// capture-free completion callback and a value update callback.
void StartingTweensOnceWarm(benchmark::State& state) {
  engine::World world;
  platform::Transform& transform = platform::SceneObject::Create("moved").GetTransform();
  auto startBatch = [&] {
    for (int i = 0; i < 1000; ++i) {
      platform::Tween::Position(transform, {1, 2, 3}, 0.0f).OnComplete([] {});
      platform::Tween::Value(0.0f, 1.0f, 0.0f, [](float) {});
    }
  };
  for (int i = 0; i < 5; ++i) {
    startBatch();
    world.Step(kFrame);
  }
  const long before = bench::AllocationCount();
  long frames = 0;
  for (auto _ : state) {
    startBatch();
    world.Step(kFrame);
    ++frames;
  }
  ReportAllocations(state, before, frames);
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(StartingTweensOnceWarm)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
