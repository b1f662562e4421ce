// A bad image is a fault of the level that uses it: `validate` and `run`
// (headless, drawing nothing) exit 2 with one line naming the level, the
// material or model asset, and the image.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Program.h"
#include "support/GltfFiles.h"
#include "support/ImageFiles.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BadImage;
using testing_support::RunDuoscope;

// These tests put each bad image where a level will load it, once as a PNG that a material names
// and once embedded in a model, then run the program on that level. The level is the small sound
// one, edited as text and written into a scratch folder laid out like real content. Both commands
// must refuse it in the same words. Two plain tests complete the set: one shows that the edited
// level passes with a good image, the other covers an image file that does not exist.
std::string Contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // program is started.
  std::ofstream(path, std::ios::binary) << bytes;
}

// The small sound level with its red part painted by `material`, an asset
// given as JSON text (the same level with a good image passes).
std::string PaintedLevel(const std::string& material, const std::string& models = "") {
  std::string level = Contents(DUOSCOPE_SOURCE_DIR "/tests/app/data/good.level.json");
  const std::string assets = "\"assets\": {";
  // If the marker is not in the file, find gives npos and replace throws std::out_of_range, so a
  // reformatted level fails the test instead of going on unpainted.
  level.replace(level.find(assets), assets.size(),
                assets + "\"materials\": { \"paint\": " + material + " }," + (models.empty() ? "" : "\"models\": " + models + ","));
  const std::string renderer = "\"type\": \"MeshRenderer\"";
  // Only the first MeshRenderer in the text is painted.
  level.replace(level.find(renderer), renderer.size(), renderer + ", \"sharedMaterial\": { \"ref\": \"paint\" }");
  return level;
}

class ImageFaults : public testing::TestWithParam<BadImage> {
 protected:
  // Every case in one process uses the same folder name, so it is cleared before as well as after,
  // in case a stopped run left files behind.
  void SetUp() override { fs::remove_all(folder); }
  void TearDown() override { fs::remove_all(folder); }

  // Both commands refuse the level with the same words.
  void ExpectFault(const std::vector<std::string>& words) {
    for (const auto& command : std::vector<std::vector<std::string>>{{"validate", level}, {"run", level}}) {
      const auto result = RunDuoscope(command, folder);
      EXPECT_EQ(result.status, 2) << command[0] << ": " << result.err;
      for (const std::string& word : words) {
        EXPECT_NE(result.err.find(word), std::string::npos) << command[0] << " should say " << word << ":\n" << result.err;
      }
      // A finished run prints "found N of M differences", so the word must not appear.
      EXPECT_EQ(result.out.find("found"), std::string::npos) << "nothing ran";
    }
  }

  const fs::path folder = fs::temp_directory_path() / ("duoscope_image_faults_" + std::to_string(::getpid()));
  // Built from `folder`, which must therefore stay declared above it.
  const std::string level = (folder / "content" / "levels" / "painted.level.json").string();
};

TEST_P(ImageFaults, InALevelMaterial) {
  const BadImage& bad = GetParam();
  Write(folder / "content" / "textures" / "bad.png", std::string(bad.bytes.begin(), bad.bytes.end()));
  Write(level, PaintedLevel(R"({ "shader": "Duoscope/Lit", "texture": "textures/bad.png" })"));
  ExpectFault({level + ": assets.materials.paint.texture: ", "the image 'textures/bad.png'", bad.message});
}

TEST_P(ImageFaults, InsideAModel) {
  const BadImage& bad = GetParam();
  testing_support::GltfFile model;
  testing_support::QuadData quad;
  // The returned index links the texture to the image; the texture and the material are the first
  // of their kind in a new model, hence the literal 0 for both below.
  const int image = model.EmbeddedImage(bad.bytes);
  model.Add("textures", {{"source", image}});
  model.Add("materials", {{"name", "Label"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}});
  model.MeshNode("Quad", {{{"attributes", {{"POSITION", model.Floats(quad.positions, "VEC3", 3)}}},
                           {"indices", model.Indices(quad.indices)}, {"material", 0}}});
  model.Save(folder / "content" / "models" / "label.glb");
  // The paint has no texture here, so the model's image is the one fault to report.
  Write(level, PaintedLevel(R"({ "shader": "Duoscope/Lit" })", R"({ "label": { "gltf": "models/label.glb" } })"));
  ExpectFault({level + ": assets.models.label: ", "models/label.glb materials[0] (Label)",
               "the image 'models/label.glb images[0]'", bad.message});
}

INSTANTIATE_TEST_SUITE_P(Images, ImageFaults, testing::ValuesIn(testing_support::BadImages()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageFaultsBase, TheSameLevelWithAGoodImagePasses) {
  const fs::path folder = fs::temp_directory_path() / ("duoscope_image_good_" + std::to_string(::getpid()));
  // Two by two pixels, so the vector holds four colours.
  const std::vector<uint8_t> good = platform::Png::Encode({2, 2, std::vector<platform::Color32>(4, {9, 9, 9, 255})});
  Write(folder / "content" / "textures" / "bad.png", std::string(good.begin(), good.end()));
  const std::string level = (folder / "content" / "levels" / "painted.level.json").string();
  Write(level, PaintedLevel(R"({ "shader": "Duoscope/Lit", "texture": "textures/bad.png" })"));
  const auto result = RunDuoscope({"validate", level}, folder);
  EXPECT_EQ(result.status, 0) << result.err;
  fs::remove_all(folder);
}

TEST(ImageFaultsBase, AMissingImageNamesItsFile) {
  const fs::path folder = fs::temp_directory_path() / ("duoscope_image_missing_" + std::to_string(::getpid()));
  const std::string level = (folder / "content" / "levels" / "painted.level.json").string();
  Write(level, PaintedLevel(R"({ "shader": "Duoscope/Lit", "texture": "textures/none.png" })"));
  for (const char* command : {"validate", "run"}) {
    const auto result = RunDuoscope({command, level}, folder);
    EXPECT_EQ(result.status, 2) << command;
    EXPECT_NE(result.err.find("assets.materials.paint.texture: the file 'textures/none.png' does not exist"),
              std::string::npos)
        << result.err;
  }
  fs::remove_all(folder);
}

}  // namespace
