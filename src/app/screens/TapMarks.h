#pragma once
// Marks over the views: a cross where a tap found nothing, for about half a
// second, and the shape marker of a find (a dashed ring and a tick) for the
// length of its selection. Each fades and is gone.

#include <optional>

#include "camera/CameraHolder.h"
#include "platform/scene.h"

namespace app::screens {

struct TapMarks {
  static constexpr float kMissSeconds = 0.55f;
  static constexpr float kFindSeconds = 3.0f;

  /// A miss's mark at a screen point, on `layer` (a node over the views).
  static void Miss(platform::SceneObject& layer, platform::Vector2 screenPoint);
  /// A find's shape round a screen point, sized to a part `radiusPixels` across half.
  static void Find(platform::SceneObject& layer, platform::Vector2 screenPoint, float radiusPixels);
  /// The point of the other view that shows what a tap at `tap` (begun at
  /// `start`) shows in its own: the point `hit` seen by the other camera, or
  /// without a hit the same place in the other view. None when it lies outside that view.
  static std::optional<platform::Vector2> OtherViewPoint(Duoscope::CameraHolder& rig, platform::Vector3 tap,
                                                         platform::Vector3 start, const platform::Vector3* hit);
};

}  // namespace app::screens
