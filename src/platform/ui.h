#pragma once
// The on-screen interface: canvases, rectangle transforms, images, text,
// buttons and the event system that finds the elements under a screen point.
//
// Layout: a RectTransform sits on a scene object beside its Transform and
// places the object's rectangle inside its parent's rectangle (the parent
// scene object's RectTransform, or the whole screen when there is none). A
// canvas covers the screen. Rotation and scale of interface objects are not
// applied. Screen rectangles are pixels from the bottom-left corner, y up.
//
// Units: positions and sizes under a canvas are canvas units, which are
// ScreenScale() pixels each. A canvas keeps one pixel to a unit unless it is
// set to scale with the screen from a reference resolution, so one layout
// keeps its proportions on every screen.
//
// Draw order: under a canvas, an object is drawn before its children and
// siblings in child order, so later elements lie on top. Canvases with a
// higher sortingOrder lie above the others.
//
// Threading: main thread only, like everything in platform/.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/enum.h"
#include "platform/math.h"
#include "platform/reflection.h"
#include "platform/scene.h"

namespace platform {

class Texture;

/// The root of an interface layer, drawn over the cameras' views.
class Canvas final : public Component {
  DUOSCOPE_COMPONENT(Canvas, Component)
 public:
  enum class RenderMode : int32_t { ScreenSpaceOverlay = 0 };
  DUOSCOPE_ENUM_NAMES(RenderMode, ScreenSpaceOverlay)

  /// How canvas units become screen pixels.
  enum class ScaleMode : int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
  DUOSCOPE_ENUM_NAMES(ScaleMode, ConstantPixelSize, ScaleWithScreenSize)
  /// How the width and height scales of a screen against the reference combine.
  enum class ScreenMatchMode : int32_t { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
  DUOSCOPE_ENUM_NAMES(ScreenMatchMode, MatchWidthOrHeight, Expand, Shrink)

  /// How the canvas is drawn: over the whole screen, after the cameras.
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  /// Canvases with a higher order are drawn (and hit) above the others.
  int32_t sortingOrder = 0;
  /// ConstantPixelSize: scaleFactor pixels to a unit on any screen (one, by
  /// default). ScaleWithScreenSize: the reference resolution scaled to the screen.
  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  /// Pixels per unit under ConstantPixelSize.
  float scaleFactor = 1.0f;
  /// Under ScaleWithScreenSize: the screen, in units, that the layout is made for.
  Vector2 referenceResolution{1080.0f, 2340.0f};
  /// Under ScaleWithScreenSize: which of the screen's two scales the canvas takes.
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  /// Under MatchWidthOrHeight: 0 takes the width's scale, 1 the height's,
  /// values between a geometric blend of the two.
  float matchWidthOrHeight = 0.0f;

  /// Screen pixels per canvas unit now. A canvas inside another takes the
  /// outermost one's. Settings that give no positive finite scale give 1.
  float ScreenScale() const;
  /// The scale at which `reference` meets `screen`: MatchWidthOrHeight blends
  /// the width's and the height's scales by `match` (clamped to 0..1) in log
  /// space; Expand takes the smaller, so the whole reference area shows;
  /// Shrink takes the larger, so the reference area fills the screen. 1 when
  /// a size is not positive.
  static float ScaleFor(Vector2 screen, Vector2 reference, ScreenMatchMode mode, float match = 0.0f);

  /// The live, active and enabled canvases without a canvas above them, in creation order.
  static std::vector<Canvas*> RootCanvases();
  /// The same into `roots` (cleared first), which keeps its storage from frame to frame.
  static void RootCanvases(std::vector<Canvas*>& roots);

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  /// This canvas's own scale, whether or not another canvas lies above it.
  float OwnScale() const;
};

/// The rectangle of an interface object within its parent's rectangle.
class RectTransform final : public Component {
  DUOSCOPE_COMPONENT(RectTransform, Component)
 public:
  /// The anchor corners, as fractions of the parent's rectangle.
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  /// The point the rectangle is placed by, as fractions of its own size.
  Vector2 pivot{0.5f, 0.5f};
  /// The size beyond the distance between the anchors.
  Vector2 sizeDelta{100.0f, 100.0f};

