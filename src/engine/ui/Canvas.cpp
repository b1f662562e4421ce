/*
 * Turns the screen size and a canvas's settings into one UI scale, and lists the canvases to be
 * drawn on their own. OwnScale takes either the fixed factor or the result of ScaleFor, while
 * ScreenScale asks the outermost canvas, so nested canvases share one scale. Canvases join a
 * registry in OnCreate and leave it in OnDestroy, and RootCanvases filters that registry on each
 * call.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/render/Drawables.h"
#include "platform/screen.h"
#include "platform/ui.h"

namespace platform {

DUOSCOPE_DEFINE_COMPONENT(Canvas)
void Canvas::Reflect(TypeBuilder<Canvas>& type) {
  type.Field("renderMode", &Canvas::renderMode)
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Field("uiScaleMode", &Canvas::uiScaleMode)
      .Field("scaleFactor", &Canvas::scaleFactor)
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("screenMatchMode", &Canvas::screenMatchMode)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

namespace {

bool Positive(float value) { return value > 0.0f && std::isfinite(value); }

}  // namespace

// For a 1920x1080 screen and a 960x1080 reference the ratios are 2 and 1: Expand gives 1, Shrink
// gives 2, and a match of 0.5 gives 2^0.5, about 1.41.
float Canvas::ScaleFor(Vector2 screen, Vector2 reference, ScreenMatchMode mode, float match) {
  // Both the divisions and the logarithms below need positive, finite sizes.
  if (!Positive(screen.x) || !Positive(screen.y) || !Positive(reference.x) || !Positive(reference.y)) return 1.0f;
  const float byWidth = screen.x / reference.x;
  const float byHeight = screen.y / reference.y;
  switch (mode) {
    case ScreenMatchMode::Expand:
      return std::min(byWidth, byHeight);
    case ScreenMatchMode::Shrink:
      return std::max(byWidth, byHeight);
    case ScreenMatchMode::MatchWidthOrHeight:
      break;
  }
  // In log space a screen twice as wide and half as high, matched halfway, keeps scale 1.
  const float t = std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : 0.0f;
  return std::exp2(std::lerp(std::log2(byWidth), std::log2(byHeight), t));
}

float Canvas::OwnScale() const {
  float scale = scaleFactor;
  if (uiScaleMode == ScaleMode::ScaleWithScreenSize) {
    const Vector2 screen{static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
    scale = ScaleFor(screen, referenceResolution, screenMatchMode, matchWidthOrHeight);
  }
  // A zero, negative, infinite or NaN factor falls back to 1, so callers can divide by the result.
  return Positive(scale) ? scale : 1.0f;
}

float Canvas::ScreenScale() const {
  const Canvas* outermost = this;
  // The walk goes on past the first canvas it meets, so the last one found is the outermost.
  for (const SceneObject* above = GetSceneObject().Parent(); above; above = above->Parent()) {
    if (const Canvas* canvas = above->GetComponent<Canvas>()) outermost = canvas;
  }
  return outermost->OwnScale();
}

void Canvas::OnCreate() { engine::Canvases().Add(*this); }

void Canvas::OnDestroy() { engine::Canvases().Remove(*this); }

std::vector<Canvas*> Canvas::RootCanvases() {
  std::vector<Canvas*> roots;
  RootCanvases(roots);
  return roots;
}

void Canvas::RootCanvases(std::vector<Canvas*>& roots) {
  roots.clear();
  // The list is cleared before this test, so without a world the caller gets an empty list and no
  // stale pointers.
  if (!engine::World::Current()) return;
  engine::Canvases().ForEach([&](Canvas& canvas) {
    if (!canvas.IsActiveAndEnabled()) return;
    // A canvas inside another is drawn as part of it.
    bool nested = false;
    for (SceneObject* above = canvas.GetSceneObject().Parent(); above && !nested; above = above->Parent()) {
      nested = above->GetComponent<Canvas>() != nullptr;
    }
    if (!nested) roots.push_back(&canvas);
  });
}

}  // namespace platform
