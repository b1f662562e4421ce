#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>

#include "app/screens/InterfaceInput.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/screen.h"

namespace app {

using platform::Vector3;

namespace {
constexpr float kFrame = 1.0f / 60.0f;
// Seconds: the controller waits 0.3 s for a second press before a tap counts.
constexpr float kStandby = 0.3f;
// Pixels kept clear of the screen's edges and of the split between the views.
constexpr float kMargin = 40.0f;

int FramesFor(float seconds) { return static_cast<int>(std::ceil(seconds / kFrame)); }
}  // namespace

void Autoplay::Wait(float seconds) {
  for (int i = 0; i < FramesFor(seconds); ++i) _queue.push_back({});
}

void Autoplay::Drag(Vector3 from, Vector3 by, int frames) {
  _queue.push_back({FrameInput::Kind::Press, from});
  for (int i = 1; i <= frames; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(frames);
    _queue.push_back({FrameInput::Kind::Move, from + by * t});
  }
  _queue.push_back({FrameInput::Kind::Release, from + by});
  Wait(0.5f);
}

void Autoplay::BeforeFrame() {
  if (_next >= _queue.size()) {
    _queue.clear();
    _next = 0;
    Plan();
  }
  if (_next >= _queue.size()) return;
  const FrameInput step = _queue[_next++];
  switch (step.kind) {
    case FrameInput::Kind::Wait: break;
    case FrameInput::Kind::Press: _input.Press(step.position); break;
    case FrameInput::Kind::Move: _input.MoveTo(step.position); break;
    case FrameInput::Kind::Release: _input.Release(); break;
  }
}

void Autoplay::TapButton(std::string_view name) {
  const std::optional<platform::Rect> rect = screens::Flow::ButtonRect(name);
  if (!rect) {
    Wait(0.1f);
    return;
  }
  const Vector3 centre{std::round(rect->x + rect->width * 0.5f), std::round(rect->y + rect->height * 0.5f), 0};
  _queue.push_back({FrameInput::Kind::Press, centre});
  _queue.push_back({FrameInput::Kind::Release, centre});
  Wait(0.4f);
}

void Autoplay::Plan() {
  if (_finished || _gaveUp) return;
  // From the title to the first level, through the buttons, as a player goes.
  if (screens::Flow* flow = _session.Screens(); flow && !_session.Handler()) {
    if (++_framesWithoutScene > FramesFor(5.0f)) _gaveUp = true;
    if (flow->Current() == screens::Screen::Title) TapButton("PlayButton");
    if (flow->Current() == screens::Screen::Levels) TapButton("Level1");
    if (_queue.empty()) Wait(0.1f);
    return;
  }
  const float w = static_cast<float>(platform::Screen::Width());
  const float h = static_cast<float>(platform::Screen::Height());
  Duoscope::DuoscopeSceneManager* manager = _session.Manager();
  Duoscope::DuoscopeUIHandler* handler = _session.Handler();
  if (!manager || !handler || !_session.Rig()) {
    // No play scene after a second: nothing to play.
    if (++_framesWithoutScene > FramesFor(1.0f)) _gaveUp = true;
    return;
  }
  if (!_started) {
    // Look around first: a small turn in each view.
    _started = true;
    Wait(0.3f);
    Drag({w * 0.4f, h * 0.72f, 0}, {w * 0.12f, h * 0.02f, 0}, 18);
    Drag({w * 0.6f, h * 0.25f, 0}, {-w * 0.1f, 0, 0}, 15);
    return;
  }
  if (_finishing) {
    _finished = _session.FinishRan();
    if (!_finished) _gaveUp = true;  // all found, yet the finish never came
    return;
  }
  if (_session.DifferencesLeft() == 0) {
    _finishing = true;
    Wait(kFinishWatch);
    return;
  }

  // The first difference still to find; a new one gets fresh attempts.
  Duoscope::DifferentPart* next = nullptr;
  for (const auto& part : manager->DifferentParts()) {
    if (part) {
      next = part.Get();
      break;
    }
  }
  if (!next) return;
  if (next != _current.Get()) {
    _current = *next;
    _attempts = 0;
  }
  if (++_attempts > kMaxAttempts) {
    _gaveUp = true;
    return;
  }

  std::optional<Vector3> point = TapPoint(_session, *next);
  if (!point && next->counterpart) point = TapPoint(_session, *next->counterpart);
  if (!point) {
    // Hidden from both views here: turn the views, alternately left and right.
    const float direction = (_turns++ % 2 == 0) ? 1.0f : -1.0f;
    Drag({w * 0.5f, h * 0.7f, 0}, {direction * w * 0.15f, 0, 0}, 15);
    return;
  }
  _queue.push_back({FrameInput::Kind::Press, *point});
  _queue.push_back({FrameInput::Kind::Press, *point});
  _queue.push_back({FrameInput::Kind::Release, *point});
  Wait(kStandby + 4 * kFrame);
  Wait(manager->selectionAnimationDuration + 0.25f);
}

std::optional<Vector3> Autoplay::TapPoint(Session& session, Duoscope::DifferentPart& part) {
  Duoscope::CameraHolder* rig = session.Rig();
  Duoscope::DuoscopeUIHandler* handler = session.Handler();
  platform::SceneObject& object = part.GetSceneObject();
  const int32_t layer = object.Layer();
  platform::Camera* camera = nullptr;
  for (platform::Camera* candidate : {rig->Camera1().Get(), rig->Camera2().Get()}) {
    if (candidate && candidate->GetSceneObject().Layer() == layer) camera = candidate;
  }
  auto* filter = object.GetComponent<platform::MeshFilter>();
  platform::Mesh* mesh = filter ? filter->SharedMesh() : nullptr;
  if (!camera || !mesh || !object.ActiveInHierarchy()) return std::nullopt;

  // The controller's split: the upper view from half the height, in whole pixels.
  const int half = platform::Screen::Height() / 2;
  const bool upper = camera == rig->Camera1().Get();
  const float w = static_cast<float>(platform::Screen::Width());
  const float h = static_cast<float>(platform::Screen::Height());
  const float low = upper ? static_cast<float>(half) + kMargin : kMargin;
  const float high = upper ? h - kMargin : static_cast<float>(half) - kMargin;

  // Points spread over the part's surface, seen through its view.
  const platform::Transform& transform = object.GetTransform();
  const auto& vertices = mesh->Vertices();
  const auto& triangles = mesh->Triangles();
  static constexpr float kWeights[4][3] = {{1 / 3.f, 1 / 3.f, 1 / 3.f}, {0.6f, 0.2f, 0.2f}, {0.2f, 0.6f, 0.2f}, {0.2f, 0.2f, 0.6f}};
  const size_t stride = std::max<size_t>(1, triangles.size() / 3 / 512) * 3;
  std::vector<Vector3> hits;
  // The interface stands still while the points are tried: walked once.
  const screens::InterfaceInput::Targets interface;
  for (size_t t = 0; t + 2 < triangles.size(); t += stride) {
    const auto index = [&](size_t k) { return static_cast<size_t>(triangles[t + k]); };
    if (index(0) >= vertices.size() || index(1) >= vertices.size() || index(2) >= vertices.size()) continue;
    for (const auto& weight : kWeights) {
      const Vector3 local = vertices[index(0)] * weight[0] + vertices[index(1)] * weight[1] + vertices[index(2)] * weight[2];
      const Vector3 screen = camera->WorldToScreenPoint(transform.TransformPoint(local));
      if (screen.z <= camera->NearClipPlane()) continue;
      const Vector3 pixel{std::round(screen.x), std::round(screen.y), 0};
      if (pixel.x < kMargin || pixel.x > w - kMargin || pixel.y < low || pixel.y > high) continue;
      // The controller's own ray: its camera, mask and reach.
      platform::RaycastHit hit;
      if (!platform::Physics::Raycast(camera->ScreenPointToRay(pixel), hit, 1.5f * handler->maxDistanceToTarget,
                                      camera->CullingMask())) {
        continue;
      }
      if (hit.GetTransform() != &transform) continue;
      // A press on the HUD's buttons would never reach the puzzle.
      if (!interface.Claims(pixel.ToVector2())) hits.push_back(pixel);
    }
  }
  if (hits.empty()) return std::nullopt;
  // The hit nearest the middle of them all: away from the part's edges.
  Vector3 middle;
  for (const Vector3& p : hits) middle += p;
  middle = middle * (1.0f / static_cast<float>(hits.size()));
  Vector3 best = hits.front();
  for (const Vector3& p : hits) {
    if ((p - middle).SqrMagnitude() < (best - middle).SqrMagnitude()) best = p;
  }
  return best;
}

}  // namespace app
