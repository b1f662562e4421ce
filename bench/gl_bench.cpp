// A split-screen play scene drawn headless at 1080 x 2340 (llvmpipe where
// there is no GPU): two cameras on the upper and lower halves with their
// culling masks, a lit model of 60 pieces on "Default", "Cam1" and "Cam2",
// a ground plane, 300 confetti particles and the separator bar with a
// counter's text. Reports milliseconds per frame with depth of field off and
// on (both cameras), and the heap allocations of a drawn frame (the goal is
// none).
// Exits with a message when no headless context can be made.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <memory>

#include "AllocationCounter.h"
#include "engine/core/World.h"
#include "engine/gl/EglHeadlessContext.h"
#include "engine/gl/GlDevice.h"
#include "engine/gl/RenderSystem.h"
#include "platform/engine.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace {

using platform::Color;
using platform::Vector3;

struct Scene {
  std::unique_ptr<engine::EglHeadlessContext> context;
  std::unique_ptr<engine::GlDevice> device;
  engine::World world;
  std::unique_ptr<engine::RenderSystem> renderer;
  std::vector<platform::Camera*> cameras;

  Scene() {
    platform::Screen::SetSize(1080, 2340);
    context = engine::EglHeadlessContext::Create();
    device = std::make_unique<engine::GlDevice>(*context);
    device->BuildAll();
    renderer = std::make_unique<engine::RenderSystem>(*device);
    world.AddSystem(*renderer);
    Build();
  }
  // The world outlives the renderer among the members: it must not be left holding it.
  ~Scene() { world.RemoveSystem(*renderer); }

  void Build() {
    platform::Layers::ResetToDefaults();
    const char* layers[] = {"Default", "Cam1", "Cam2"};
    for (int i = 0; i < 2; ++i) {
      platform::SceneObject& object = platform::SceneObject::Create("Camera");
      object.GetTransform().SetPosition({0, 3, -8});
      object.GetTransform().LookAt({0, 0, 0});
      platform::Camera& camera = object.AddComponent<platform::Camera>();
      camera.SetViewportRect({0, i == 0 ? 0.5f : 0.0f, 1, 0.5f});
      camera.SetCullingMask(platform::Layers::GetMask({"Default", layers[i + 1]}));
      camera.SetFocusDistance(8.5f);
      cameras.push_back(&camera);
    }
    platform::SceneObject::Create("Sun").AddComponent<platform::Light>().GetTransform().SetEulerAngles({50, -30, 0});
    platform::Mesh* meshes[] = {&platform::Primitives::Cube(), &platform::Primitives::Sphere(),
                                &platform::Primitives::Cylinder()};
    platform::Material& lit = platform::Material::Create(platform::Shader::Find("Duoscope/Lit"));
    auto shape = [&](platform::Mesh& mesh, Vector3 at, Vector3 scale, int32_t layer) {
      platform::SceneObject& object = platform::SceneObject::Create("Piece");
      object.SetLayer(layer);
      object.GetTransform().SetPosition(at);
      object.GetTransform().SetLocalScale(scale);
      object.AddComponent<platform::MeshFilter>().SetSharedMesh(mesh);
      object.AddComponent<platform::MeshRenderer>().SetSharedMaterial(lit);
    };
    shape(platform::Primitives::Plane(), {0, -1, 0}, {2, 1, 2}, 0);
    for (int i = 0; i < 60; ++i) {
      const float angle = static_cast<float>(i) * 0.61f;
      const float radius = 0.5f + 0.05f * static_cast<float>(i);
      shape(*meshes[i % 3], {radius * std::cos(angle), 0.04f * static_cast<float>(i) - 0.8f, radius * std::sin(angle)},
            {0.5f, 0.5f, 0.5f}, platform::Layers::NameToLayer(layers[i % 3]));
    }
    platform::SceneObject& confetti = platform::SceneObject::Create("Confetti");
    platform::ParticleSystem& particles = confetti.AddComponent<platform::ParticleSystem>();
    particles.SetStartSize(0.1f);
    particles.SetStartLifetime(platform::MinMaxCurve::Constant(3));
    particles.Emission().SetRateOverTime(100);
    platform::SceneObject& canvas = platform::SceneObject::Create("Canvas");
    canvas.AddComponent<platform::Canvas>();
    canvas.AddComponent<platform::RectTransform>();
    platform::SceneObject& bar = platform::SceneObject::Create("Separator", &canvas.GetTransform());
    platform::RectTransform& rect = bar.AddComponent<platform::RectTransform>();
    rect.anchorMin = {0, 0.5f};
    rect.anchorMax = {1, 0.5f};
    rect.sizeDelta = {0, 12};
    bar.AddComponent<platform::Image>().color = Color::Black();
    platform::SceneObject& counter = platform::SceneObject::Create("Counter", &bar.GetTransform());
    platform::RectTransform& counterRect = counter.AddComponent<platform::RectTransform>();
    counterRect.sizeDelta = {300, 90};
    platform::Text& label = counter.AddComponent<platform::Text>();
    label.text = "3 / 7";
    label.fontSize = 60;
    world.StepFrames(180);  // the confetti reaches its steady count
  }
};

Scene* TheScene() {
  static std::unique_ptr<Scene> scene = []() -> std::unique_ptr<Scene> {
    try {
      return std::make_unique<Scene>();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "bench_gl: %s\n", error.what());
      return nullptr;
    }
  }();
  return scene.get();
}

void BM_SplitScreenFrame(benchmark::State& state) {
  Scene* scene = TheScene();
  if (!scene) {
    state.SkipWithError("no headless GL context");
    return;
  }
  const bool depthOfField = state.range(0) != 0;
  for (platform::Camera* camera : scene->cameras) camera->SetDepthOfFieldEnabled(depthOfField);
  uint8_t pixel[4];
  for (auto _ : state) {
    scene->world.Step(1.0 / 60.0);
    // Reading a pixel waits for the frame to finish drawing.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene->context->ScreenFramebuffer());
    glReadPixels(540, 1170, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    benchmark::DoNotOptimize(pixel);
  }
}
BENCHMARK(BM_SplitScreenFrame)->ArgName("depth_of_field")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The renderer's own part of a frame, drawn again over a steady scene: heap allocations per frame.
void BM_DrawnFrameAllocations(benchmark::State& state) {
  Scene* scene = TheScene();
  if (!scene) {
    state.SkipWithError("no headless GL context");
    return;
  }
  for (platform::Camera* camera : scene->cameras) camera->SetDepthOfFieldEnabled(state.range(0) != 0);
  scene->renderer->DrawFrame();  // offscreen targets sized for the setting
  long frames = 0;
  const long before = bench::AllocationCount();
  for (auto _ : state) {
    scene->renderer->DrawFrame();
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_DrawnFrameAllocations)->ArgName("depth_of_field")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
