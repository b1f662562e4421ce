#pragma once
// Building blocks of the screens: canvases laid out for a 1080 x 2340 phone
// and scaled to the screen, and the panels, labels and buttons on them, with
// the game's colours. Sizes and positions are canvas units; sprites are
// painted at the pixels they cover.

#include <functional>
#include <string>

#include "app/screens/Sprites.h"
#include "platform/ui.h"

namespace app::screens {

namespace palette {
inline constexpr platform::Color kInk{0.14f, 0.16f, 0.24f, 1};
inline constexpr platform::Color kInkSoft{0.40f, 0.43f, 0.52f, 1};
inline constexpr platform::Color kPaper{1, 1, 1, 1};
inline constexpr platform::Color kMist{0.93f, 0.95f, 0.98f, 1};
inline constexpr platform::Color kCoral{1.0f, 0.42f, 0.36f, 1};
inline constexpr platform::Color kTeal{0.12f, 0.66f, 0.64f, 1};
inline constexpr platform::Color kGold{1.0f, 0.76f, 0.18f, 1};
inline constexpr platform::Color kNight{0.10f, 0.12f, 0.26f, 1};
inline constexpr platform::Color kDusk{0.27f, 0.20f, 0.52f, 1};
inline constexpr platform::Color kBar{0.16f, 0.17f, 0.22f, 1};
inline constexpr platform::Color kBackdrop{0.04f, 0.05f, 0.12f, 0.6f};
inline constexpr platform::Color kShadow{0.02f, 0.03f, 0.10f, 0.35f};
inline constexpr platform::Color kEmptyStar{0.84f, 0.86f, 0.91f, 1};
}  // namespace palette

/// Where a node sits in its parent: an anchor point (or stretched between two),
/// the pivot, the offset from the anchor and the size, in canvas units.
struct Place {
  platform::Vector2 anchorMin{0.5f, 0.5f};
  platform::Vector2 anchorMax{0.5f, 0.5f};
  platform::Vector2 pivot{0.5f, 0.5f};
  platform::Vector2 position;
  platform::Vector2 size{100, 100};

  /// Centred `position` away from one anchor point.
  static Place At(platform::Vector2 anchor, platform::Vector2 position, platform::Vector2 size);
  /// The whole parent, less `inset` on each side.
  static Place Fill(float inset = 0);
};

enum class Align { Left, Center, Right };

namespace ui {

/// The reference screen the layouts are made for.
inline constexpr platform::Vector2 kReference{1080, 2340};

/// A canvas over the whole screen whose presses the game never sees
/// (InterfaceInput); `sortingOrder` above the level's canvas.
platform::SceneObject& Canvas(const std::string& name, int sortingOrder);
/// Screen pixels per canvas unit at `node`.
float Scale(const platform::SceneObject& node);
/// A size in units as whole pixels at `node`.
int Pixels(const platform::SceneObject& node, float units);

platform::SceneObject& Node(platform::SceneObject& parent, const std::string& name, const Place& place);
platform::RectTransform& RectOf(platform::SceneObject& node);
/// A flat colour, or a sprite tinted by it.
platform::Image& Rect(platform::SceneObject& parent, const std::string& name, const Place& place,
                      platform::Color color, platform::Texture* sprite = nullptr);
/// A rounded panel on a soft shadow; its children go on the returned image's object.
platform::Image& Panel(platform::SceneObject& parent, const std::string& name, const Place& place, float radius,
                       platform::Color color, bool shadow = true);
/// A sprite-shaped icon, tinted.
platform::Image& IconImage(platform::SceneObject& parent, const std::string& name, const Place& place, Icon icon,
                           platform::Color color);
/// Text in its rectangle, one line unless it wraps.
platform::Text& Label(platform::SceneObject& parent, const std::string& name, const Place& place,
                      const std::string& text, float fontSize, platform::Color color, Align align = Align::Center,
                      bool bold = false);
/// A round button with an icon; `place.size.x` is its diameter.
platform::Button& RoundButton(platform::SceneObject& parent, const std::string& name, const Place& place, Icon icon,
                              platform::Color fill, platform::Color iconColor, std::function<void()> onClick);
/// A pill-shaped button with a label and an optional icon before it.
platform::Button& PillButton(platform::SceneObject& parent, const std::string& name, const Place& place,
                             const std::string& text, platform::Color fill, platform::Color textColor,
                             std::function<void()> onClick, const Icon* icon = nullptr);

/// Fades every graphic under `root` out over `seconds`, then deactivates it.
void FadeOut(platform::SceneObject& root, float seconds);

/// The bold face of the interface font.
inline constexpr const char* kBoldFont = "DejaVuSans-Bold.ttf";

}  // namespace ui
}  // namespace app::screens
