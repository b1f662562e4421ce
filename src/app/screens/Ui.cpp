/*
 * Builds interface nodes in code. The builders turn a Place into a RectTransform through Node, add
 * an image, text or button to it and return that component, so a caller can go on adjusting it.
 * Panels, icons and round buttons first ask Scale how many pixels a unit covers and have their
 * sprites painted at that size; this happens once, when the node is built. Buttons are put
 * together from these same pieces: the face's image takes the press, while shadows, icons and
 * labels are taken out of hit testing. FadeOut ends the life of such a tree by fading and then
 * deactivating it.
 */
#include "app/screens/Ui.h"

#include <algorithm>
#include <cmath>

#include "app/screens/InterfaceInput.h"
#include "platform/tween.h"

namespace app::screens {

using platform::Color;
using platform::SceneObject;
using platform::Vector2;

// Both anchors are the same point, so `size` is the node's real size and not a difference from the
// parent's. The centred pivot makes `position` the offset of the node's middle.
Place Place::At(Vector2 anchor, Vector2 position, Vector2 size) { return {anchor, anchor, {0.5f, 0.5f}, position, size}; }

// With the anchors at opposite corners the size is added to the parent's: an inset of 20 gives -40
// on each axis, which leaves 20 units free on every side.
Place Place::Fill(float inset) { return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2 * inset, -2 * inset}}; }

