// Textures of a level: each image decoded once when the level is read,
// whoever uses it; a texture per image and sampling, its pixels kept as the
// CPU copy that a device uploads; glTF samplers kept; bad images refused.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/level/Level.h"
#include "support/GltfFiles.h"
#include "support/ImageFiles.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;
using platform::Color32;
using platform::Texture2D;
using platform::TextureWrapMode;

// Counts the live textures by walking the platform's data objects. The lambda captures nothing, so
// the running count reaches it through the void pointer. Tests compare a count taken before a load
// with one taken after it, since textures from elsewhere may already be alive.
int LiveTextures() {
  int count = 0;
  platform::detail::VisitDataObjects(
      [](platform::Object& object, void* context) {
        // Data objects of other types fail the cast and are skipped. A destroyed object can still
        // be visited, so it has to be ruled out separately.
        if (dynamic_cast<Texture2D*>(&object) && !object.IsDestroyed()) ++*static_cast<int*>(context);
        return false;
      },
      &count);
  return count;
}

// A 2 x 3 image whose pixels all differ, so that a flip or a swap shows.
platform::RgbaImage Pattern() {
  // Width and height differ, so code that exchanges them also fails the size checks.
  platform::RgbaImage image{2, 3, {}};
  // Red climbs from 0 to 200 while green falls from 200 to 50, so both casts stay within a byte
  // and exchanged channels show. Pixel 2, for example, is (80, 140, 7, 255).
  for (int i = 0; i < 6; ++i) image.pixels.push_back({static_cast<uint8_t>(40 * i), static_cast<uint8_t>(200 - 30 * i), 7, 255});
  return image;
}

