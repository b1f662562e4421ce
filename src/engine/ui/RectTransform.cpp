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

platform::Rect ScreenBounds() {
  return {0.0f, 0.0f, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

/// The space a rect transform is laid out in: its parent's own rectangle, and
/// where that space's origin lies on the screen.
struct ParentFrame {
  platform::Rect rect;
  Vector2 originOnScreen;
};

ParentFrame FrameOf(const RectTransform* parent) {
  if (!parent) return {ScreenBounds(), Vector2::Zero()};
  const platform::Rect own = parent->Rect();
  const platform::Rect onScreen = parent->ScreenRect();
  return {own, onScreen.Position() - own.Position()};
}

}  // namespace

RectTransform* RectTransform::ParentRectTransform() const {
  const SceneObject* parent = GetSceneObject().Parent();
  return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

bool RectTransform::CoversScreen() const {
  const Canvas* canvas = GetComponent<Canvas>();
  return canvas && !ParentRectTransform();
}

platform::Rect RectTransform::RectInParent() const {
  if (CoversScreen()) return ScreenBounds();
  const platform::Rect parent = FrameOf(ParentRectTransform()).rect;
  const Vector2 parentMin = parent.Position();
  const Vector2 parentSize = parent.Size();
  const Vector2 lowAnchor = parentMin + Vector2::Scale(anchorMin, parentSize);
  const Vector2 highAnchor = parentMin + Vector2::Scale(anchorMax, parentSize);
  const Vector2 size = highAnchor - lowAnchor + sizeDelta;
  // The anchored position is measured from the point between the anchors that the pivot picks.
  const Vector2 pivotPoint = lowAnchor + Vector2::Scale(highAnchor - lowAnchor, pivot) + _anchoredPosition;
  const Vector2 min = pivotPoint - Vector2::Scale(pivot, size);
  return {min.x, min.y, size.x, size.y};
}

platform::Rect RectTransform::Rect() const {
  const platform::Rect inParent = RectInParent();
  const Vector2 size = inParent.Size();
  const Vector2 min = -Vector2::Scale(pivot, size);
  return {min.x, min.y, size.x, size.y};
}

platform::Rect RectTransform::ScreenRect() const {
  if (CoversScreen()) return ScreenBounds();
  const platform::Rect inParent = RectInParent();
  const Vector2 origin = FrameOf(ParentRectTransform()).originOnScreen;
  return {inParent.x + origin.x, inParent.y + origin.y, inParent.width, inParent.height};
}

}  // namespace platform
