#pragma once
// Pictures of the levels, made by the program from the levels themselves:
// each level is loaded headless in a world of its own, its two views are
// drawn small into render textures, and the pictures are kept as PNG files
// under a folder (the user's data folder), named after the level and a hash
// of its file, so a changed level gets new pictures and an unchanged one is
// never drawn twice.
//
// Gather makes them before the session's world exists (one world at a time),
// on a current GL context that has no device yet. `play` instead makes them
// one level a frame after its first (LaterPictures), with the session's world
// set aside meanwhile and on the session's own device, so that the title
// shows at once and its pictures fill in.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/screens/Flow.h"
#include "app/screens/LevelCatalog.h"

namespace engine {
class GlContext;
class GlDevice;
}

namespace app::screens {

struct LevelPictures {
  /// Pixels of each view's picture.
  static constexpr int kWidth = 560;
  static constexpr int kHeight = 400;

  /// The pictures of `levels` found in `folder` (empty: none), then those
  /// missing drawn on `context` (null: not drawn) and written to `folder`.
  /// A level that cannot be drawn has no picture; the log says why.
  static std::map<std::string, LevelPicture> Gather(const std::vector<LevelEntry>& levels, const std::string& folder,
                                                    engine::GlContext* context);
  /// The file a level's view is kept in under `folder`.
  static std::string FileOf(const LevelEntry& level, const std::string& folder, bool upper);
};

/// The levels' pictures, one level per call: kept in the folder, or drawn.
class LaterPictures {
 public:
  LaterPictures(std::vector<LevelEntry> levels, std::string folder);

  bool Done() const { return _next >= _levels.size(); }
  /// The next level's key and picture, read from the folder or drawn on
  /// `device` (and kept there) while the running world is set aside; no
  /// picture when it cannot be drawn.
  std::pair<std::string, std::optional<LevelPicture>> Next(engine::GlDevice& device);

 private:
  std::vector<LevelEntry> _levels;
  std::string _folder;
  size_t _next = 0;
};

}  // namespace app::screens
