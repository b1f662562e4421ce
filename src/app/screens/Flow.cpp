/*
 * Moves the player between the menu scene and the level scenes, and keeps the progress and
 * pictures that the screens share. A button's call either switches a page in the scene at hand or
 * requests another scene; BuildMenuScene or DecoratePlayScene then fills that scene and resets the
 * references to the one before. Those references double as state: a null page means the menu scene
 * is not up. The chosen menu page is remembered apart from the current screen, so it survives a
 * scene load.
 */
#include "app/screens/Flow.h"

#include "app/screens/MenuScene.h"
#include "app/screens/PlayHud.h"
#include "app/screens/SettingsPanel.h"
#include "app/screens/Ui.h"
#include "engine/core/World.h"
#include "input/DuoscopeUIHandler.h"
#include "platform/application.h"
#include "platform/log.h"

namespace app::screens {

using platform::SceneObject;

std::string_view ScreenName(Screen screen) {
  switch (screen) {
    case Screen::Title: return "title";
    case Screen::Levels: return "levels";
    case Screen::Settings: return "settings";
    case Screen::Play: return "play";
    case Screen::Paused: return "paused";
    case Screen::Result: return "result";
  }
  // Reached only by a value outside the enumerators.
  return "play";
}

// Progress reads its path from _options, because the parameter has been moved from by then;
// _options must therefore stay declared before _progress.
Flow::Flow(FlowOptions options, std::vector<LevelEntry> levels)
    : _options(std::move(options)), _progress(_options.progressFile), _levels(std::move(levels)) {}

// Defined here, where PlayHud is a complete type; the header only declares it.
Flow::~Flow() = default;

PlayHud* Flow::Hud() const { return _hud.Get(); }

void Flow::RequestScene(int index) {
  // Without a current world the request is dropped.
  if (engine::World* world = engine::World::Current()) world->RequestSceneLoad(index);
}

// >>scenes

void Flow::BuildMenuScene() {
  _playing = -1;
  _hud = nullptr;
  // Images of the scene before are forgotten ahead of building the pages, so that whatever the new
  // pages await is kept.
  _awaited.clear();
  SceneObject& canvas = ui::Canvas("Menu", 10);
  _canvas = canvas;
  AddSounds(canvas);
  MenuScene::Backdrop(canvas);
  _titlePage = MenuScene::TitlePage(*this, canvas);
  _levelsPage = MenuScene::LevelsPage(*this, canvas);
  _settingsPanel = nullptr;
  // Opens the page chosen before the load: ShowLevels called during a level sets _menuPage, and
  // the level select comes up here.
  ShowMenuPage();
}

void Flow::DecoratePlayScene(int buildIndex) {
  _playing = buildIndex;
  _awaited.clear();
  // Null pages tell ShowTitle and ShowLevels that they must load the menu scene.
  _titlePage = nullptr;
  _levelsPage = nullptr;
  _settingsPanel = nullptr;
  _screen = Screen::Play;
  PlayHud& hud = PlayHud::Build(*this, buildIndex);
  // The result card names the level after its model, which the scene just
  // made from the entry's file shows: the file is not read again for it.
  const Duoscope::DuoscopeUIHandler* controller = hud.Controller();
  if (controller && controller->target && buildIndex >= 0 && static_cast<size_t>(buildIndex) < _levels.size()) {
    _levels[static_cast<size_t>(buildIndex)].NameAfter(controller->target->GetSceneObject().Name());
  }
  _hud = hud;
  _canvas = hud.GetSceneObject();
  AddSounds(hud.GetSceneObject());
}

void Flow::AddSounds(SceneObject& canvas) {
  auto& sounds = canvas.AddComponent<SoundBoard>();
  // The board points into this flow's progress, so it must not be used after the flow is gone;
  // each scene gets a board of its own.
  sounds.settings = &_progress.settings;
  _sounds = sounds;
}

void Flow::PlaySound(Sound sound) {
  if (SoundBoard* sounds = _sounds.Get()) sounds->Play(sound);
}

void Flow::ShowMenuPage() {
  _screen = _menuPage;
  if (_titlePage) _titlePage->SetActive(_menuPage == Screen::Title);
  if (_levelsPage) _levelsPage->SetActive(_menuPage == Screen::Levels);
}

// >>buttons

void Flow::ShowTitle() {
  // Set before the branch, since on the loading path BuildMenuScene reads it later.
  _menuPage = Screen::Title;
  if (_titlePage) {
    ShowMenuPage();
  } else {
    RequestScene(kMenuScene);
  }
}

void Flow::ShowLevels() {
  _menuPage = Screen::Levels;
  if (_levelsPage) {
    ShowMenuPage();
  } else {
    RequestScene(kMenuScene);
  }
}

void Flow::Play(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(_levels.size())) return;
  RequestScene(buildIndex);
}