namespace ui {

SceneObject& Canvas(const std::string& name, int sortingOrder) {
  SceneObject& object = SceneObject::Create(name);
  auto& canvas = object.AddComponent<platform::Canvas>();
  canvas.sortingOrder = sortingOrder;
  canvas.uiScaleMode = platform::Canvas::ScaleMode::ScaleWithScreenSize;
  // On a 1080 x 1920 screen the two scales are 1 and about 0.82. Taking 0.82 fits all 2340 units
  // into the height, and the width then spans about 1316 units, more than the layout asks for.
  canvas.referenceResolution = kReference;
  // The smaller of the two scales: the whole layout shows on any screen.
  canvas.screenMatchMode = platform::Canvas::ScreenMatchMode::Expand;
  auto& rect = object.AddComponent<platform::RectTransform>();
  rect.anchorMin = {0, 0};
  rect.anchorMax = {1, 1};
  rect.sizeDelta = {0, 0};
  object.AddComponent<InterfaceLayer>();
  return object;
}

// A node without a RectTransform counts as unscaled, so its units are taken as pixels.
float Scale(const SceneObject& node) {
  const auto* rect = node.GetComponent<platform::RectTransform>();
  return rect ? rect->ScreenScale() : 1.0f;
}

// Rounds to the nearest pixel but never below 1, so that no sprite is asked for with an empty
// size: at scale 0.82, 44 units give 36 pixels and 0.3 units give 1.
int Pixels(const SceneObject& node, float units) {
  return std::max(1, static_cast<int>(std::lround(units * Scale(node))));
}

// The position goes in last because it is measured from the anchors to the pivot set just before.
SceneObject& Node(SceneObject& parent, const std::string& name, const Place& place) {
  SceneObject& object = SceneObject::Create(name, &parent.GetTransform());
  auto& rect = object.AddComponent<platform::RectTransform>();
  rect.anchorMin = place.anchorMin;
  rect.anchorMax = place.anchorMax;
  rect.pivot = place.pivot;
  rect.sizeDelta = place.size;
  rect.SetAnchoredPosition(place.position);
  return object;
}

// The node must have a RectTransform, as those made by Node and Canvas do; the result is
// dereferenced without a test.
platform::RectTransform& RectOf(SceneObject& node) { return *node.GetComponent<platform::RectTransform>(); }

platform::Image& Rect(SceneObject& parent, const std::string& name, const Place& place, Color color,
                      platform::Texture* sprite) {
  auto& image = Node(parent, name, place).AddComponent<platform::Image>();
  image.color = color;
  if (sprite) image.sprite = *sprite;
  return image;
}

// A stretched place gets a plain rectangle: no rounded sprite, no shadow, and `radius` has no
// effect. Otherwise the shadow is created before the face, so that it comes earlier among the
// parent's children and lies beneath it.
platform::Image& Panel(SceneObject& parent, const std::string& name, const Place& place, float radius, Color color,
                       bool shadow) {
  const float scale = Scale(parent);
  const int width = std::max(1, static_cast<int>(std::lround(place.size.x * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(place.size.y * scale)));
  // Between separate anchors `place.size` is only a difference from the parent's span (Fill(20)
  // has -40), so it can't tell how large a sprite to paint.
  const bool stretched = place.anchorMin.x != place.anchorMax.x || place.anchorMin.y != place.anchorMax.y;
  if (shadow && !stretched) {
    // A soft shadow a little below the panel, as if it floated over the page.
    const float blur = 22.0f;
    Place below = place;
    below.position.y -= 10.0f;
    // Room for the blur on both sides: a 400 x 200 panel gets a 444 x 244 shadow node.
    below.size += Vector2{2 * blur, 2 * blur};
    auto& shade = Rect(parent, name + "Shadow", below, palette::kShadow,
                       &sprites::Shadow(width, height, radius * scale, blur * scale));
    shade.raycastTarget = false;
  }
  platform::Texture* face = stretched ? nullptr : &sprites::Box(width, height, radius * scale);
  return Rect(parent, name, place, color, face);
}

// The width alone sets the painted resolution, so pass a square place to keep the icon's shape.
// Presses go through to whatever lies under it.
platform::Image& IconImage(SceneObject& parent, const std::string& name, const Place& place, Icon icon, Color color) {
  auto& image = Rect(parent, name, place, color, &sprites::IconSprite(icon, Pixels(parent, place.size.x)));
  image.raycastTarget = false;
  return image;
}

// Text takes no presses, so a label on a button doesn't block it. Wrapping starts switched off; a
// caller that needs several lines turns it on through the returned reference.
platform::Text& Label(SceneObject& parent, const std::string& name, const Place& place, const std::string& text,
                      float fontSize, Color color, Align align, bool bold) {
  auto& label = Node(parent, name, place).AddComponent<platform::Text>();
  label.text = text;
  label.fontSize = fontSize;
  label.color = color;
  label.raycastTarget = false;
  label.wrap = false;
  if (bold) label.font = kBoldFont;
  label.verticalAlignment = platform::Text::VerticalAlignment::Middle;
  label.horizontalAlignment = align == Align::Left    ? platform::Text::HorizontalAlignment::Left
                              : align == Align::Right ? platform::Text::HorizontalAlignment::Right
                                                      : platform::Text::HorizontalAlignment::Center;
  return label;
}

// The button component sits on the disc's object, whose image still takes presses. The height in
// `place` is ignored, so the face is always round.
platform::Button& RoundButton(SceneObject& parent, const std::string& name, const Place& place, Icon icon, Color fill,
                              Color iconColor, std::function<void()> onClick) {
  const float diameter = place.size.x;
  Place shadowPlace = place;
  shadowPlace.position.y -= 6;
  // 8 units more on each side, matching the blur of 8 units passed to the sprite.
  shadowPlace.size = {diameter + 16, diameter + 16};
  auto& shade = Rect(parent, name + "Shadow", shadowPlace, palette::kShadow,
                     &sprites::Shadow(Pixels(parent, diameter), Pixels(parent, diameter), Scale(parent) * diameter / 2,
                                      Scale(parent) * 8));
  shade.raycastTarget = false;
  Place face = place;
  face.size = {diameter, diameter};
  auto& disc = Rect(parent, name, face, fill, &sprites::Disc(Pixels(parent, diameter)));
  SceneObject& object = disc.GetSceneObject();
  // A square of 0.52 diameters has its corners about 0.37 diameters from the middle, well within
  // the disc's radius of 0.5.
  IconImage(object, "Icon", Place::At({0.5f, 0.5f}, {0, 0}, {diameter * 0.52f, diameter * 0.52f}), icon, iconColor);
  auto& button = object.AddComponent<platform::Button>();
  button.OnClick().AddListener(std::move(onClick));
  return button;
}

// Everything scales with the height, so `place` needs a real size and not a stretched one. A
// radius of half the height makes the ends half circles. `icon` is read only during the call.
platform::Button& PillButton(SceneObject& parent, const std::string& name, const Place& place, const std::string& text,
                             Color fill, Color textColor, std::function<void()> onClick, const Icon* icon) {
  auto& face = Panel(parent, name, place, place.size.y * 0.5f, fill);
  SceneObject& object = face.GetSceneObject();
  const float fontSize = place.size.y * 0.36f;
  if (icon) {
    // The icon and the label sit together in the middle.
    const float iconSize = place.size.y * 0.46f;
    const float gap = place.size.y * 0.16f;
    // Measured in the bold face because the label below is drawn bold; another font would put the
    // pair off centre.
    const float textWidth = platform::Text::Measure(text, fontSize, 0, 1, ui::kBoldFont).x;
    // At height 100 the icon is 46 wide and the gap 16. With text 138 wide the total is 200: the
    // icon's centre lies at -77 and the text's at 31, so the icon ends at -54 and the text starts
    // at -38.
    const float total = iconSize + gap + textWidth;
    IconImage(object, "Icon", Place::At({0.5f, 0.5f}, {-total * 0.5f + iconSize * 0.5f, 0}, {iconSize, iconSize}),
              *icon, textColor);
    Label(object, "Label", Place::At({0.5f, 0.5f}, {total * 0.5f - textWidth * 0.5f, 0}, {textWidth + 4, place.size.y}),
          text, fontSize, textColor, Align::Center, true);
  } else {
    Label(object, "Label", Place::Fill(), text, fontSize, textColor, Align::Center, true);
  }
  auto& button = object.AddComponent<platform::Button>();
  button.OnClick().AddListener(std::move(onClick));
  return button;
}

// Alphas are noted at the call and scaled from there, so a shadow of 0.35 is at 0.175 halfway and
// keeps its relation to the rest. Graphics added later are not faded. The alphas are not put back
// at the end, so a root that is to be shown again needs its colours set anew.
void FadeOut(SceneObject& root, float seconds) {
  std::vector<platform::Graphic*> graphics;
  root.GetComponentsInChildren(graphics);
  struct Faded {
    platform::Ref<platform::Graphic> graphic;
    float alpha;
  };
  std::vector<Faded> faded;
  for (platform::Graphic* graphic : graphics) faded.push_back({*graphic, graphic->color.a});
  platform::Ref<SceneObject> ref(root);
  platform::Tween::Value(1.0f, 0.0f, seconds, [faded](float v) {
    for (const Faded& f : faded) {
      // A graphic may be destroyed while the fade runs; its reference then tests false and it is
      // skipped.
      if (f.graphic) f.graphic->color.a = f.alpha * v;
    }
  })
      .SetLink(root)
      .OnComplete([ref] {
        if (ref) ref->SetActive(false);
      });
}

}  // namespace ui
}  // namespace app::screens
