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

TEST_F(LevelTexturesDrawn, MinifiedTexturesReadTheirMipmapsWhereTheSamplerSaysSo) {
  // A checker of 4 x 4 texel squares, far off: each screen pixel spans two squares.
  platform::RgbaImage checker{64, 64, {}};
  for (int i = 0; i < 64 * 64; ++i) {
    checker.pixels.push_back(((i % 64) / 4 + (i / 64) / 4) % 2 ? Color32{255, 255, 255, 255} : Color32{0, 0, 0, 255});
  }
  // How far the quad's middle pixels stray from grey, on average.
  auto strayFromGrey = [&](int minFilter) {
    testing_support::GltfFile model;
    testing_support::QuadData quad;
    const int image = model.EmbeddedImage(platform::Png::Encode(checker));
    model.Add("textures", {{"source", image}, {"sampler", model.Add("samplers", {{"minFilter", minFilter}})}});
    model.Add("materials", {{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}});
    model.MeshNode("Quad", {{{"attributes", {{"POSITION", model.Floats(quad.positions, "VEC3", 3)},
                                             {"TEXCOORD_0", model.Floats(quad.uvs, "VEC2", 2)}}},
                             {"indices", model.Indices(quad.indices)}, {"material", 0}}});
    model.Save(root / "models" / "quad.glb");
    const auto level = LoadQuad();
    level.roots[0]->GetTransform().SetPosition({0, 0, 6});
    Frames();
    const platform::RgbaImage screen = Screen();
    const Vector3 middle = camera->WorldToScreenPoint({0, 0, 6});
    int stray = 0, count = 0;
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx, ++count) {
        stray += std::abs(At(screen, static_cast<int>(middle.x) + dx, static_cast<int>(middle.y) + dy).r - 128);
      }
    }
    for (const auto& object : level.roots) platform::Destroy(object.Get());
    return stray / count;
  };
  EXPECT_LT(strayFromGrey(9987), 30) << "linear between mipmaps: their average";
  EXPECT_LT(strayFromGrey(9985), 30) << "the nearest mipmap, linear in it";
  EXPECT_GT(strayFromGrey(9729), 60) << "no mipmaps: single squares alias";
}

// >>glTF materials through the lit shader: one quad per case, one pixel looked at.

struct MaterialCase {
  const char* name;
  nlohmann::json material;  // the glTF material; its texture (if any) is texture 0, the red-green label
  float u;                  // where to look on the quad
  Color32 expected;
  bool facingAway = false;  // the quad turned to face away from the camera
  bool greenVertices = false;
  bool twoPrimitives = false;  // the quad's two triangles, the second with material 1 (green)
};

// A second texture-coordinate set, half a texture along u from the first.
const std::vector<float> kShiftedUvs{0.5f, 1, 1.5f, 1, 1.5f, 0, 0.5f, 0};

void PrintTo(const MaterialCase& c, std::ostream* out) { *out << c.name; }

class GltfMaterialsDrawn : public LevelTexturesDrawn, public testing::WithParamInterface<MaterialCase> {};