void Flow::OpenSettings() {
  // A second call while the panel is up would store Settings in _beforeSettings, and closing could
  // no longer lead back.
  if (_settingsPanel) return;
  // Over the menu scene's canvas or the HUD's, whichever this scene has.
  SceneObject* host = _canvas.Get();
  if (!host) return;
  _beforeSettings = _screen;
  _settingsPanel = SettingsPanel::Build(*this, *host);
  _screen = Screen::Settings;
}

void Flow::CloseSettings() {
  if (SceneObject* panel = _settingsPanel.Get()) platform::Destroy(panel);
  // Cleared at once, so that OpenSettings works again without depending on when the panel is
  // really destroyed.
  _settingsPanel = nullptr;
  _screen = _beforeSettings;
  SaveProgress();
}

// >>progress

void Flow::RecordFinish(int buildIndex, double seconds, int stars) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(_levels.size())) return;
  // Finishes are stored under the level's key, not its index, so a changed build order does not
  // mix them up.
  _progress.RecordFinish(_levels[static_cast<size_t>(buildIndex)].key, seconds, stars);
  SaveProgress();
}

void Flow::SaveProgress() {
  if (_options.progressFile.empty()) return;
  try {
    _progress.Save();
  } catch (const std::exception& error) {
    platform::Log::Format("Progress cannot be saved: {0}", std::string(error.what()));
  }
}

platform::Texture* Flow::PictureOf(int buildIndex, bool upper, bool square) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(_levels.size())) return nullptr;
  const std::string& key = _levels[static_cast<size_t>(buildIndex)].key;
  const auto found = _options.pictures.find(key);
  if (found == _options.pictures.end()) return nullptr;
  const platform::RgbaImage& image = upper ? found->second.upper : found->second.lower;
  if (image.pixels.empty()) return nullptr;
  // Looked up only after the checks above, so a missing picture leaves no entry and can still
  // arrive later. Each view and shape has its own key, such as "house.json/upper/square".
  platform::Ref<platform::Texture2D>& texture =
      _pictureTextures[key + (upper ? "/upper" : "/lower") + (square ? "/square" : "")];
  if (texture) return texture.Get();
  platform::RgbaImage cut = image;
  // Only an image wider than high is cut. For 200 by 100, side is 100 and left is 50, so row 2 is
  // copied from pixel 450 up to, but not including, 550.
  if (square && image.width > image.height) {
    // The middle of the view: the model stands there.
    const int side = image.height;
    const int left = (image.width - side) / 2;
    cut = {side, side, {}};
    cut.pixels.reserve(static_cast<size_t>(side) * static_cast<size_t>(side));
    for (int y = 0; y < side; ++y) {
      const auto row = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width + left;
      cut.pixels.insert(cut.pixels.end(), row, row + side);
    }
  }
  texture = sprites::Picture(cut, static_cast<float>(cut.height) * 0.09f);
  return texture.Get();
}

void Flow::AwaitPicture(platform::Image& image, int buildIndex, bool upper, bool square) {
  // AddPicture indexes _levels with this value unchecked, so a bad index must be stopped here.
  if (buildIndex < 0 || buildIndex >= static_cast<int>(_levels.size())) return;
  _awaited.push_back({image, buildIndex, upper, square});
}

void Flow::AddPicture(const std::string& key, LevelPicture picture) {
  // The first picture for a key wins; a later one changes nothing.
  if (!_options.pictures.emplace(key, std::move(picture)).second) return;
  std::erase_if(_awaited, [&](const AwaitedPicture& awaited) {
    platform::Image* image = awaited.image.Get();
    // Entries leave the list when their image is gone or their level's picture has come, even if
    // the view they want holds no pixels; those of other levels stay.
    if (!image) return true;
    if (_levels[static_cast<size_t>(awaited.buildIndex)].key != key) return false;
    if (platform::Texture* texture = PictureOf(awaited.buildIndex, awaited.upper, awaited.square)) {
      image->sprite = *texture;
      image->color = platform::Color::White();
    }
    return true;
  });
}

std::optional<platform::Rect> Flow::ButtonRect(std::string_view name) {
  engine::World* world = engine::World::Current();
  if (!world) return std::nullopt;
  for (platform::Component* component : world->AllComponents()) {
    auto* button = dynamic_cast<platform::Button*>(component);
    // Hidden or disabled buttons are passed over, so one of the same name on an inactive page does
    // not hide the one shown.
    if (!button || button->IsDestroyed() || !button->IsActiveAndEnabled() || button->Name() != name) continue;
    if (const auto* rect = button->GetComponent<platform::RectTransform>()) return rect->ScreenRect();
  }
  return std::nullopt;
}

}  // namespace app::screens
