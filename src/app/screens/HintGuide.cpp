/*
 * Points at one part through one camera for a limited time, with either a ring or an arrow. Show
 * sets the target and restarts the clock, OnFrame ends the hint or places it anew, and Place
 * projects the part's bounds to choose between the two images. Projection yields screen pixels,
 * while positions and sizes on the canvas are in canvas units, so values are divided by the canvas
 * scale on the way.
 */
#include "app/screens/HintGuide.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/screens/PlayWatcher.h"
#include "app/screens/Sprites.h"
#include "app/screens/Ui.h"
#include "platform/time.h"

namespace app::screens {

using platform::Vector2;
using platform::Vector3;

DUOSCOPE_DEFINE_COMPONENT(HintGuide)
void HintGuide::Reflect(platform::TypeBuilder<HintGuide>& type) {
  type.Field("ring", &HintGuide::ring).Field("arrow", &HintGuide::arrow);
}

namespace {
// Canvas units: the ring's least radius and its room round the part, and how far in from the view's edge the arrow sits.
constexpr float kMinRadius = 90.0f;
constexpr float kRoom = 36.0f;
constexpr float kEdgeInset = 90.0f;
constexpr float kArrowSize = 120.0f;
}  // namespace

void HintGuide::Show(Duoscope::DifferentPart& part, platform::Camera& camera) {
  _part = part;
  _camera = camera;
  _elapsed = 0;
  // Placed at once, so the hint does not wait for the next OnFrame.
  Place();
}

void HintGuide::Hide() {
  // A null part is what stops OnFrame and makes Showing false.
  _part = nullptr;
  _camera = nullptr;
  if (ring) ring->GetSceneObject().SetActive(false);
  if (arrow) arrow->GetSceneObject().SetActive(false);
}

bool HintGuide::RingShown() const { return ring && ring->GetSceneObject().ActiveSelf(); }

void HintGuide::OnFrame() {
  if (!_part) return;
  _elapsed += platform::Time::FrameDuration();
  // The hint also ends early when its camera is gone or switched off.
  if (_elapsed >= kSeconds || !_camera || !_camera->Enabled() || PlayWatcher::IsSelected(*_part)) {
    Hide();
    return;
  }
  Place();
}

void HintGuide::Place() {
  Duoscope::DifferentPart* part = _part.Get();
  platform::Camera* camera = _camera.Get();
  const auto* renderer = part ? part->GetComponent<platform::Renderer>() : nullptr;
  if (!camera || !renderer || !ring || !arrow) return;
  const float scale = ui::Scale(ring->GetSceneObject());

  // The part's box on the screen, from the corners in front of the camera.
  const platform::Bounds bounds = renderer->Bounds();
  // Starts inside out, so the first corner accepted sets both limits.
  Vector2 low{1e9f, 1e9f};
  Vector2 high{-1e9f, -1e9f};
  int inFront = 0;
  // The three low bits of i choose the signs: i = 5 gives +x, -y, +z.
  for (int i = 0; i < 8; ++i) {
    const Vector3 corner = bounds.center + Vector3::Scale(bounds.extents, {i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f,
                                                                             i & 4 ? 1.f : -1.f});
    const Vector3 screen = camera->WorldToScreenPoint(corner);
    // A point at or behind the near plane has no usable screen position and would spoil the box.
    if (screen.z <= camera->NearClipPlane()) continue;
    ++inFront;
    low = Vector2::Min(low, screen.ToVector2());
    high = Vector2::Max(high, screen.ToVector2());
  }
  const Vector3 centreScreen = camera->WorldToScreenPoint(bounds.center);
  const platform::Rect view = camera->PixelRect();
  const Vector2 centre = (low + high) * 0.5f;
  // All eight corners must count, but only the box's centre has to lie in the view, so a part cut
  // by the edge still gets the ring.
  const bool inView = inFront == 8 && view.Contains(centre);

  // Swings between 0.92 and 1.08, 1.6 times a second.
  const float pulse = 1.0f + 0.08f * std::sin(_elapsed * 2.0f * std::numbers::pi_v<float> * 1.6f);
  if (inView) {
    // At scale 2 a box of 300 by 200 pixels gives 150 / 2 + 36 = 111; one of 80 by 80 gives 56 and
    // is raised to 90.
    const float radius = std::max(std::max(high.x - low.x, high.y - low.y) * 0.5f / scale + kRoom, kMinRadius);
    auto& rect = *ring->GetComponent<platform::RectTransform>();
    rect.SetAnchoredPosition(centre * (1.0f / scale));
    rect.sizeDelta = Vector2{2 * radius, 2 * radius} * pulse;
    ring->color.a = 0.85f + 0.15f * std::sin(_elapsed * 2.0f * std::numbers::pi_v<float> * 1.6f);
    ring->GetSceneObject().SetActive(true);
    arrow->GetSceneObject().SetActive(false);
    return;
  }
  // Off the view: from its middle toward the part (a part behind the camera lies the other way).
  const Vector2 middle{view.x + view.width * 0.5f, view.y + view.height * 0.5f};
  Vector2 toward = centreScreen.ToVector2() - middle;
  if (centreScreen.z <= 0) toward = -toward;
  // With the part exactly at the middle there is no direction, so the arrow points up.
  if (toward.SqrMagnitude() < 1e-6f) toward = {0, 1};
  const float inset = kEdgeInset * scale;
  const float halfW = std::max(view.width * 0.5f - inset, 1.0f);
  const float halfH = std::max(view.height * 0.5f - inset, 1.0f);
  // Stretches or shortens the direction until it meets the nearer edge of the inset view. With an
  // 800 by 600 view at scale 1 the halves are 310 and 210; toward (620, 210) gives min(0.5, 1) =
  // 0.5, so the arrow sits at (310, 105) from the middle.
  const float reach = std::min(halfW / std::max(std::abs(toward.x), 1e-6f), halfH / std::max(std::abs(toward.y), 1e-6f));
  const Vector2 at = middle + toward * reach;
  const float degrees = std::atan2(toward.y, toward.x) * 180.0f / std::numbers::pi_v<float>;
  arrow->sprite = sprites::Arrow(ui::Pixels(arrow->GetSceneObject(), kArrowSize), degrees);
  auto& rect = *arrow->GetComponent<platform::RectTransform>();
  // The pulse term comes back to the bare sine, so the arrow slides up to 8 canvas units either
  // way along its direction.
  rect.SetAnchoredPosition(at * (1.0f / scale) + toward.Normalized() * (8.0f * (pulse - 1.0f) / 0.08f));
  arrow->GetSceneObject().SetActive(true);
  ring->GetSceneObject().SetActive(false);
}

}  // namespace app::screens
