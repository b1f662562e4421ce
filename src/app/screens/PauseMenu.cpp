/*
 * Builds the pause card as a tree of nodes under the given canvas and returns its root, which the
 * caller keeps and destroys to close the menu. Resume runs the callback it was handed, while the
 * other three buttons call straight into the flow.
 */
#include "app/screens/PauseMenu.h"

#include "app/screens/Flow.h"
#include "app/screens/Ui.h"

namespace app::screens {

using platform::SceneObject;

SceneObject& PauseMenu::Build(Flow& flow, SceneObject& canvas, int level, std::function<void()> resume) {
  SceneObject& modal = ui::Node(canvas, "PauseMenu", Place::Fill());
  ui::Rect(modal, "Backdrop", Place::Fill(), palette::kBackdrop);
  auto& card = ui::Panel(modal, "Card", Place::At({0.5f, 0.5f}, {0, 0}, {760, 880}), 56, palette::kPaper);
  SceneObject& face = card.GetSceneObject();
  ui::Label(face, "Title", Place::At({0.5f, 1}, {0, -104}, {600, 90}), "Paused", 70, palette::kInk, Align::Center, true);
  // The button callbacks outlive this call, so they hold a plain pointer to the flow, which must
  // live as long as the menu does. The level is captured by value.
  Flow* to = &flow;
  const Icon play = Icon::Play;
  const Icon restart = Icon::Restart;
  const Icon levels = Icon::Levels;
  const Icon settings = Icon::Settings;
  ui::PillButton(face, "ResumeButton", Place::At({0.5f, 1}, {0, -256}, {600, 124}), "Resume", palette::kCoral,
                 palette::kPaper, std::move(resume), &play);
  ui::PillButton(face, "RestartButton", Place::At({0.5f, 1}, {0, -410}, {600, 124}), "Restart", palette::kMist,
                 palette::kInk, [to, level] { to->Play(level); }, &restart);
  ui::PillButton(face, "LevelsButton", Place::At({0.5f, 1}, {0, -564}, {600, 124}), "Levels", palette::kMist,
                 palette::kInk, [to] { to->ShowLevels(); }, &levels);
  ui::PillButton(face, "SettingsButton", Place::At({0.5f, 1}, {0, -718}, {600, 124}), "Settings", palette::kMist,
                 palette::kInk, [to] { to->OpenSettings(); }, &settings);
  return modal;
}

}  // namespace app::screens
