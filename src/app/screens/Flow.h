#pragma once
// The game around the puzzle: which screen shows, what the player has done
// and where each button leads.
//
//   title -> levels -> play (HUD; pause menu: resume, restart, levels,
//   settings) -> result card (next level, play again, levels)
//
// The title, the level select and the settings share one scene made in code,
// the menu scene, whose scene index lies past every build index, so build
// indices stay the levels (the debug build's switch button still steps
// through them). A level's scene is the level as it loads, with the HUD's own
// canvas and watchers added beside it; nothing of the level is changed.
//
// Lifetimes: the session owns the flow and keeps it for the life of its
// world; the scene objects the flow builds call back into it.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Progress.h"
#include "app/screens/LevelCatalog.h"
#include "app/screens/SoundBoard.h"
#include "platform/image.h"
#include "platform/ui.h"

namespace app::screens {

class PlayHud;

enum class Screen { Title, Levels, Settings, Play, Paused, Result };
/// "title", "levels", "settings", "play", "paused", "result".
std::string_view ScreenName(Screen screen);

/// A level's two views, as its pictures on the title and the level cards.
struct LevelPicture {
  platform::RgbaImage upper;
  platform::RgbaImage lower;
};

struct FlowOptions {
  /// Opens on the title screen; otherwise on the first level.
  bool startAtTitle = false;
  /// Where progress is kept; empty: in memory only, for this session.
  std::string progressFile;
  /// Pictures of the levels by progress key; a level without one shows a plain card.
  std::map<std::string, LevelPicture> pictures;
};

class Flow {
 public:
  /// The menu scene's index: past any build index.
  static constexpr int kMenuScene = 1 << 20;

  /// Offers `levels` (build index order) and reads the progress file.
  Flow(FlowOptions options, std::vector<LevelEntry> levels);
  ~Flow();

  /// The scene the session loads first.
  int FirstScene() const { return _options.startAtTitle ? kMenuScene : 0; }
  /// Builds the menu scene into the (empty) scene.
  void BuildMenuScene();
  /// Adds the play interface beside a level's scene, just built.
  void DecoratePlayScene(int buildIndex);

  Screen Current() const { return _screen; }
  const std::vector<LevelEntry>& Levels() const { return _levels; }
  /// The level being played (its build index), or -1.
  int PlayingLevel() const { return _playing; }
  /// The play scene's HUD, or null outside play.
  PlayHud* Hud() const;

  // What the buttons do.
  void ShowTitle();
  void ShowLevels();
  void Play(int buildIndex);
  void OpenSettings();
  void CloseSettings();
  void SetScreen(Screen screen) { _screen = screen; }

  Progress& GetProgress() { return _progress; }
  /// Plays one of the screens' sounds, at the player's volume.
  void PlaySound(Sound sound);
  /// This scene's sounds, or null.
  SoundBoard* Sounds() const { return _sounds.Get(); }
  /// Keeps a finish and writes the progress file (when there is one).
  void RecordFinish(int buildIndex, double seconds, int stars);
  /// Writes the progress file (when there is one); a failure is logged.
  void SaveProgress();

  /// The picture of a level's upper or lower view, if it has one, cut to a
  /// square when asked; textures are made once and kept.
  platform::Texture* PictureOf(int buildIndex, bool upper, bool square = false);
  /// Puts a level's picture into `image` once AddPicture brings it.
  void AwaitPicture(platform::Image& image, int buildIndex, bool upper, bool square);
  /// A picture made after the menu was built: kept, and shown where it is awaited.
  void AddPicture(const std::string& key, LevelPicture picture);

  /// The screen rectangle (pixels) of a button of the flow's interface by its
  /// object's name, when it is shown: how autoplay finds "PlayButton".
  static std::optional<platform::Rect> ButtonRect(std::string_view name);

 private:
  void RequestScene(int index);
  void ShowMenuPage();
  void AddSounds(platform::SceneObject& canvas);

  FlowOptions _options;
  Progress _progress;
  std::vector<LevelEntry> _levels;
  Screen _screen = Screen::Play;
  Screen _menuPage = Screen::Title;
  Screen _beforeSettings = Screen::Title;
  int _playing = -1;
  platform::Ref<platform::SceneObject> _canvas;
  platform::Ref<platform::SceneObject> _titlePage;
  platform::Ref<platform::SceneObject> _levelsPage;
  platform::Ref<platform::SceneObject> _settingsPanel;
  platform::Ref<PlayHud> _hud;
  platform::Ref<SoundBoard> _sounds;
  std::map<std::string, platform::Ref<platform::Texture2D>> _pictureTextures;
  struct AwaitedPicture {
    platform::Ref<platform::Image> image;
    int buildIndex;
    bool upper;
    bool square;
  };
  std::vector<AwaitedPicture> _awaited;
};

}  // namespace app::screens
