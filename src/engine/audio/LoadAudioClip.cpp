// Clips from WAV files under the content folder, loaded once per path.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <span>
#include <string>

#include "engine/audio/WavReader.h"
#include "engine/core/Context.h"
#include "engine/gl/ContentDirectory.h"
#include "engine/level/ContentFiles.h"
#include "platform/audio.h"
#include "platform/log.h"

namespace platform {
namespace {

// A live clip, a failed load, or neither once a loaded clip has been destroyed; only the last is
// loaded again.
struct CachedClip {
  Ref<AudioClip> clip;
  // A file that failed is not read (nor reported) again.
  bool failed = false;
};

struct ClipCache {
  // The transparent comparison lets a string view be looked up without building a string first.
  std::map<std::string, CachedClip, std::less<>> clips;
};

AudioClip& Load(const std::string& path) {
  const std::filesystem::path root = engine::ContentDirectory();
  const engine::WavLimits limits;
  const std::string bytes = engine::level::ReadBounded(engine::level::ResolveInside(root, root, path), limits.maxBytes);
  const engine::WavSound sound =
      engine::DecodeWav(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), limits);
  // Made only after reading and decoding have succeeded, so an error there leaves no half-filled
  // clip behind.
  AudioClip& clip = AudioClip::Create(path, sound.frames, sound.channels, sound.frequency);
  clip.SetData(sound.samples);
  return clip;
}

}  // namespace

AudioClip* LoadAudioClip(std::string_view contentPath) {
  auto& cache = engine::Context::Current().State<ClipCache>().clips;
  const auto found = cache.find(contentPath);
  if (found != cache.end()) {
    // A clip destroyed since is loaded afresh.
    if (found->second.failed || found->second.clip) return found->second.clip.Get();
  }
  // Adds the path or reuses the entry of a destroyed clip. References into a std::map survive
  // later insertions, so this one stays good through the load.
  CachedClip& entry = cache[std::string(contentPath)];
  try {
    entry = {Ref<AudioClip>(Load(std::string(contentPath))), false};
  } catch (const std::exception& error) {
    // The entry stays in the cache, so later calls for this path return null without touching the
    // file.
    entry = {nullptr, true};
    Log::Info("LoadAudioClip: " + std::string(contentPath) + ": " + error.what());
  }
  return entry.clip.Get();
}

}  // namespace platform
