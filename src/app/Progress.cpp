/*
 * Keeps the player's settings and per-level results in one JSON file. Construction reads it at
 * once; RecordFinish changes memory only, and the disk sees nothing until Save writes the whole
 * file anew. While reading, a fault of any kind travels as an exception to the handler in Read,
 * which tries to move the file aside and leaves the members untouched.
 */
#include "app/Progress.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "app/BrowserStorage.h"
#include "engine/level/JsonDocument.h"
#include "platform/application.h"
#include "platform/image.h"
#include "platform/log.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using engine::level::JsonView;

constexpr size_t kMaxFileBytes = 256 * 1024;

// Unknown keys are left alone, so an older program reads a newer file.
double NumberIn(JsonView object, std::string_view key, double fallback, double low, double high) {
  const std::optional<JsonView> value = object.Member(key);
  if (!value) return fallback;
  if (value->GetKind() != JsonView::Kind::Number) throw std::invalid_argument(std::string(key) + " is no number");
  // A number out of range is pulled to the nearer bound, not refused: a soundVolume of 1.7 reads
  // as 1.
  return std::clamp(value->AsNumber(), low, high);
}

// A missing key gives the fallback, but a value of the wrong kind throws and so rejects the whole
// file.
bool BoolIn(JsonView object, std::string_view key, bool fallback) {
  const std::optional<JsonView> value = object.Member(key);
  if (!value) return fallback;
  if (value->GetKind() != JsonView::Kind::Bool) throw std::invalid_argument(std::string(key) + " is no true or false");
  return value->AsBool();
}

// The file's JSON; its faults as the reason it cannot be read.
engine::level::JsonDocument ParseDocument(const std::vector<uint8_t>& bytes) {
  try {
    return engine::level::JsonDocument::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const engine::level::JsonFault& fault) {
    // Rethrown as a standard exception, so that Read's handler catches it and can log the text.
    throw std::invalid_argument(fault.where.empty() ? fault.message : fault.where + ": " + fault.message);
  }
}

}  // namespace

Progress::Progress(fs::path file) : _file(std::move(file)) { Read(); }

Progress Progress::ForUser() { return Progress(fs::path(platform::Application::PersistentDataPath()) / kFileName); }

void Progress::Read() {
  std::error_code error;
  // symlink_status does not follow links, so a dangling link counts as present and is refused
  // below as no regular file.
  if (!fs::exists(fs::symlink_status(_file, error))) return;  // a first start
  try {
    if (!fs::is_regular_file(_file, error)) throw std::invalid_argument("not a regular file");
    // Checked before the bytes are loaded. If the size cannot be had, file_size returns the
    // largest value, which is refused here too.
    if (fs::file_size(_file, error) > kMaxFileBytes) throw std::invalid_argument("larger than it can be");
    const std::vector<uint8_t> bytes = platform::ReadFileBytes(_file.string());
    const engine::level::JsonDocument document = ParseDocument(bytes);
    const JsonView root = document.Root();
    if (root.GetKind() != JsonView::Kind::Object) throw std::invalid_argument("not a JSON object");
    // A missing format reads as 0 and is refused. The wide range matters: with an upper bound of
    // 1, a format of 2 would be clamped to 1 and accepted.
    if (NumberIn(root, "format", 0, 0, 1e9) != 1) throw std::invalid_argument("not format 1");
    Settings read;
    if (const std::optional<JsonView> s = root.Member("settings")) {
      read.soundVolume = static_cast<float>(NumberIn(*s, "soundVolume", read.soundVolume, 0, 1));
      read.musicVolume = static_cast<float>(NumberIn(*s, "musicVolume", read.musicVolume, 0, 1));
      read.shapeMarker = BoolIn(*s, "shapeMarker", read.shapeMarker);
    }
    std::map<std::string, LevelProgress, std::less<>> levels;
    if (const std::optional<JsonView> list = root.Member("levels")) {
      for (const auto& [name, entry] : list->Members()) {
        LevelProgress level;
        level.finished = BoolIn(entry, "finished", false);
        // Left unset when the key is absent; a stored 0 would count as a best time that no finish
        // could beat.
        if (entry.Member("bestTime")) level.bestTime = NumberIn(entry, "bestTime", 0, 0, 1e9);
        level.bestStars = static_cast<int>(NumberIn(entry, "bestStars", 0, 0, 3));
        levels[std::string(name)] = level;
      }
    }
    // Assigned only once everything has parsed, so a fault halfway through leaves no mixture of
    // read and default values.
    settings = read;
    _levels = std::move(levels);
  } catch (const std::exception& reason) {
    // Kept for the player to look at; a later save must not overwrite it.
    fs::path aside = _file;
    aside += ".unreadable";
    // Looks for the first free name, .unreadable, then .unreadable2, .unreadable3 and so on,
    // because a rename may replace a file kept earlier.
    for (int n = 2; fs::exists(fs::symlink_status(aside, error)); ++n) {
      aside = _file;
      aside += ".unreadable" + std::to_string(n);
    }
    fs::rename(_file, aside, error);
    if (!error) _setAside = aside;
    platform::Log::Format("Progress file {0} cannot be read ({1}); {2}, and play starts fresh", _file.string(),
                          reason.what(), error ? "it is left where it is" : "it is kept as " + aside.string());
  }
}

LevelProgress Progress::Level(const std::string& level) const {
  // Uses find, not [], so that asking about an unplayed level adds no record for Save to write.
  auto it = _levels.find(level);
  return it == _levels.end() ? LevelProgress{} : it->second;
}

void Progress::RecordFinish(const std::string& level, double time, int stars) {
  LevelProgress& record = _levels[level];
  record.finished = true;
  // Time and stars are kept independently: 40 with 3 stars followed by 35 with 1 star leaves 35
  // and 3.
  if (!record.bestTime || time < *record.bestTime) record.bestTime = time;
  record.bestStars = std::max(record.bestStars, std::clamp(stars, 0, 3));
}

void Progress::Save() const {
  std::string text;
  engine::level::JsonWriter out(text);
  out.BeginObject().Key("format").Integer(1);
  out.Key("settings").BeginObject();
  out.Key("soundVolume").Number(settings.soundVolume);
  out.Key("musicVolume").Number(settings.musicVolume);
  out.Key("shapeMarker").Bool(settings.shapeMarker);
  out.EndObject();
  out.Key("levels").BeginObject();
  for (const auto& [name, level] : _levels) {
    out.Key(name).BeginObject();
    out.Key("finished").Bool(level.finished);
    // Without a time the key is left out, which Read takes as no best time.
    if (level.bestTime) out.Key("bestTime").Number(*level.bestTime, 12);
    out.Key("bestStars").Integer(level.bestStars);
    out.EndObject();
  }
  out.EndObject().EndObject();
  text += '\n';
  std::error_code error;
  if (_file.has_parent_path()) fs::create_directories(_file.parent_path(), error);
  platform::ReplacingFile file(_file.string());
  file.Write(text);
  file.Commit();
  // Comes after Commit, so that the new file is already in place.
  PersistDataFolder();
}

}  // namespace app
