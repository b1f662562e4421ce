/*
 * Shows short-lived marks where a tap landed and works out the matching point in the other
 * camera's view. Miss and Find choose a sprite and a size; Fading places the image, fades it out
 * and destroys it.
 */
#include "app/screens/TapMarks.h"

#include <algorithm>

#include "app/screens/Ui.h"
#include "platform/screen.h"
#include "platform/tween.h"

namespace app::screens {

using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;

namespace {

// Canvas units: a miss's mark, and the least and largest find marker.
constexpr float kMissSize = 120.0f;
constexpr float kFindMin = 140.0f;
constexpr float kFindMax = 420.0f;

void Fading(SceneObject& layer, const char* name, Vector2 screenPoint, float size, platform::Texture2D& sprite,
            float seconds) {
  const float scale = ui::Scale(layer);
  // Screen pixels become canvas units: at a scale of 2, pixel 600 lies at 300.
  auto& mark = ui::Rect(layer, name, Place::At({0, 0}, screenPoint * (1.0f / scale), {size, size}),
                        platform::Color::White(), &sprite);
  mark.raycastTarget = false;
  platform::Ref<platform::Image> ref(mark);
  // The callbacks hold a ref and test it, as the mark may be destroyed along with its layer before
  // the fade ends.
  platform::Tween::Value(1.0f, 0.0f, seconds, [ref](float alpha) {
    if (ref) ref->color.a = alpha;
  })
      .SetEase(platform::Ease::InCubic)
      .SetLink(mark)
      .OnComplete([ref] {
        if (ref) platform::Destroy(&ref->GetSceneObject());
      });
}

}  // namespace

void TapMarks::Miss(SceneObject& layer, Vector2 screenPoint) {
  Fading(layer, "MissMark", screenPoint, kMissSize, sprites::MissMark(ui::Pixels(layer, kMissSize)), kMissSeconds);
}

void TapMarks::Find(SceneObject& layer, Vector2 screenPoint, float radiusPixels) {
  // A radius of 100 pixels at scale 2 gives 50 * 2.6 = 130, which is raised to the minimum of 140.
  const float size = std::clamp(radiusPixels / ui::Scale(layer) * 2.6f, kFindMin, kFindMax);
  // One fixed sprite size, so finds of different radii share a cached texture.
  Fading(layer, "FindMark", screenPoint, size, sprites::FindMark(256), kFindSeconds);
}

std::optional<Vector2> TapMarks::OtherViewPoint(Duoscope::CameraHolder& rig, Vector3 tap, Vector3 start,
                                                const Vector3* hit) {
  // The controller's split: the upper view from half the height, in whole pixels.
  const bool upper = start.y >= static_cast<float>(platform::Screen::Height() / 2);
  platform::Camera* own = (upper ? rig.Camera1() : rig.Camera2()).Get();
  platform::Camera* other = (upper ? rig.Camera2() : rig.Camera1()).Get();
  if (!own || !other || !other->Enabled()) return std::nullopt;
  // A known hit is projected as a world point; without one, the tap's relative place in its own
  // view is carried over to the other.
  const Vector3 screen = hit ? other->WorldToScreenPoint(*hit) : other->ViewportToScreenPoint(own->ScreenToViewportPoint(tap));
  // A point behind the camera can still project onto the screen, so depth is checked first.
  if (hit && screen.z <= other->NearClipPlane()) return std::nullopt;
  if (!other->PixelRect().Contains(screen.ToVector2())) return std::nullopt;
  return screen.ToVector2();
}

}  // namespace app::screens