  /// The pivot's offset from the anchor reference point, in canvas units.
  Vector2 AnchoredPosition() const { return _anchoredPosition; }
  void SetAnchoredPosition(Vector2 position) { _anchoredPosition = position; }

  /// The rect transform of the parent scene object, or null.
  RectTransform* ParentRectTransform() const;
  /// The rectangle in its own space, whose origin is the pivot, in canvas units.
  platform::Rect Rect() const;
  /// The rectangle in the parent's space, in canvas units (the parent rect's
  /// own space, or the screen's from its bottom-left corner without a parent rect).
  platform::Rect RectInParent() const;
  /// The rectangle on the screen, in pixels.
  platform::Rect ScreenRect() const;
  /// Screen pixels per unit here: the outermost canvas's ScreenScale() on this
  /// object or above it, 1 outside any canvas.
  float ScreenScale() const;

 private:
  /// The canvas on this object, when it sizes this rect to the screen.
  bool CoversScreen() const;
  /// The rectangle in canvas units from the screen's bottom-left corner.
  platform::Rect CanvasRect(float scale) const;
  platform::Rect RectInParent(float scale) const;
  Vector2 _anchoredPosition;
};

/// An interface element that draws and can be hit by the pointer.
class Graphic : public Component {
  DUOSCOPE_COMPONENT(Graphic, Component)
 public:
  /// The tint of the element.
  Color color = Color::White();
  /// Whether the pointer ray cast reports this element.
  bool raycastTarget = true;

 protected:
  Graphic() = default;
};

/// A coloured rectangle, optionally textured.
class Image final : public Graphic {
  DUOSCOPE_COMPONENT(Image, Graphic)
 public:
  Image() = default;
  /// The texture drawn in the rectangle, tinted by color; none draws the colour alone.
  Ref<Texture> sprite;
};

/// A string drawn in its rectangle, in one font, size and colour (Graphic::color).
///
/// The string is UTF-8; a byte that does not start a valid sequence draws as
/// U+FFFD, and a character the font lacks as the font's missing-glyph box.
/// Lines break at "\n" (or "\r\n") and, with wrap on, at the spaces before a
/// word that would pass the rectangle's right edge; a word wider than the
/// whole rectangle breaks between characters. Spaces where a line wraps are
/// dropped. Lines that do not fit the height still draw, past the rectangle.
/// Pairs of characters are kerned as the font says.
///
/// Glyphs are rasterised at the size they are drawn at, fontSize times the
/// canvas's ScreenScale() rounded to whole pixels, and lines start on whole
/// pixels, so text is as sharp on a small screen as on a large one. Measuring
/// runs on the CPU and needs no graphics device.
class Text final : public Graphic {
  DUOSCOPE_COMPONENT(Text, Graphic)
 public:
  enum class HorizontalAlignment : int32_t { Left = 0, Center = 1, Right = 2 };
  DUOSCOPE_ENUM_NAMES(HorizontalAlignment, Left, Center, Right)
  enum class VerticalAlignment : int32_t { Top = 0, Middle = 1, Bottom = 2 };
  DUOSCOPE_ENUM_NAMES(VerticalAlignment, Top, Middle, Bottom)

  /// The font that content/fonts always holds.
  static constexpr std::string_view kDefaultFont = "DejaVuSans.ttf";

  Text() = default;
  /// The string drawn, UTF-8.
  std::string text;
  /// A font file's name in content/fonts (a name only: no folders). A font
  /// that cannot be read draws nothing and measures as empty; the log says
  /// so once per name.
  std::string font{kDefaultFont};
  /// The em size in canvas units.
  float fontSize = 40.0f;
  /// Where each line sits across the rectangle.
  HorizontalAlignment horizontalAlignment = HorizontalAlignment::Left;
  /// Where the block of lines sits up and down the rectangle.
  VerticalAlignment verticalAlignment = VerticalAlignment::Top;
  /// Whether lines also break at spaces to stay within the rectangle's width.
  bool wrap = true;