const std::vector<MaterialCase>& MaterialCases() {
  auto m = [](const char* text) { return nlohmann::json::parse(text); };
  static const std::vector<MaterialCase> cases = {
      {"FactorTimesTexture", m(R"({"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}, "baseColorFactor": [0.5, 1, 1, 1]}})"),
       0.2f, {110, 30, 30, 255}},
      {"TextureTransformOffset",
       m(R"({"pbrMetallicRoughness": {"baseColorTexture": {"index": 0,
             "extensions": {"KHR_texture_transform": {"offset": [0.5, 0]}}}}})"),
       0.2f, kGreen},
      // A quarter turn: u' = v, so the label's halves run along v; the middle row reads u' = 0.5 + 0.25.
      {"TextureTransformRotation",
       m(R"({"pbrMetallicRoughness": {"baseColorTexture": {"index": 0,
             "extensions": {"KHR_texture_transform": {"rotation": 1.5707963, "offset": [0.25, 0]}}}}})"),
       0.2f, kGreen},
      {"SecondTextureCoordinates", m(R"({"pbrMetallicRoughness": {"baseColorTexture": {"index": 0, "texCoord": 1}}})"),
       0.2f, kGreen},
      {"SecondSetByTheTransform",
       m(R"({"pbrMetallicRoughness": {"baseColorTexture": {"index": 0,
             "extensions": {"KHR_texture_transform": {"texCoord": 1}}}}})"),
       0.2f, kGreen},
      {"VertexColours", m("{}"), 0.5f, {0, 255, 0, 255}, false, true},
      {"MaskBelowTheCutoff", m(R"({"alphaMode": "MASK", "pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 0.3]}})"), 0.5f,
       {0, 0, 255, 255}},
      {"MaskAboveTheCutoff", m(R"({"alphaMode": "MASK", "pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 0.7]}})"), 0.5f,
       {255, 255, 255, 255}},
      {"Blend", m(R"({"alphaMode": "BLEND", "pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 0.5]}})"), 0.5f,
       {128, 0, 128, 255}},
      {"OpaqueIgnoresAlpha", m(R"({"pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 0.2]}})"), 0.5f, {255, 0, 0, 255}},
      {"BackFaceCulled", m("{}"), 0.5f, {0, 0, 255, 255}, true},
      {"DoubleSided", m(R"({"doubleSided": true})"), 0.5f, {255, 255, 255, 255}, true},
      {"Emissive", m(R"({"emissiveFactor": [0, 1, 0], "pbrMetallicRoughness": {"baseColorFactor": [0, 0, 0, 1]}})"), 0.5f,
       {0, 255, 0, 255}},
      {"EmissiveStrength",
       m(R"({"emissiveFactor": [0, 0.25, 0], "extensions": {"KHR_materials_emissive_strength": {"emissiveStrength": 2}},
             "pbrMetallicRoughness": {"baseColorFactor": [0, 0, 0, 1]}})"),
       0.5f, {0, 128, 0, 255}},
      // The quad's triangles as two primitives: material 0 (red) and material 1 (green).
      {"EachPrimitiveItsMaterial", m(R"({"pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]}})"), 0.85f,
       {255, 0, 0, 255}, false, false, true},
      {"EachPrimitiveItsMaterialOther", m(R"({"pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]}})"), 0.15f,
       {0, 255, 0, 255}, false, false, true},
  };
  return cases;
}

