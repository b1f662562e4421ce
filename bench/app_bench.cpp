// The program's cost on a demo level, headless at 1080 x 2340: the time to the
// first frame (loading the level and stepping once) and the steady frame
// rate, each with and without drawing.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>
#include <optional>

#include "app/Session.h"
#include "engine/core/ScriptedInput.h"
#include "engine/gl/EglHeadlessContext.h"
#include "engine/gl/GlDevice.h"
#include "engine/gl/RenderSystem.h"
#include "platform/screen.h"

namespace {

const char* const kLevel = DUOSCOPE_SOURCE_DIR "/content/levels/lighthouse.level.json";
constexpr double kFrame = 1.0 / 60.0;

struct Gl {
  std::unique_ptr<engine::EglHeadlessContext> context;
  std::unique_ptr<engine::GlDevice> device;
  std::unique_ptr<engine::RenderSystem> renderer;
};

// A headless GL context, or none (the benchmark then skips).
std::optional<Gl> MakeGl(benchmark::State& state) {
  try {
    Gl gl;
    gl.context = engine::EglHeadlessContext::Create();
    gl.device = std::make_unique<engine::GlDevice>(*gl.context);
    gl.renderer =
        std::make_unique<engine::RenderSystem>(*gl.device, engine::RenderSettings{.depthOfFieldStrength = 0.8f});
    return gl;
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
    return std::nullopt;
  }
}

void TimeToFirstFrame(benchmark::State& state, bool draw) {
  platform::Screen::SetSize(1080, 2340);
  std::optional<Gl> gl;
  if (draw && !(gl = MakeGl(state))) return;
  for (auto _ : state) {
    app::SessionSettings settings;
    settings.level = kLevel;
    app::Session session(settings);
    engine::ScriptedInput input;
    session.SetInput(&input);
    session.Step(kFrame);
    if (gl) {
      gl->renderer->DrawFrame();
      glFinish();  // the frame is done, not only queued
    }
  }
  platform::Screen::ResetToDefaults();
}

void FramesPerSecond(benchmark::State& state, bool draw) {
  platform::Screen::SetSize(1080, 2340);
  std::optional<Gl> gl;
  if (draw && !(gl = MakeGl(state))) return;
  app::SessionSettings settings;
  settings.level = kLevel;
  app::Session session(settings);
  engine::ScriptedInput input;
  session.SetInput(&input);
  for (int i = 0; i < 60; ++i) session.Step(kFrame);  // past loading and the first tweens
  for (auto _ : state) {
    session.Step(kFrame);
    if (gl) {
      gl->renderer->DrawFrame();
      glFinish();  // the frame is done, not only queued
    }
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  platform::Screen::ResetToDefaults();
}

BENCHMARK_CAPTURE(TimeToFirstFrame, logic, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(TimeToFirstFrame, drawn, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(FramesPerSecond, logic, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(FramesPerSecond, drawn, true)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