// Gives each test a scratch folder holding textures/pattern.png, and helpers to write a model,
// load a level from text and look up a material's texture. The folder goes away with the fixture,
// so nothing a test writes reaches the next one.
class LevelTextures : public testing_support::TestWorld {
 protected:
  // The process id keeps test processes that run at the same time out of each other's folder.
  LevelTextures() : _root(fs::path(testing::TempDir()) / ("level-textures-" + std::to_string(::getpid()))) {
    engine::RegisterEngineComponentTypes();
    fs::create_directories(_root / "textures");
    const auto png = platform::Png::Encode(Pattern());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, and the
    // file is complete before a test loads it.
    std::ofstream(_root / "textures" / "pattern.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                              static_cast<std::streamsize>(png.size()));
  }
  ~LevelTextures() override { fs::remove_all(_root); }

  // A model whose materials name the pattern file: one with no sampler, one
  // with a nearest, clamped and mirrored sampler, one with its own copy inside.
  void WriteModel() {
    // Add and EmbeddedImage return the index of the new entry, which later entries use as their
    // glTF reference.
    testing_support::GltfFile model;
    testing_support::QuadData quad;
    // The address is relative to the models folder where the file is saved, so it leads to the
    // same file that a level names as textures/pattern.png.
    const int file = model.Add("images", {{"uri", "../textures/pattern.png"}});
    const auto png = platform::Png::Encode(Pattern());
    const int inside = model.EmbeddedImage(png);
    // The two wrap modes differ on purpose, so that a mix-up of the horizontal and the vertical
    // one fails the test.
    model.Add("samplers", {{"magFilter", 9728}, {"minFilter", 9728}, {"wrapS", 33071}, {"wrapT", 33648}});
    model.Add("textures", {{"source", file}});
    model.Add("textures", {{"source", file}, {"sampler", 0}});
    model.Add("textures", {{"source", inside}});
    // Material Mt uses texture t, so the order of the three textures above decides which case each
    // material stands for: M0 has no sampler, M1 has the sampler and M2 has the embedded image.
    for (int t = 0; t < 3; ++t) {
      std::string name = "M";
      name += std::to_string(t);  // appended: g++ 12 warns falsely about "M" + ...
      model.Add("materials", {{"name", name}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", t}}}}}});
    }
    const int positions = model.Floats(quad.positions, "VEC3", 3);
    const int indices = model.Indices(quad.indices);
    // The three quads share one set of positions and indices and differ just in name and material,
    // so node Quad1 shows material M1.
    for (int m = 0; m < 3; ++m) {
      std::string name = "Quad";
      name += std::to_string(m);
      model.MeshNode(name, {{{"attributes", {{"POSITION", positions}}}, {"indices", indices}, {"material", m}}});
    }
    model.Save(_root / "models" / "quads.glb");
  }

  // Wraps the given JSON fragments in a complete level document; with no objects given the array
  // is empty. The level itself is not written to disk: its path is what relative asset paths are
  // resolved against and what errors report as the file.
  engine::LoadedLevel Load(const std::string& assets, const std::string& objects = "") {
    return engine::LoadLevelFromText(R"({ "format": 1, "assets": )" + assets + R"(, "objects": [)" + objects + "] }",
                                     (_root / "test.level.json").string());
  }

  // Returns null if the asset is not a material or its main texture is not a Texture2D. An id the
  // level lacks makes at() throw, which fails the test.
  Texture2D* TextureOf(const engine::LoadedLevel& level, const std::string& id) {
    auto* material = dynamic_cast<platform::Material*>(level.byId.at(id).Get());
    return material ? dynamic_cast<Texture2D*>(material->MainTexture()) : nullptr;
  }

  fs::path _root;
};

// Five materials reach the same picture by different routes. Sharing depends on both the image and
// its sampling: a, b and plain agree on both, nearest differs in sampling, and inside has the same
// pixels but a separate source.
TEST_F(LevelTextures, AnImageFileIsOneTextureForEveryMaterialThatSamplesItAlike) {
  WriteModel();
  // Taken after the model is written and before the load, so the difference at the end is due to
  // the load alone.
  const int before = LiveTextures();
  const auto level = Load(R"({
      "materials": { "a": { "shader": "Duoscope/Lit", "texture": "textures/pattern.png" },
                     "b": { "shader": "Duoscope/Unlit", "texture": "textures/pattern.png" },
                     "plain": { "gltf": "models/quads.glb", "material": "M0" },
                     "nearest": { "gltf": "models/quads.glb", "material": "M1" },
                     "inside": { "gltf": "models/quads.glb", "material": "M2" } },
      "models": { "quads": { "gltf": "models/quads.glb" } } })",
                          R"({ "name": "Model", "model": "quads" })");
  Texture2D* shared = TextureOf(level, "a");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(TextureOf(level, "b"), shared);
  EXPECT_EQ(TextureOf(level, "plain"), shared) << "the model names the same file with the same sampling";
  Texture2D* nearest = TextureOf(level, "nearest");
  Texture2D* inside = TextureOf(level, "inside");
  // Both pointers are dereferenced below, so a null must end the test here.
  ASSERT_TRUE(nearest && inside);
  EXPECT_NE(nearest, shared);
  EXPECT_NE(inside, shared) << "an image inside the model is an image of its own";
  // The model's nodes take the very textures of its materials.
  const auto* node = level.roots[0]->Children()[1]->GetComponent<platform::MeshRenderer>();
  // Child 1 is Quad1, which uses M1. Comparing pointers proves that the node did not get an equal
  // copy.
  EXPECT_EQ(node->SharedMaterial()->MainTexture(), nearest);

  // The CPU copy holds the file's pixels, rows from the bottom, ready for a device.
  for (Texture2D* texture : {shared, nearest, inside}) {
    ASSERT_EQ(texture->Width(), 2);
    ASSERT_EQ(texture->Height(), 3);
    EXPECT_TRUE(texture->IsReadable());
    // Compares every pixel in order, so a flipped or shifted row fails even if the set of colours
    // is right.
    EXPECT_EQ(texture->GetPixels32(), Pattern().pixels);
  }
  // No sampler: linear with mipmaps, repeating; the sampler's own otherwise.
  ASSERT_TRUE(shared->sampling && nearest->sampling);
  EXPECT_EQ(*shared->sampling, platform::TextureSampling{});
  EXPECT_TRUE(shared->MipChain());
  EXPECT_FALSE(nearest->sampling->magnifyLinear);
  EXPECT_FALSE(nearest->sampling->minifyLinear);
  EXPECT_EQ(nearest->sampling->mipmaps, platform::MipFilter::None);
  EXPECT_FALSE(nearest->MipChain());
  EXPECT_EQ(nearest->sampling->wrapU, TextureWrapMode::Clamp);
  EXPECT_EQ(nearest->sampling->wrapV, TextureWrapMode::Mirror);
  // Three new textures serve the five materials and the model's three nodes: shared, nearest and
  // inside.
  EXPECT_EQ(LiveTextures(), before + 3);
  // Every use is listed with its file.
  EXPECT_EQ(level.textures.size(), 8u);
  // The list has eight entries for three textures, so it cannot be used to count textures.
  EXPECT_EQ(fs::path(level.textures[0].path), _root / "textures" / "pattern.png");
}

// A load is all or nothing: one undecodable image must leave neither objects nor textures behind,
// even those that had loaded well. The error has to lead to the exact field of the level.
TEST_F(LevelTextures, ABadImageUndoesTheWholeLoad) {
  const testing_support::BadImage bad = testing_support::BadImages()[1];
  std::ofstream(_root / "textures" / "bad.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(bad.bytes.data()), static_cast<std::streamsize>(bad.bytes.size()));
  const int before = LiveTextures();
  const std::string assets = R"({ "materials": {
      "good": { "shader": "Duoscope/Lit", "texture": "textures/pattern.png" },
      "bad": { "shader": "Duoscope/Lit", "texture": "textures/bad.png" } } })";
  // The error is caught by hand because its file, path and message are all checked. FAIL leaves
  // the test if nothing is thrown.
  try {
    Load(assets, R"({ "name": "Kept out" })");
    FAIL() << "the bad image loaded";
  } catch (const engine::LevelError& error) {
    EXPECT_EQ(error.File(), (_root / "test.level.json").string());
    EXPECT_EQ(error.Path(), "assets.materials.bad.texture");
    EXPECT_NE(error.Message().find("the image 'textures/bad.png' cannot be decoded"), std::string::npos) << error.what();
  }
  // The level also describes an object, so an empty world shows that it was not left behind.
  EXPECT_TRUE(world.Roots().empty());
  EXPECT_EQ(LiveTextures(), before) << "the good texture went with the rest";
  // Validation reads images too: one fault for the bad one, however often it is used.
  const auto faults = engine::ValidateLevelText(
      R"({ "format": 1, "assets": { "materials": {
          "bad": { "shader": "Duoscope/Lit", "texture": "textures/bad.png" },
          "again": { "shader": "Duoscope/Unlit", "texture": "textures/bad.png" } } } })",
      (_root / "test.level.json").string());
  // The test must stop here on a wrong count, since the next line reads the first fault.
  ASSERT_EQ(faults.size(), 1u);
  // The fault falls on "again" although "bad" is written first; "again" comes first in
  // alphabetical order.
  EXPECT_EQ(faults[0].Path(), "assets.materials.again.texture");
}

