#pragma once
// A headless GL context for pixel tests, made once per test program, and a
// null device for drawing tests that read no pixels.
//
// Where no context can be made the tests skip, saying why; with
// DUOSCOPE_REQUIRE_GL=1 in the environment (CI) they fail instead.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/gl/EglHeadlessContext.h"
#include "engine/gl/GlDevice.h"
#include "engine/gl/NullDevice.h"
#include "engine/gl/RenderSystem.h"
#include "platform/image.h"
#include "platform/render.h"
#include "platform/screen.h"
#include "support/TestWorld.h"

namespace gl_testing {

struct SharedContext {
  std::unique_ptr<engine::EglHeadlessContext> context;
  std::unique_ptr<engine::GlDevice> device;
  std::string error;
};

// Never destroyed: the driver stays loaded to the end, so what it keeps stays reachable for the leak checker.
inline SharedContext& Shared() {
  static SharedContext& shared = *new SharedContext([] {
    SharedContext made;
    try {
      made.context = engine::EglHeadlessContext::Create();
      made.device = std::make_unique<engine::GlDevice>(*made.context);
    } catch (const std::exception& error) {
      made.error = error.what();
      made.device.reset();
      made.context.reset();
    }
    return made;
  }());
  return shared;
}

inline bool RequireGl() {
  const char* value = std::getenv("DUOSCOPE_REQUIRE_GL");
  return value && std::string(value) == "1";
}

#define DUOSCOPE_NEED_GL()                                                                         \
  do {                                                                                             \
    if (!::gl_testing::Shared().device) {                                                          \
      if (::gl_testing::RequireGl()) FAIL() << "no headless GL context: " << ::gl_testing::Shared().error; \
      GTEST_SKIP() << "no headless GL context (set DUOSCOPE_REQUIRE_GL=1 to fail instead): "       \
                   << ::gl_testing::Shared().error;                                                \
    }                                                                                              \
  } while (0)

/// A test world with a renderer, and the scene helpers of drawing tests.
class DrawingWorld : public testing_support::TestWorld {
 protected:
  void Draw(engine::RenderDevice& device) {
    renderer = std::make_unique<engine::RenderSystem>(device);
    world.AddSystem(*renderer);
  }
  void TearDown() override {
    if (renderer) world.RemoveSystem(*renderer);
    renderer.reset();
    platform::RenderTexture::SetActive(nullptr);
    platform::Screen::ResetToDefaults();
  }

  /// A material of a registry shader with a colour.
  static platform::Material& Colored(const char* shader, platform::Color color) {
    platform::Material& material = platform::Material::Create(platform::Shader::Find(shader));
    material.SetColor(color);
    return material;
  }
  /// An object with a mesh and a material, on a layer.
  static platform::SceneObject& Shape(platform::Mesh& mesh, platform::Material& material, platform::Vector3 position,
                                      int32_t layer = 0, platform::Vector3 scale = platform::Vector3::One()) {
    platform::SceneObject& object = platform::SceneObject::Create("Shape");
    object.SetLayer(layer);
    object.GetTransform().SetPosition(position);
    object.GetTransform().SetLocalScale(scale);
    object.AddComponent<platform::MeshFilter>().SetSharedMesh(mesh);
    object.AddComponent<platform::MeshRenderer>().SetSharedMaterial(material);
    return object;
  }
  /// A camera at `position` looking along +z.
  static platform::Camera& MakeCamera(platform::Vector3 position, platform::Rect viewport = {0, 0, 1, 1},
                                      platform::Color background = platform::Color::Black()) {
    platform::SceneObject& object = platform::SceneObject::Create("Camera");
    object.GetTransform().SetPosition(position);
    platform::Camera& camera = object.AddComponent<platform::Camera>();
    camera.SetViewportRect(viewport);
    camera.SetBackgroundColor(background);
    return camera;
  }

  std::unique_ptr<engine::RenderSystem> renderer;
};

/// A test world that draws through the shared GL device, for tests of pixels.
class GlWorld : public DrawingWorld {
 protected:
  void SetUp() override {
    DUOSCOPE_NEED_GL();
    Draw(Device());
  }

  static engine::GlDevice& Device() { return *Shared().device; }
  static engine::GlContext& Context() { return *Shared().context; }

  /// The screen as it is now.
  platform::RgbaImage Screen() const { return Shared().context->ReadScreen(); }
  static platform::Color32 At(const platform::RgbaImage& image, int x, int y) {
    return image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)];
  }
};

/// A test world that draws through a null device of its own: for tests of
/// what a frame does beside its pixels; they need no GPU.
class NullWorld : public DrawingWorld {
 protected:
  void SetUp() override { Draw(device); }

  engine::NullDevice device;
};

/// Within `tolerance` per channel (alpha ignored).
inline bool Near(platform::Color32 a, platform::Color32 b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::string Text(platform::Color32 c) {
  std::string text = "(";
  for (int channel : {c.r, c.g, c.b, c.a}) text.append(std::to_string(channel)).append(", ");
  text.resize(text.size() - 2);
  return text.append(")");
}

}  // namespace gl_testing
