// A level's textures on the screen: a textured model drawn through the lit
// shader shows its image, sampled as its glTF sampler says.

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "GlTest.h"
#include "engine/level/Level.h"
#include "support/GltfFiles.h"

namespace {

namespace fs = std::filesystem;
using gl_testing::Near;
using gl_testing::Text;
using platform::Color32;
using platform::Vector3;

constexpr Color32 kRed{220, 30, 30, 255};
constexpr Color32 kGreen{30, 200, 60, 255};

// A quad one unit wide facing the camera, its texture red for u < 0.5 and green beyond.
class LevelTexturesDrawn : public gl_testing::GlWorld {
 protected:
  void SetUp() override {
    GlWorld::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    engine::RegisterEngineComponentTypes();
    fs::create_directories(root);
    platform::Screen::SetSize(64, 64);
    camera = &MakeCamera({0, 0, -1.2f}, {0, 0, 1, 1}, platform::Color::Blue());
  }
  void TearDown() override {
    GlWorld::TearDown();
    fs::remove_all(root);
  }

  // The quad model, its texture inside it and sampled by `sampler` (none: the default).
  void WriteQuad(const nlohmann::json& sampler, int texelsPerHalf = 4) {
    testing_support::GltfFile model;
    testing_support::QuadData quad;
    platform::RgbaImage label{2 * texelsPerHalf, 1, {}};
    for (int i = 0; i < label.width; ++i) label.pixels.push_back(i < texelsPerHalf ? kRed : kGreen);
    const auto png = platform::Png::Encode(label);
    const int image = model.EmbeddedImage(png);
    nlohmann::json texture = {{"source", image}};
    if (!sampler.is_null()) texture["sampler"] = model.Add("samplers", sampler);
    model.Add("textures", texture);
    model.Add("materials", {{"name", "Label"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}});
    model.MeshNode("Quad", {{{"attributes", {{"POSITION", model.Floats(quad.positions, "VEC3", 3)},
                                             {"TEXCOORD_0", model.Floats(quad.uvs, "VEC2", 2)}}},
                             {"indices", model.Indices(quad.indices)}, {"material", 0}}});
    model.Save(root / "models" / "quad.glb");
  }

  engine::LoadedLevel LoadQuad() {
    return engine::LoadLevelFromText(R"({ "format": 1, "assets": { "models": { "quad": { "gltf": "models/quad.glb" } } },
        "objects": [ { "name": "Model", "model": "quad" } ] })",
                                     (root / "quad.level.json").string());
  }

  // The screen where the quad shows texture coordinate u (v in the middle).
  Color32 AtU(const platform::RgbaImage& screen, float u) const {
    // glTF's +x is our -x: u runs from x = +0.5 to x = -0.5 here.
    const Vector3 p = camera->WorldToScreenPoint({0.5f - u, 0, 0});
    return At(screen, static_cast<int>(p.x), static_cast<int>(p.y));
  }

  platform::Camera* camera = nullptr;
  const fs::path root = fs::path(testing::TempDir()) / ("gl-level-textures-" + std::to_string(::getpid()));
};

TEST_F(LevelTexturesDrawn, AModelsTextureReachesTheScreen) {
  WriteQuad(nullptr);
  LoadQuad();
  Frames();
  const platform::RgbaImage screen = Screen();
  EXPECT_TRUE(Near(AtU(screen, 0.2f), kRed)) << Text(AtU(screen, 0.2f));
  EXPECT_TRUE(Near(AtU(screen, 0.8f), kGreen)) << Text(AtU(screen, 0.8f));
}

TEST_F(LevelTexturesDrawn, TheSamplersFiltersAndWrapsAreHonoured) {
  struct Case {
    const char* name;
    nlohmann::json sampler;
    float u;  // on the quad, before the tiling of 2 below
    Color32 expected;
    int tolerance;
  };
  // Two texels, so that the filters show between their centres.
  const Case cases[] = {
      // Between the two texel centres: linear mixes them, nearest takes one.
      {"linear", {{"magFilter", 9729}}, 0.2f, {163, 81, 39, 255}, 12},
      {"nearest", {{"magFilter", 9728}}, 0.2f, kRed, 3},
      // At tiled u = 1.25: repeating starts over at red, clamping stays at the edge.
      {"repeat", {{"magFilter", 9728}, {"wrapS", 10497}}, 0.625f, kRed, 3},
      {"clamp", {{"magFilter", 9728}, {"wrapS", 33071}}, 0.625f, kGreen, 3},
      {"mirror", {{"magFilter", 9728}, {"wrapS", 33648}}, 0.625f, kGreen, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteQuad(c.sampler, 1);
    const auto level = LoadQuad();
    // Tiled twice along u: tiled u = 2 * u.
    level.roots[0]->Children()[0]->GetComponent<platform::MeshRenderer>()->SharedMaterial()->SetMainTextureScale({2, 1});
    Frames();
    const Color32 seen = AtU(Screen(), c.u);
    EXPECT_TRUE(Near(seen, c.expected, c.tolerance)) << Text(seen);
    world.ClearScene();
    camera = &MakeCamera({0, 0, -1.2f}, {0, 0, 1, 1}, platform::Color::Blue());
  }
}

}  // namespace