// Takes a JPEG through both routes, as a file named by the level and as an image embedded in a
// model.
TEST_F(LevelTextures, JpegImagesLoadLikePng) {
  // One flat colour survives lossy compression almost unchanged. The vector needs 8 x 8 = 64
  // entries to match the size.
  const platform::RgbaImage flat{8, 8, std::vector<Color32>(64, {200, 120, 40, 255})};
  const auto jpeg = testing_support::JpegOf(flat);
  std::ofstream(_root / "textures" / "photo.jpg", std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
  testing_support::GltfFile model;
  model.Add("textures", {{"source", model.EmbeddedImage(jpeg, "image/jpeg")}});
  model.Add("materials", {{"name", "Photo"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}});
  model.Save(_root / "models" / "photo.gltf");
  // The "inside" entry names no material; the model has just one.
  const auto level = Load(R"({ "materials": { "file": { "shader": "Duoscope/Lit", "texture": "textures/photo.jpg" },
                                              "inside": { "gltf": "models/photo.gltf" } } })");
  for (const char* id : {"file", "inside"}) {
    Texture2D* texture = TextureOf(level, id);
    ASSERT_NE(texture, nullptr) << id;
    ASSERT_EQ(texture->Width(), 8);
    // Pixel 27 is row 3, column 3 of the 8 x 8 image. The checks allow each channel to be off by
    // 4, because JPEG does not keep exact values.
    const Color32 c = texture->GetPixels32()[27];
    EXPECT_NEAR(c.r, 200, 4) << id;
    EXPECT_NEAR(c.g, 120, 4) << id;
    EXPECT_NEAR(c.b, 40, 4) << id;
  }
}

TEST_F(LevelTextures, TheLevelsImagesTogetherHaveAPixelBudget) {
  // Two images of six pixels against a budget of ten: the second is refused
  // from its header, and says why; each alone would pass.
  const auto png = platform::Png::Encode(Pattern());
  std::ofstream(_root / "textures" / "other.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  engine::LevelOptions options;
  // The first image brings the total to 6, within 10; the second would make it 12.
  options.maxImagePixels = 10;
  const auto faults = engine::ValidateLevelText(
      R"({ "format": 1, "assets": { "materials": {
          "a": { "shader": "Duoscope/Lit", "texture": "textures/pattern.png" },
          "b": { "shader": "Duoscope/Lit", "texture": "textures/other.png" },
          "c": { "shader": "Duoscope/Lit", "texture": "textures/pattern.png" } } } })",
      (_root / "test.level.json").string(), options);
  // A single fault also shows that "c" costs nothing: it reuses pattern.png, and counting those 6
  // pixels twice would exceed the budget again.
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].Path(), "assets.materials.b.texture");
  EXPECT_NE(faults[0].Message().find("the image 'textures/other.png' takes the level's images over 10 pixels in all"),
            std::string::npos)
      << faults[0].what();
  // Ties the default option to the published limit, so that neither changes alone.
  EXPECT_EQ(engine::LevelOptions{}.maxImagePixels, engine::LevelLimits::kMaxImagePixels);
}

}  // namespace
