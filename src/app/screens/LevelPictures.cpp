/*
 * Finds the two pictures of each level in a folder, or makes them by running the level briefly and
 * drawing its two cameras. Gather works through a whole list and LaterPictures one level per call,
 * but both use the same steps: Kept looks the pair up, Draw renders it on a miss and Keep writes
 * it back under the name the next lookup will ask for. Drawing changes state that outlives it,
 * such as layer names and the installed log sink, so both paths put these back in order
 * afterwards.
 */
#include "app/screens/LevelPictures.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/BrowserStorage.h"
#include "app/GameComponentTypes.h"
#include "engine/core/LogSinks.h"
#include "engine/core/World.h"
#include "engine/gl/GlDevice.h"
#include "engine/gl/RenderSystem.h"
#include "engine/level/ContentFiles.h"
#include "engine/level/Level.h"
#include "input/DuoscopeUIHandler.h"
#include "platform/graphics.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/render.h"

namespace app::screens {
namespace {

namespace fs = std::filesystem;

// The log lines of a level's own start-up are of no use here.
class QuietSink final : public engine::LogSink {
 public:
  void Write(std::string_view) override {}
};

// The content half of a picture's file name. A level file that throws while being read hashes to
// "0", so a name can still be formed.
std::string HashOf(const std::string& file) {
  std::string text;
  try {
    text = engine::level::ReadBounded(file, engine::LevelLimits::kMaxLevelBytes);
  } catch (const std::exception&) {
    return "0";
  }
  // FNV-1a: stable across runs and machines, unlike std::hash.
  uint64_t hash = 1469598103934665603ull;
  // Bytes go through unsigned char, since a negative char would flip the high bits of the hash.
  // Changing these steps renames every picture, and all kept ones would be missed.
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  // Sixteen hex digits and the terminating zero; the zero padding keeps the length fixed.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

std::optional<platform::RgbaImage> ReadPicture(const std::string& path) {
  std::error_code error;
  // The error_code overload makes an unreachable path an ordinary miss instead of an exception.
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  try {
    platform::RgbaImage image = platform::ReadPngFile(path);
    // A picture of another size counts as missing, so changing kWidth or kHeight gets the pictures
    // redrawn.
    if (image.width == LevelPictures::kWidth && image.height == LevelPictures::kHeight) return image;
  } catch (const std::exception&) {
    // Drawn again below.
  }
  return std::nullopt;
}

// ReadPixels copies from the active render texture, so the target is made active for the copy and
// the previous one put back. The pixels are taken out before the temporary texture is destroyed.
platform::RgbaImage ReadBack(platform::RenderTexture& target) {
  platform::Texture2D& texture = platform::Texture2D::Create(target.Width(), target.Height());
  platform::RenderTexture* previous = platform::RenderTexture::Active();
  platform::RenderTexture::SetActive(&target);
  platform::Graphics::ReadPixels(texture, {0, 0, static_cast<float>(target.Width()), static_cast<float>(target.Height())});
  platform::RenderTexture::SetActive(previous);
  platform::RgbaImage image{texture.Width(), texture.Height(), texture.GetPixels32()};
  platform::Destroy(texture);
  // The picture is made opaque whatever alpha the drawing left in the target.
  for (auto& pixel : image.pixels) pixel.a = 255;
  return image;
}

// Loads the level in a world of its own, lets its controller set the rig up,
// and draws each camera alone into a small target.
std::optional<LevelPicture> Draw(const LevelEntry& level, engine::GlDevice& device) {
  // Layer names are global: without this a level would start with those of the level before it.
  platform::Layers::ResetToDefaults();
  engine::World world;
  engine::RenderSystem renderer(device, {.depthOfFieldStrength = 0.8f});
  std::optional<LevelPicture> picture;
  try {
    engine::LoadLevel(level.file);
    // The rig is looked up only after these frames, because the controller sets it up while they
    // run.
    world.StepFrames(2);
    Duoscope::CameraHolder* rig = nullptr;
    for (platform::Component* component : world.AllComponents()) {
      if (auto* handler = dynamic_cast<Duoscope::DuoscopeUIHandler*>(component)) rig = handler->cameraHolder.Get();
    }
    platform::Camera* upper = rig ? rig->Camera1().Get() : nullptr;
    platform::Camera* lower = rig ? rig->Camera2().Get() : nullptr;
    // Without both cameras the picture stays empty, which the callers take as no picture.
    if (upper && lower) {
      platform::RenderTexture& target = platform::RenderTexture::Create(LevelPictures::kWidth, LevelPictures::kHeight, 24);
      picture.emplace();
      for (platform::Camera* camera : {upper, lower}) {
        platform::Camera* other = camera == upper ? lower : upper;
        // With the other camera off, the frame in the target comes from this camera alone; the
        // full viewport below makes it fill the picture.
        other->SetEnabled(false);
        camera->SetEnabled(true);
        camera->SetViewportRect({0, 0, 1, 1});
        camera->SetTargetTexture(target);
        renderer.DrawFrame();
        (camera == upper ? picture->upper : picture->lower) = ReadBack(target);
        camera->SetTargetTexture(nullptr);
      }
      platform::Destroy(target);
    }
  } catch (const std::exception& error) {
    // The pair was emplaced before the first view was drawn, so a failure at the second would
    // otherwise return one real view and one blank.
    picture.reset();
    platform::Log::Format("No picture of {0}: {1}", level.key, std::string(error.what()));
  }
  world.ClearScene();
  return picture;
}

// Both views or nothing: if either file is missing or unusable, the level is drawn again as a
// whole.
std::optional<LevelPicture> Kept(const LevelEntry& level, const std::string& folder) {
  if (folder.empty()) return std::nullopt;
  auto upper = ReadPicture(LevelPictures::FileOf(level, folder, true));
  auto lower = ReadPicture(LevelPictures::FileOf(level, folder, false));
  if (!upper || !lower) return std::nullopt;
  return LevelPicture{std::move(*upper), std::move(*lower)};
}

void Keep(const LevelEntry& level, const std::string& folder, const LevelPicture& picture) {
  if (folder.empty()) return;
  try {
    std::error_code error;
    fs::create_directories(fs::path(folder) / "pictures", error);
    platform::WritePngFile(LevelPictures::FileOf(level, folder, true), picture.upper);
    platform::WritePngFile(LevelPictures::FileOf(level, folder, false), picture.lower);
  } catch (const std::exception&) {
    // Kept in memory for this session; drawn again next time.
  }
}

}  // namespace

// The separators in the key become underscores, so it is one file name and not a path into folders
// nobody creates: "levels/x.level.json" gives "levels_x.level.json-", the hash, then "-upper.png"
// or "-lower.png".
std::string LevelPictures::FileOf(const LevelEntry& level, const std::string& folder, bool upper) {
  std::string name = level.key;
  for (char& c : name) {
    if (c == '/' || c == '\\') c = '_';
  }
  return (fs::path(folder) / "pictures" / (name + "-" + HashOf(level.file) + (upper ? "-upper.png" : "-lower.png")))
      .string();
}

std::map<std::string, LevelPicture> LevelPictures::Gather(const std::vector<LevelEntry>& levels,
                                                          const std::string& folder, engine::GlContext* context) {
  std::map<std::string, LevelPicture> pictures;
  // Pointers into `levels`, which must stay unchanged until the drawing loop ends.
  std::vector<const LevelEntry*> missing;
  for (const LevelEntry& level : levels) {
    if (level.file.empty()) continue;
    if (auto kept = Kept(level, folder)) {
      pictures[level.key] = std::move(*kept);
      continue;
    }
    missing.push_back(&level);
  }
  // Returning here means no device is made when every picture was found.
  if (missing.empty() || !context) return pictures;

  RegisterGameComponentTypes();
  engine::RegisterEngineComponentTypes();
  QuietSink quiet;
  engine::ScopedLogSink installed(quiet);
  auto device = std::make_unique<engine::GlDevice>(*context);
  for (const LevelEntry* level : missing) {
    std::optional<LevelPicture> picture = Draw(*level, *device);
    if (!picture) continue;
    Keep(*level, folder, *picture);
    pictures[level->key] = std::move(*picture);
  }
  // Clears the layer names the last drawn level left behind.
  platform::Layers::ResetToDefaults();
  return pictures;
}

}  // namespace app::screens

namespace app::screens {

LaterPictures::LaterPictures(std::vector<LevelEntry> levels, std::string folder)
    : _levels(std::move(levels)), _folder(std::move(folder)) {}

// Call only while Done() is false, since the index is not checked. It advances before any work, so
// a level that fails is not tried again.
std::pair<std::string, std::optional<LevelPicture>> LaterPictures::Next(engine::GlDevice& device) {
  const LevelEntry& level = _levels[_next++];
  if (level.file.empty()) return {level.key, std::nullopt};
  if (auto kept = Kept(level, _folder)) return {level.key, std::move(kept)};

  // The running scene keeps its layer names: the level drawn brings its own.
  std::array<std::string, platform::Layers::kCount> layers;
  for (int32_t i = 0; i < platform::Layers::kCount; ++i) layers[static_cast<size_t>(i)] = platform::Layers::LayerToName(i);
  std::optional<LevelPicture> picture;
  {
    // The end of this block brings the running world back before its layer names are restored
    // below.
    engine::World::Aside aside;
    RegisterGameComponentTypes();
    engine::RegisterEngineComponentTypes();
    QuietSink quiet;
    engine::ScopedLogSink installed(quiet);
    picture = Draw(level, device);
  }
  for (int32_t i = 0; i < platform::Layers::kCount; ++i) platform::Layers::SetLayerName(i, layers[static_cast<size_t>(i)]);
  if (picture) Keep(level, _folder, *picture);
  if (Done() && !_folder.empty()) PersistDataFolder();
  return {level.key, std::move(picture)};
}

}  // namespace app::screens