TEST_P(GltfMaterialsDrawn, AsAuthored) {
  const MaterialCase& c = GetParam();
  testing_support::GltfFile model;
  testing_support::QuadData quad;
  platform::RgbaImage label{8, 1, {}};
  for (int i = 0; i < 8; ++i) label.pixels.push_back(i < 4 ? kRed : kGreen);
  model.Add("textures", {{"source", model.EmbeddedImage(platform::Png::Encode(label))}});
  model.Add("materials", c.material);
  model.Add("materials", {{"pbrMetallicRoughness", {{"baseColorFactor", {0, 1, 0, 1}}}}});
  nlohmann::json attributes = {{"POSITION", model.Floats(quad.positions, "VEC3", 3)},
                               {"TEXCOORD_0", model.Floats(quad.uvs, "VEC2", 2)},
                               {"TEXCOORD_1", model.Floats(kShiftedUvs, "VEC2", 2)}};
  if (c.greenVertices) {
    std::vector<float> green{0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
    attributes["COLOR_0"] = model.Floats(green, "VEC3", 3);
  }
  std::vector<nlohmann::json> primitives;
  if (c.twoPrimitives) {
    primitives.push_back({{"attributes", attributes}, {"indices", model.Indices(std::vector<uint16_t>{0, 2, 1})}, {"material", 0}});
    primitives.push_back({{"attributes", attributes}, {"indices", model.Indices(std::vector<uint16_t>{0, 3, 2})}, {"material", 1}});
  } else {
    primitives.push_back({{"attributes", attributes}, {"indices", model.Indices(quad.indices)}, {"material", 0}});
  }
  nlohmann::json node = nlohmann::json::object();
  if (c.facingAway) node["rotation"] = {0, 1, 0, 0};  // half a turn about y
  model.MeshNode("Quad", primitives, node);
  model.Save(root / "models" / "quad.glb");
  LoadQuad();
  Frames();
  // Turned about y, u runs the other way across the screen.
  const Color32 seen = AtU(Screen(), c.facingAway ? 1.0f - c.u : c.u);
  EXPECT_TRUE(Near(seen, c.expected, 6)) << Text(seen);
}

INSTANTIATE_TEST_SUITE_P(Cases, GltfMaterialsDrawn, testing::ValuesIn(MaterialCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The normal map tilts the quad's normal toward +u or away from it, under a
// light that comes from the +u side: brighter, darker; and the tangents the
// file gives light it as the ones made from its texture coordinates do.
TEST_F(LevelTexturesDrawn, ANormalMapTiltsTheLightingWithGivenOrMadeTangents) {
  platform::SceneObject& sun = platform::SceneObject::Create("Sun");
  // Travelling toward +z and +x: from the camera's side and from +u (our -x).
  sun.GetTransform().SetRotation(platform::Quaternion::LookRotation(Vector3{1, 0, 1}.Normalized()));
  sun.AddComponent<platform::Light>();
  auto brightness = [&](Color32 normal, bool givenTangents) {
    testing_support::GltfFile model;
    testing_support::QuadData quad;
    model.Add("textures", {{"source", model.EmbeddedImage(platform::Png::Encode({1, 1, {normal}}))}});
    model.Add("materials", {{"normalTexture", {{"index", 0}}}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.4, 0.4, 0.4, 1}}}}});
    nlohmann::json attributes = {{"POSITION", model.Floats(quad.positions, "VEC3", 3)},
                                 {"NORMAL", model.Floats(quad.normals, "VEC3", 3)},
                                 {"TEXCOORD_0", model.Floats(quad.uvs, "VEC2", 2)}};
    // glTF's +u is its +x; image up is +y = cross(normal, tangent) * w with w = -1 here.
    if (givenTangents) attributes["TANGENT"] = model.Floats({1, 0, 0, -1, 1, 0, 0, -1, 1, 0, 0, -1, 1, 0, 0, -1}, "VEC4", 4);
    model.MeshNode("Quad", {{{"attributes", attributes}, {"indices", model.Indices(quad.indices)}, {"material", 0}}});
    model.Save(root / "models" / "quad.glb");
    const auto level = LoadQuad();
    Frames();
    const Color32 seen = AtU(Screen(), 0.5f);
    for (const auto& object : level.roots) platform::Destroy(object.Get());
    Frames();
    return static_cast<int>(seen.r);
  };
  const Color32 flat{128, 128, 255, 255}, towardU{218, 128, 218, 255}, awayFromU{38, 128, 218, 255};
  // Up and down the image: v's tangent, which the light does not favour.
  const Color32 up{128, 218, 218, 255}, down{128, 38, 218, 255};
  for (bool given : {false, true}) {
    SCOPED_TRACE(given ? "tangents given" : "tangents made");
    const int level = brightness(flat, given);
    EXPECT_GT(brightness(towardU, given), level + 20);
    EXPECT_LT(brightness(awayFromU, given), level - 20);
    EXPECT_NEAR(brightness(up, given), brightness(down, given), 3);
  }
  EXPECT_NEAR(brightness(towardU, true), brightness(towardU, false), 3);
  // From above, the image's up (its top row is at the quad's top) leans into the light.
  sun.GetTransform().SetRotation(platform::Quaternion::LookRotation(Vector3{0, -1, 1}.Normalized()));
  for (bool given : {false, true}) {
    SCOPED_TRACE(given ? "tangents given, light from above" : "tangents made, light from above");
    EXPECT_GT(brightness(up, given), brightness(down, given) + 40);
  }
}

}  // namespace
