#pragma once
// The levels the screens offer: the build's levels in build order (a build
// index is a level), each with the name the player reads and the key its
// progress is kept under.

#include <optional>
#include <string>
#include <vector>

namespace app::screens {

struct LevelEntry {
  /// The level file as the build lists it; empty for the built-in demo.
  std::string file;
  /// Its content path, "levels/x.level.json": the same on every machine.
  std::string key;
  /// The model's name in words ("Tea Table" for "TeaTable"), read from the
  /// level the first time it is asked for: a session playing one level
  /// reads no other. A level that cannot be read is named after its file.
  const std::string& Name() const;
  /// Names the entry after its model's name, unless named already or the
  /// name is empty: for a level just loaded, whose model is at hand.
  void NameAfter(const std::string& model) const;
  /// The name once known.
  mutable std::optional<std::string> name;
};

/// The levels of the build list (platform::Scenes), in build order.
std::vector<LevelEntry> CatalogOfBuild();
/// The built-in demo, the one scene of a session without levels.
std::vector<LevelEntry> DemoCatalog();

/// "levels/x.level.json" for ".../content/levels/x.level.json".
std::string ProgressKeyOf(const std::string& file);
/// Words from a name: "CactusStillLife" and "reading-room" become "Cactus Still Life" and "Reading Room".
std::string WordsOf(const std::string& name);

}  // namespace app::screens
