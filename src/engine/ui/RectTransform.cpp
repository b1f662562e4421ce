/*
 * Resolves anchored rectangles into the parent's space, canvas units and screen pixels.
 * RectInParent does the anchor arithmetic on the parent's Rect, which resolves its own parent
 * first, so a query walks up the hierarchy and keeps no cached result. CanvasRect then adds the
 * origins of the ancestors, and ScreenRect multiplies by the outermost canvas's scale.
 */
#include "platform/screen.h"
#include "platform/ui.h"

namespace platform {

DUOSCOPE_DEFINE_COMPONENT(RectTransform)
void RectTransform::Reflect(TypeBuilder<RectTransform>& type) {
  type.Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("sizeDelta", &RectTransform::sizeDelta)
      .Property("anchoredPosition", &RectTransform::AnchoredPosition, &RectTransform::SetAnchoredPosition,
                member::kSerialized);
}

namespace {

platform::Rect ScreenPixels() {
  return {0.0f, 0.0f, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

/// The screen in canvas units.
platform::Rect ScreenUnits(float scale) {
  // A screen 1920 pixels wide at scale 2 is 960 units wide.
  const platform::Rect pixels = ScreenPixels();
  return {0.0f, 0.0f, pixels.width / scale, pixels.height / scale};
}

}  // namespace

RectTransform* RectTransform::ParentRectTransform() const {
  const SceneObject* parent = GetSceneObject().Parent();
  return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

// A canvas under another rect does not cover the screen: it is laid out by its anchors like any
// other rect.
bool RectTransform::CoversScreen() const {
  const Canvas* canvas = GetComponent<Canvas>();
  return canvas && !ParentRectTransform();
}

float RectTransform::ScreenScale() const {
  // Every rect under a canvas shares its outermost canvas's scale.
  const Canvas* outermost = nullptr;
  // Later finds overwrite earlier ones, so the canvas nearest the root wins. Without a canvas, one
  // unit is one pixel.
  for (const SceneObject* at = &GetSceneObject(); at; at = at->Parent()) {
    if (const Canvas* canvas = at->GetComponent<Canvas>()) outermost = canvas;
  }
  return outermost ? outermost->ScreenScale() : 1.0f;
}

platform::Rect RectTransform::RectInParent(float scale) const {
  if (CoversScreen()) return ScreenUnits(scale);
  const RectTransform* parentRect = ParentRectTransform();
  const platform::Rect parent = parentRect ? parentRect->Rect() : ScreenUnits(scale);
  const Vector2 parentMin = parent.Position();
  const Vector2 parentSize = parent.Size();
  // With a parent from x -100 to 100, anchors 0 and 1, sizeDelta -20, pivot 0.5 and no offset, the
  // size is 180, the pivot point 0 and the left edge -90.
  const Vector2 lowAnchor = parentMin + Vector2::Scale(anchorMin, parentSize);
  const Vector2 highAnchor = parentMin + Vector2::Scale(anchorMax, parentSize);
  const Vector2 size = highAnchor - lowAnchor + sizeDelta;
  // The anchored position is measured from the point between the anchors that the pivot picks.
  const Vector2 pivotPoint = lowAnchor + Vector2::Scale(highAnchor - lowAnchor, pivot) + _anchoredPosition;
  const Vector2 min = pivotPoint - Vector2::Scale(pivot, size);
  return {min.x, min.y, size.x, size.y};
}

platform::Rect RectTransform::RectInParent() const { return RectInParent(ScreenScale()); }

platform::Rect RectTransform::Rect() const {
  const platform::Rect inParent = RectInParent();
  const Vector2 size = inParent.Size();
  // The pivot is the origin of this space: width 100 with pivot 0.5 runs from -50 to 50.
  const Vector2 min = -Vector2::Scale(pivot, size);
  return {min.x, min.y, size.x, size.y};
}

platform::Rect RectTransform::CanvasRect(float scale) const {
  const platform::Rect inParent = RectInParent(scale);
  const RectTransform* parent = ParentRectTransform();
  if (CoversScreen() || !parent) return inParent;
  // The parent's own space has its origin at the parent's pivot.
  const platform::Rect parentOwn = parent->Rect();
  const platform::Rect parentOnCanvas = parent->CanvasRect(scale);
  // A parent at 300 on the canvas whose own rect starts at -50 has its origin at 350, so a child
  // at -20 lands at 330.
  const Vector2 origin = parentOnCanvas.Position() - parentOwn.Position();
  return {inParent.x + origin.x, inParent.y + origin.y, inParent.width, inParent.height};
}

platform::Rect RectTransform::ScreenRect() const {
  if (CoversScreen()) return ScreenPixels();
  const float scale = ScreenScale();
  const platform::Rect units = CanvasRect(scale);
  return {units.x * scale, units.y * scale, units.width * scale, units.height * scale};
}

}  // namespace platform
