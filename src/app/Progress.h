#pragma once
// What a player keeps between sessions: each level finished or not with its
// best result, and the settings. One JSON file in the user's data folder
// (Application::PersistentDataPath()), replaced whole at each save so that a
// crash never leaves half a file. A file that cannot be read is moved aside
// under another name, with a warning in the log, and play starts fresh.
//
//   {"format":1,"settings":{"soundVolume":1,"musicVolume":0.6,"shapeMarker":false},
//    "levels":{"levels/lighthouse.level.json":{"finished":true,"bestTime":31.1,"bestStars":3}}}

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace app {

struct LevelProgress {
  bool finished = false;
  /// Seconds of game time of the fastest finish.
  std::optional<double> bestTime;
  /// 0 to 3.
  int bestStars = 0;
};

struct Settings {
  /// Loudness of the sound effects and of the music, 0 to 1.
  float soundVolume = 1.0f;
  float musicVolume = 0.6f;
  /// A find is marked with a shape as well as the colours.
  bool shapeMarker = false;
};

class Progress {
 public:
  static constexpr const char* kFileName = "progress.json";

  /// Reads `file`; missing is a fresh start, unreadable is moved aside (see above).
  explicit Progress(std::filesystem::path file);
  /// The player's own file, in the user's data folder.
  static Progress ForUser();

  const std::filesystem::path& File() const { return _file; }
  /// Where an unreadable file was moved, when one was.
  const std::optional<std::filesystem::path>& SetAside() const { return _setAside; }

  /// The record of a level by its content path ("levels/x.level.json"); fresh when unknown.
  LevelProgress Level(const std::string& level) const;
  /// Keeps a finish, and the best time and stars over every finish.
  void RecordFinish(const std::string& level, double time, int stars);

  Settings settings;

  /// Writes the whole file (making its folder); throws platform::FileError.
  void Save() const;

 private:
  void Read();

  std::filesystem::path _file;
  std::optional<std::filesystem::path> _setAside;
  std::map<std::string, LevelProgress, std::less<>> _levels;
};

}  // namespace app