  /// The size the text takes in canvas units at the canvas's scale now: the
  /// widest line's advance, and the lines' height from the first line's
  /// ascent to the last one's descent. Zero for an empty string.
  Vector2 PreferredSize() const;
  /// The size `text` takes when set at `fontSize` in `font`, in the units of
  /// `fontSize`, drawn at `scale` pixels per unit; lines also break at spaces
  /// to stay within `maxWidth` when it is positive. Glyphs fit whole pixels,
  /// so sizes are not quite proportional to the scale.
  static Vector2 Measure(std::string_view text, float fontSize, float maxWidth = 0.0f, float scale = 1.0f,
                         std::string_view font = kDefaultFont);
};

/// The click event of a button: listeners run in the order added.
class ButtonClickedEvent {
 public:
  /// Adds a listener after the others.
  void AddListener(std::function<void()> listener) { _listeners.push_back(std::move(listener)); }
  void RemoveAllListeners() { _listeners.clear(); }
  /// The number of listeners added.
  int ListenerCount() const { return static_cast<int>(_listeners.size()); }
  /// Calls every listener; listeners added meanwhile wait for the next call.
  void Invoke();

 private:
  std::vector<std::function<void()>> _listeners;
};

/// A clickable element. The pointer reaches it through a graphic on its object
/// (or on a child), as the ray cast reports graphics.
class Button final : public Component {
  DUOSCOPE_COMPONENT(Button, Component)
 public:
  Button() = default;
  /// Whether clicks reach the listeners.
  bool interactable = true;

  /// The event that a click invokes.
  ButtonClickedEvent& OnClick() { return _onClick; }
  /// Invokes the click event when the button is active, enabled and interactable.
  void Click();

 private:
  ButtonClickedEvent _onClick;
};

class EventSystem;

/// The record of a pointer for the interface: where it is on the screen.
struct PointerEventData {
  explicit PointerEventData(EventSystem* system = nullptr);
  /// The event system the record was made for (absent if none was current).
  Ref<EventSystem> eventSystem;
  /// Screen position in pixels.
  Vector2 position;
  /// Where the primary button last went down.
  Vector2 pressPosition;
  /// Movement since the previous frame.
  Vector2 delta;
};

/// One interface element under a screen point.
struct RaycastResult {
  /// The element's scene object (its tag is the element's tag).
  Ref<SceneObject> sceneObject;
  /// The graphic that was hit.
  Ref<Graphic> graphic;
  /// Draw position within its canvas: higher lies on top.
  int32_t depth = 0;
  /// The sorting order of the element's canvas.
  int32_t sortingOrder = 0;
  /// The screen point that was cast.
  Vector2 screenPosition;
};

/// Routes the pointer to the interface: ray casts and button clicks.
class EventSystem final : public Component {
  DUOSCOPE_COMPONENT(EventSystem, Component)
 public:
  EventSystem() = default;

  /// The event system enabled last that is still enabled, or null.
  static EventSystem* Current();

  /// Pixels the pointer must move before a press counts as a drag.
  int32_t PixelDragThreshold() const { return _pixelDragThreshold; }
  void SetPixelDragThreshold(int32_t pixels) { _pixelDragThreshold = pixels; }

  /// Replaces `results` with the raycast-target graphics under
  /// `data.position` on active canvases, topmost first.
  void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  /// A press and release of the primary pointer over the same button clicks it.
  void OnFrame() override;

 private:
  Button* ButtonUnderPointer();
  int32_t _pixelDragThreshold = 10;
  Ref<Button> _pressed;
  std::vector<RaycastResult> _hits;
};

}  // namespace platform
