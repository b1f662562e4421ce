/*
 * Builds the menu's backdrop and its two pages as trees of ui nodes. Levels and progress are read
 * from the Flow once, while a page is built, so its counts and stars are those of that moment.
 * Buttons only call back into the Flow, through a plain pointer that must stay valid as long as
 * the page does. Pictures come from the Flow too, and one that is not ready yet leaves a coloured
 * panel that is handed to AwaitPicture. Offsets are in canvas units from an anchor, with y
 * pointing up.
 */
#include "app/screens/MenuScene.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/screens/Flow.h"
#include "app/screens/Stars.h"
#include "app/screens/Ui.h"

namespace app::screens {

using platform::Color;
using platform::SceneObject;
using platform::Vector2;

namespace {

// The margin to the screen edge. A button 104 wide is centred at kEdge + 52, which leaves exactly
// 44 units free beside it.
constexpr float kEdge = 44.0f;
const Color kFaint{1, 1, 1, 0.72f};
const Color kSky{0.64f, 0.80f, 0.93f, 1};

// A picture in a frame, or the sky colour of the views when there is none.
void Picture(Flow& flow, SceneObject& parent, const std::string& name, const Place& place, int level, bool upper,
             bool square) {
  // `level` is an index into the Flow's levels; a negative one gives the plain panel and waits for
  // nothing.
  platform::Texture* picture = level >= 0 ? flow.PictureOf(level, upper, square) : nullptr;
  auto& image = picture ? ui::Rect(parent, name, place, Color::White(), picture)
                        : ui::Panel(parent, name, place, 24, kSky, false);
  // Taps must pass through the picture to the card's button behind it.
  image.raycastTarget = false;
  if (!picture && level >= 0) flow.AwaitPicture(image, level, upper, square);
}

// Fits a label's font to a width: long names get smaller, not cut.
float FittingSize(const std::string& text, float fontSize, float width) {
  // Assumes width grows in proportion to font size: text 400 wide at size 34 in a width of 292
  // gets 34 * 292 / 400, about 24.8. The result holds for the bold font only, and a short text is
  // never enlarged.
  const float measured = platform::Text::Measure(text, fontSize, 0, 1, ui::kBoldFont).x;
  return measured > width ? fontSize * width / measured : fontSize;
}

// Sums over the levels on offer, not over all saved records, so progress kept under a key outside
// the list does not count.
int TotalStars(Flow& flow) {
  int stars = 0;
  for (const LevelEntry& level : flow.Levels()) stars += flow.GetProgress().Level(level.key).bestStars;
  return stars;
}

int Finished(Flow& flow) {
  int finished = 0;
  for (const LevelEntry& level : flow.Levels()) finished += flow.GetProgress().Level(level.key).finished ? 1 : 0;
  return finished;
}

}  // namespace

// Nothing here takes raycasts, so the backdrop cannot swallow taps meant for a page.
void MenuScene::Backdrop(SceneObject& canvas) {
  auto& sky = ui::Rect(canvas, "Backdrop", Place::Fill(), Color::White(),
                       &sprites::Gradient(palette::kNight, palette::kDusk));
  sky.raycastTarget = false;
  // Soft round glows give the backdrop some depth.
  for (const auto& [x, y, size, alpha] : {std::array{0.12f, 0.86f, 760.0f, 0.07f}, std::array{0.92f, 0.62f, 560.0f, 0.06f},
                                          std::array{0.30f, 0.12f, 900.0f, 0.05f}}) {
    // The glows are anchored at fractions of the canvas, so they keep their relative places when
    // its shape changes; the one at 0.92 runs past the right edge.
    auto& glow = ui::Rect(canvas, "Glow", Place::At({x, y}, {0, 0}, {size, size}), Color{1, 1, 1, alpha},
                          &sprites::Disc(256));
    glow.raycastTarget = false;
  }
}

SceneObject& MenuScene::TitlePage(Flow& flow, SceneObject& canvas) {
  SceneObject& page = ui::Node(canvas, "TitlePage", Place::Fill());
  // The listeners run after this function has returned, so they copy this pointer.
  Flow* to = &flow;

  // The emblem: the first level's two views, one above the other, split by the bar.
  SceneObject& emblem = ui::Node(page, "Emblem", Place::At({0.5f, 0.5f}, {0, 390}, {680, 976}));
  auto& frame = ui::Panel(emblem, "Frame", Place::At({0.5f, 0.5f}, {0, 0}, {680, 976}), 52, palette::kBar);
  frame.raycastTarget = false;
  SceneObject& inner = frame.GetSceneObject();
  // The frame's 976 units are split into a 24 border, a 452 view, a 24 bar, a 452 view and a 24
  // border. 632 by 452 is close to the 560 by 400 of the stored pictures, so they are hardly
  // stretched.
  Picture(flow, inner, "Upper", Place::At({0.5f, 1}, {0, -24 - 226}, {632, 452}), 0, true, false);
  Picture(flow, inner, "Lower", Place::At({0.5f, 0}, {0, 24 + 226}, {632, 452}), 0, false, false);
  auto& badge = ui::Rect(emblem, "Lens", Place::At({1, 0}, {-20, 30}, {170, 170}), palette::kGold,
                         &sprites::Disc(ui::Pixels(emblem, 170)));
  badge.raycastTarget = false;
  ui::IconImage(badge.GetSceneObject(), "Eye", Place::At({0.5f, 0.5f}, {0, 0}, {112, 112}), Icon::Eye, palette::kInk);

  ui::Label(page, "Name", Place::At({0.5f, 0.5f}, {0, -230}, {1000, 150}), "Duoscope", 136, palette::kPaper, Align::Center,
            true);
  ui::Label(page, "Tagline", Place::At({0.5f, 0.5f}, {0, -335}, {1000, 60}), "Two views of one model. Spot what differs.",
            40, kFaint);
  // PillButton takes the icon by address, hence the named variable.
  const Icon play = Icon::Play;
  ui::PillButton(page, "PlayButton", Place::At({0.5f, 0.5f}, {0, -530}, {620, 156}), "Play", palette::kCoral,
                 palette::kPaper, [to] { to->ShowLevels(); }, &play);
  const std::string done = std::to_string(Finished(flow)) + " of " + std::to_string(flow.Levels().size()) +
                           " levels finished";
  ui::IconImage(page, "StarsIcon", Place::At({0.5f, 0.5f}, {-250, -690}, {44, 44}), Icon::Star, palette::kGold);
  // Spelled out to set the pivot at the left middle: the number starts at x = -214, just right of
  // the star, and grows rightwards however many digits it has.
  ui::Label(page, "Stars", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {-214, -690}, {100, 60}}, std::to_string(TotalStars(flow)),
            38, palette::kPaper, Align::Left, true);
  ui::Label(page, "Progress", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {-120, -690}, {460, 60}}, done, 36, kFaint,
            Align::Left);
  ui::RoundButton(page, "SettingsButton", Place::At({1, 1}, {-kEdge - 52, -kEdge - 52}, {104, 104}), Icon::Settings,
                  Color{1, 1, 1, 0.16f}, palette::kPaper, [to] { to->OpenSettings(); });
  return page;
}

