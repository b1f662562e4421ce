/*
 * Builds the card that ends a level: a fading backdrop, a panel that slides up, and on it the
 * stars, the figures and the buttons that lead on. Everything is made in one call from the stats,
 * and afterwards only the tweens and button callbacks remain active. Those callbacks use the flow,
 * so it must outlive the card.
 */
#include "app/screens/ResultCard.h"

#include "app/screens/Flow.h"
#include "app/screens/Stars.h"
#include "app/screens/Ui.h"
#include "platform/tween.h"

namespace app::screens {

using platform::SceneObject;

namespace {

// Rows hang from the box's top edge, 88 units apart: indexes 0, 1 and 2 give y -58, -146 and -234.
// With labels 70 high the third ends at -269, inside the 290 unit box; a fourth would need a
// taller one.
void Row(SceneObject& box, int index, Icon icon, const std::string& label, const std::string& value) {
  const float y = -58.0f - 88.0f * static_cast<float>(index);
  ui::IconImage(box, label + "Icon", Place::At({0, 1}, {64, y}, {46, 46}), icon, palette::kInkSoft);
  ui::Label(box, label + "Label", {{0, 1}, {0, 1}, {0, 0.5f}, {112, y}, {360, 70}}, label, 38, palette::kInkSoft,
            Align::Left);
  ui::Label(box, label + "Value", {{1, 1}, {1, 1}, {1, 0.5f}, {-44, y}, {300, 70}}, value, 42, palette::kInk, Align::Right,
            true);
}

}  // namespace

void ResultCard::Show(Flow& flow, SceneObject& canvas, const FinishStats& stats) {
  SceneObject& modal = ui::Node(canvas, "ResultCard", Place::Fill());
  auto& backdrop = ui::Rect(modal, "Backdrop", Place::Fill(), palette::kBackdrop);
  platform::Ref<platform::Image> shade(backdrop);
  // Only the alpha is animated, up to the palette's own value. The link ties the tween to the
  // backdrop, and the callback tests its reference as well.
  platform::Tween::Value(0.0f, palette::kBackdrop.a, 0.4f, [shade](float a) {
    if (shade) shade->color.a = a;
  }).SetLink(backdrop);

  // The card rises from below the screen.
  SceneObject& slide = ui::Node(modal, "Slide", Place::Fill());
  // The card hangs on this node, so moving the node carries the whole card, while the backdrop
  // outside it fades in place.
  ui::RectOf(slide).SetAnchoredPosition({0, -2400});
  platform::Tween::AnchoredPositionY(ui::RectOf(slide), 0, 0.55f).SetEase(platform::Ease::OutCubic).SetLink(slide);

  auto& card = ui::Panel(slide, "Card", Place::At({0.5f, 0.5f}, {0, 0}, {900, 1260}), 60, palette::kPaper);
  SceneObject& face = card.GetSceneObject();
  // The level must be a valid index: at() throws for one out of range, and -1 becomes a huge
  // unsigned value.
  const LevelEntry& level = flow.Levels().at(static_cast<size_t>(stats.level));
  ui::Label(face, "Title", Place::At({0.5f, 1}, {0, -104}, {800, 90}), stats.stars == 3 ? "Perfect eye!" : "Well spotted!",
            66, palette::kInk, Align::Center, true);
  ui::Label(face, "Level", Place::At({0.5f, 1}, {0, -180}, {800, 60}), level.Name(), 40, palette::kInkSoft);

  // Three stars, the middle one larger and higher.
  for (int i = 0; i < 3; ++i) {
    const float size = i == 1 ? 176.0f : 138.0f;
    const float x = (static_cast<float>(i) - 1.0f) * 200.0f;
    const float y = i == 1 ? -340.0f : -360.0f;
    // With two stars, indexes 0 and 1 are gold and index 2 stays empty, so they fill from the
    // left.
    const bool earned = i < stats.stars;
    ui::IconImage(face, "Star" + std::to_string(i + 1), Place::At({0.5f, 1}, {x, y}, {size, size}), Icon::Star,
                  earned ? palette::kGold : palette::kEmptyStar);
  }

  auto& box = ui::Panel(face, "Stats", Place::At({0.5f, 1}, {0, -615}, {780, 290}), 36, palette::kMist, false);
  box.raycastTarget = false;
  SceneObject& rows = box.GetSceneObject();
  Row(rows, 0, Icon::Clock, "Time", ClockText(stats.seconds));
  Row(rows, 1, Icon::Cross, "Mistakes", std::to_string(stats.mistakes));
  Row(rows, 2, Icon::Hint, "Hints", std::to_string(stats.hints));
  ui::Label(face, "Rule", Place::At({0.5f, 1}, {0, -806}, {800, 50}), StarRule(), 30, palette::kInkSoft);

  Flow* to = &flow;
  // Copied because the stats are only borrowed for this call, while the buttons are pressed later.
  const int index = stats.level;
  // With 10 levels, index 8 still has a next one, but for index 9 the test is 10 < 10 and the
  // closing message takes the button's place.
  const bool hasNext = index + 1 < static_cast<int>(flow.Levels().size());
  const Icon next = Icon::Next;
  const Icon again = Icon::Restart;
  const Icon levels = Icon::Levels;
  if (hasNext) {
    ui::PillButton(face, "NextButton", Place::At({0.5f, 1}, {0, -944}, {760, 132}), "Next level", palette::kCoral,
                   palette::kPaper, [to, index] { to->Play(index + 1); }, &next);
  } else {
    ui::Label(face, "AllDone", Place::At({0.5f, 1}, {0, -944}, {760, 132}), "Every level played!", 44, palette::kTeal,
              Align::Center, true);
  }
  // Centres at -192 and 192 with a width of 370 leave a 14 unit gap between the two buttons.
  ui::PillButton(face, "AgainButton", Place::At({0.5f, 1}, {-192, -1110}, {370, 120}), "Play again", palette::kMist,
                 palette::kInk, [to, index] { to->Play(index); }, &again);
  ui::PillButton(face, "LevelsButton", Place::At({0.5f, 1}, {192, -1110}, {370, 120}), "Levels", palette::kMist,
                 palette::kInk, [to] { to->ShowLevels(); }, &levels);
}

}  // namespace app::screens