// The grid is sized first, from the number of levels, and everything in a card is then multiplied
// by `scale`, so a card keeps the proportions of its 320 by 500 design.
SceneObject& MenuScene::LevelsPage(Flow& flow, SceneObject& canvas) {
  SceneObject& page = ui::Node(canvas, "LevelsPage", Place::Fill());
  Flow* to = &flow;
  ui::RoundButton(page, "BackButton", Place::At({0, 1}, {kEdge + 52, -kEdge - 52}, {104, 104}), Icon::Back,
                  Color{1, 1, 1, 0.16f}, palette::kPaper, [to] { to->ShowTitle(); });
  ui::Label(page, "Title", Place::At({0.5f, 1}, {0, -kEdge - 52}, {700, 100}), "Levels", 72, palette::kPaper,
            Align::Center, true);
  const std::string done = std::to_string(Finished(flow)) + " of " + std::to_string(flow.Levels().size()) + " finished";
  ui::Label(page, "Progress", Place::At({0.5f, 1}, {0, -kEdge - 130}, {700, 60}), done, 36, kFaint);

  // A grid three wide under the header, as large as the screen allows.
  const int count = static_cast<int>(flow.Levels().size());
  const int columns = 3;
  // Rounds up: 7 levels give 9 / 3 = 3 rows, and none give 0.
  const int rows = (count + columns - 1) / columns;
  const float gap = 24;
  const float top = 290;
  // What a height of 2340 leaves between the header and the star count at the bottom: 1810 units.
  const float room = 2340.0f - top - 240.0f;
  // Three rows would allow (1810 - 48) / 3 = 587 and are capped at 500; four get (1810 - 72) / 4 =
  // 434.5, a scale of 0.869. The max avoids dividing by zero when there are no levels.
  const float cardHeight =
      std::min(500.0f, (room - gap * static_cast<float>(rows - 1)) / static_cast<float>(std::max(rows, 1)));
  const float scale = cardHeight / 500.0f;
  const float width = 320 * scale;
  SceneObject& grid = ui::Node(page, "Grid", Place::At({0.5f, 1}, {0, -top}, {3 * width + 2 * gap, 10}));
  // Hung by its top edge, the node needs no real height: the cards are placed downwards from
  // there.
  ui::RectOf(grid).pivot = {0.5f, 1};
  const float gridHeight = static_cast<float>(rows) * cardHeight + static_cast<float>(rows - 1) * gap;
  int stars = 0;
  for (const LevelEntry& level : flow.Levels()) stars += flow.GetProgress().Level(level.key).bestStars;
  ui::IconImage(page, "StarsIcon", Place::At({0.5f, 1}, {-150, -top - gridHeight - 90}, {48, 48}), Icon::Star,
                palette::kGold);
  ui::Label(page, "Stars", {{0.5f, 1}, {0.5f, 1}, {0, 0.5f}, {-112, -top - gridHeight - 90}, {400, 60}},
            std::to_string(stars) + " of " + std::to_string(3 * count) + " stars", 38, kFaint, Align::Left, true);

  for (int i = 0; i < count; ++i) {
    const LevelEntry& level = flow.Levels()[static_cast<size_t>(i)];
    const LevelProgress record = flow.GetProgress().Level(level.key);
    // Columns 0, 1 and 2 become -1, 0 and 1, which centres the grid; at full size the cards sit at
    // x = -344, 0 and 344. The 1.0 is tied to three columns.
    const float x = (static_cast<float>(i % columns) - 1.0f) * (width + gap);
    const float y = -static_cast<float>(i / columns) * (cardHeight + gap) - cardHeight * 0.5f;
    auto& card = ui::Panel(grid, "Level" + std::to_string(i + 1), Place::At({0.5f, 1}, {x, y}, {width, cardHeight}),
                           36 * scale, palette::kPaper);
    SceneObject& face = card.GetSceneObject();
    // The index is captured by value, as each card needs its own.
    card.GetSceneObject().AddComponent<platform::Button>().OnClick().AddListener([to, i] { to->Play(i); });

    // Leaves a margin of 14 on either side: 292 at full size.
    const float side = width - 28 * scale;
    Picture(flow, face, "Picture", Place::At({0.5f, 1}, {0, -14 * scale - side * 0.5f}, {side, side}), i, false, true);
    auto& number = ui::Rect(face, "Number", Place::At({0, 1}, {44 * scale, -44 * scale}, {56 * scale, 56 * scale}),
                            Color{0.10f, 0.11f, 0.16f, 0.7f}, &sprites::Disc(ui::Pixels(face, 56 * scale)));
    number.raycastTarget = false;
    ui::Label(number.GetSceneObject(), "N", Place::Fill(), std::to_string(i + 1), 30 * scale, palette::kPaper,
              Align::Center, true);
    // Heights run down from the card's top: at full size the picture ends at -306, the name is
    // centred at -358 and the status row at -426, inside the card's 500.
    const float nameY = -14 * scale - side - 52 * scale;
    ui::Label(face, "Name", Place::At({0.5f, 1}, {0, nameY}, {side, 56 * scale}), level.Name(),
              FittingSize(level.Name(), 34 * scale, side), palette::kInk, Align::Center, true);
    const float statusY = nameY - 68 * scale;
    // Stars fill from the left, so a best of 2 shows two gold and one empty.
    if (record.finished) {
      for (int s = 0; s < 3; ++s) {
        ui::IconImage(face, "Star" + std::to_string(s + 1),
                      Place::At({0.5f, 1}, {(-110 + 42 * static_cast<float>(s)) * scale, statusY}, {38 * scale, 38 * scale}),
                      Icon::Star, s < record.bestStars ? palette::kGold : palette::kEmptyStar);
      }
      // Pinned by its right edge to the picture's right side. A finished level may have no best
      // time, and the label is then empty.
      ui::Label(face, "Best", {{0.5f, 1}, {0.5f, 1}, {1, 0.5f}, {side * 0.5f, statusY}, {140 * scale, 50 * scale}},
                record.bestTime ? ClockText(*record.bestTime) : "", 32 * scale, palette::kInkSoft, Align::Right, true);
    } else {
      auto& tag = ui::Panel(face, "New", Place::At({0.5f, 1}, {0, statusY}, {120 * scale, 48 * scale}), 24 * scale,
                            palette::kTeal, false);
      tag.raycastTarget = false;
      ui::Label(tag.GetSceneObject(), "Text", Place::Fill(), "New", 28 * scale, palette::kPaper, Align::Center, true);
    }
  }
  return page;
}

}  // namespace app::screens
