/*
 * Runs the play screen's interface from the first frame of a level to its result card. Build finds
 * the level's controller and scene manager, and Setup creates the widgets and the helpers that
 * report taps. Bus events and watcher callbacks then change the counters, while OnFrame advances
 * the clock, the hint cooldown and the wait before the result. The finished flag is the main
 * switch: once it is set, the time, mistakes and hints stand still and the buttons do nothing.
 * Scene objects are held through references that are tested before use, as they may be gone by
 * then.
 */
#include "app/screens/PlayHud.h"

#include <algorithm>
#include <cmath>

#include "app/screens/Flow.h"
#include "app/screens/HintGuide.h"
#include "app/screens/PauseMenu.h"
#include "app/screens/PlayWatcher.h"
#include "app/screens/ResultCard.h"
#include "app/screens/Stars.h"
#include "app/screens/TapMarks.h"
#include "app/screens/Ui.h"
#include "app/screens/ViewReset.h"
#include "engine/core/World.h"
#include "messaging/EventManager.h"
#include "platform/input.h"
#include "platform/layers.h"
#include "platform/screen.h"
#include "platform/time.h"
#include "puzzle/Consts.h"

namespace app::screens {

using Duoscope::Consts;
using Duoscope::DifferentPart;
using Duoscope::EventManager;
using Duoscope::MakeListener;
using platform::Color;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;

DUOSCOPE_DEFINE_COMPONENT(PlayHud)
void PlayHud::Reflect(platform::TypeBuilder<PlayHud>&) {}

namespace {

// Canvas units.
constexpr float kButton = 104.0f;
constexpr float kEdge = 44.0f;

// Returns the first live component whose type is T or derives from T, or null when there is no
// current world or no match. A destroyed match ends only the walk up its own type chain, and the
// search goes on with the next component.
template <class T>
T* FindInScene() {
  engine::World* world = engine::World::Current();
  if (!world) return nullptr;
  // By the reflected type chain: a scene of many components is scanned
  // faster so than by dynamic_cast, with the same finds.
  const platform::TypeInfo* wanted = &T::StaticType();
  for (platform::Component* component : world->AllComponents()) {
    for (const platform::TypeInfo* type = &component->GetType(); type; type = type->base) {
      if (type != wanted) continue;
      if (auto* typed = static_cast<T*>(component); !typed->IsDestroyed()) return typed;
      break;
    }
  }
  return nullptr;
}

}  // namespace

// The fields are filled before Setup runs, because Setup dereferences the canvas and decides by
// the controller whether to add the tap helpers. A level without a controller or manager still
// gets a HUD.
PlayHud& PlayHud::Build(Flow& flow, int buildIndex) {
  SceneObject& canvas = ui::Canvas("PlayInterface", 10);
  auto& hud = canvas.AddComponent<PlayHud>();
  hud._flow = &flow;
  hud._level = buildIndex;
  hud._canvas = canvas;
  hud._controller = FindInScene<Duoscope::DuoscopeUIHandler>();
  hud._manager = FindInScene<Duoscope::DuoscopeSceneManager>();
  hud.Setup();
  return hud;
}

// Siblings created later are drawn over earlier ones, so the order of the calls here is the
// stacking order. Moving a block changes what covers what.
void PlayHud::Setup() {
  SceneObject& canvas = *_canvas;
  const Color white = palette::kPaper;

  // The hint's ring and arrow lie under everything else of the HUD.
  auto& ring = ui::Rect(canvas, "HintRing", Place::At({0, 0}, {0, 0}, {200, 200}), platform::Color::White(),
                        &sprites::HintRing(256));
  ring.raycastTarget = false;
  ring.GetSceneObject().SetActive(false);
  auto& arrow = ui::Rect(canvas, "HintArrow", Place::At({0, 0}, {0, 0}, {120, 120}), palette::kGold);
  arrow.raycastTarget = false;
  arrow.GetSceneObject().SetActive(false);
  auto& hint = canvas.AddComponent<HintGuide>();
  hint.ring = ring;
  hint.arrow = arrow;
  _hint = hint;
  // Marks lie over the views and under the buttons and cards.
  _marks = ui::Node(canvas, "Marks", Place::Fill());

  // The separator bar's group: the counter in the middle, reset and hint at its ends.
  SceneObject& bar = ui::Node(canvas, "Bar", {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, kButton}});
  _bar = bar;
  auto& pill = ui::Panel(bar, "Counter", Place::At({0.5f, 0.5f}, {0, 0}, {272, 88}), 44, palette::kBar);
  pill.raycastTarget = false;
  ui::IconImage(pill.GetSceneObject(), "Tick", Place::At({0, 0.5f}, {58, 0}, {44, 44}), Icon::Check, palette::kTeal);
  _counter = ui::Label(pill.GetSceneObject(), "Count", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {26, 0}, {-60, 0}}, "0 / 0", 42,
                       white, Align::Center, true);
  // Callbacks capture this reference, not the bare pointer, so one that fires after the HUD is
  // destroyed finds it null and does nothing.
  platform::Ref<PlayHud> self(*this);
  // The offset is 44 + 104 / 2 = 96 units from the bar's end, which leaves a 44 unit margin beside
  // the button. The hint button mirrors it with -96.
  _resetButton = ui::RoundButton(bar, "ResetViewButton", Place::At({0, 0.5f}, {kEdge + kButton / 2, 0}, {kButton, kButton}),
                                 Icon::Recenter, white, palette::kInk, [self] {
                                   if (self) self->ResetView();
                                 });
  _hintButton = ui::RoundButton(bar, "HintButton", Place::At({1, 0.5f}, {-kEdge - kButton / 2, 0}, {kButton, kButton}),
                                Icon::Hint, palette::kGold, palette::kInk, [self] {
                                  if (self) self->ShowHint();
                                });

  // The top edge: pause at the left, the clock in the middle.
  _pauseButton = ui::RoundButton(canvas, "PauseButton",
                                 Place::At({0, 1}, {kEdge + kButton / 2, -kEdge - kButton / 2}, {kButton, kButton}),
                                 Icon::Pause, white, palette::kInk, [self] {
                                   if (self) self->Pause();
                                 });
  auto& clockPill = ui::Panel(canvas, "Clock", Place::At({0.5f, 1}, {0, -kEdge - 36}, {170, 72}), 36,
                              Color{0.10f, 0.11f, 0.16f, 0.55f}, false);
  clockPill.raycastTarget = false;
  _clockPill = clockPill.GetSceneObject();
  _clock = ui::Label(clockPill.GetSceneObject(), "Time", Place::Fill(), "0:00", 36, white, Align::Center, true);

  // Helpers beside the controller: the taps it sees, and the way back to the first view.
  if (Duoscope::DuoscopeUIHandler* controller = _controller.Get()) {
    // Without a controller neither helper exists: no misses or selections are reported, and
    // ResetView has nothing to glide.
    auto& watcher = canvas.AddComponent<PlayWatcher>();
    watcher.controller = *controller;
    watcher.onMiss = [self](Vector3 tap, Vector3 start) {
      if (self) self->OnMiss(tap, start);
    };
    watcher.onSelected = [self](DifferentPart& part) {
      if (self) self->OnPartSelected(part);
    };
    watcher.onDoubleTapOnNothing = [self] {
      if (self) self->ResetView();
    };
    _watcher = watcher;
    auto& reset = canvas.AddComponent<ViewReset>();
    reset.controller = *controller;
    _viewReset = reset;
  }
  UpdateCounter();
}

// >>bus

void PlayHud::OnEnable() {
  EventManager& bus = *EventManager::Instance();
  bus.StartListening<platform::Object>(Consts::Event_OnDifferentPartSelected, MakeListener(this, &PlayHud::OnPartResolved));
  bus.StartListening(Consts::Event_OnAllDifferentPartFound, MakeListener(this, &PlayHud::OnAllFound));
}

// Each registration in OnEnable has its removal here, with the same event, payload type and
// method. A listener added there needs its line here too.
void PlayHud::OnDisable() {
  if (EventManager* bus = EventManager::Instance()) {
    bus->StopListening<platform::Object>(Consts::Event_OnDifferentPartSelected,
                                         MakeListener(this, &PlayHud::OnPartResolved));
    bus->StopListening(Consts::Event_OnAllDifferentPartFound, MakeListener(this, &PlayHud::OnAllFound));
  }
}

// Counts a difference once, however many events name it or its counterpart. Say the list holds A
// but not its counterpart B: an event for B fails the first pass, matches A in the second and
// raises the count to 1, and a later event for A finds the entry resolved and leaves it at 1.
// Payloads that are not parts, and events before the list is copied, are ignored.
void PlayHud::OnPartResolved(platform::Ref<platform::Object> payload) {
  auto* part = dynamic_cast<DifferentPart*>(payload.Get());
  if (!part || !_counted) return;
  // As the scene manager counts: the part's own entry, else its counterpart's.
  for (int pass = 0; pass < 2; ++pass) {
    const DifferentPart* wanted = pass == 0 ? part : part->counterpart.Get();
    for (size_t i = 0; i < _differences.size(); ++i) {
      if (wanted && _differences[i].Get() == wanted) {
        if (!_resolved[i]) ++_found;
        _resolved[i] = true;
        UpdateCounter();
        return;
      }
    }
  }
}

// Setting the flag first makes a repeated event harmless, so the finish is recorded once. It also
// stops the clock, since OnFrame then takes its finished branch.
void PlayHud::OnAllFound() {
  if (_finished) return;
  _finished = true;
  _sinceFinish = 0;
  if (_hint) _hint->Hide();
  if (_viewReset) _viewReset->Stop();
  SetButtonsShown(false);
  _flow->PlaySound(Sound::Finish);
  // Kept now: a player who leaves during the finish has still finished.
  _flow->RecordFinish(_level, _seconds, StarsFor(_mistakes, _hints));
  // The counter says "all found" a moment, then goes with the separator.
  if (_bar) ui::FadeOut(*_bar, 1.4f);
}

// >>each frame

void PlayHud::OnFrame() {
  // The list is copied on the first frame that has a manager, and only once. Until then the
  // counter reads "0 / 0".
  if (!_counted && _manager) {
    // Every before-first-frame hook has run: the scene manager has its list.
    _counted = true;
    for (const auto& part : _manager->DifferentParts()) {
      _differences.push_back(part);
      _resolved.push_back(false);
    }
    _total = static_cast<int>(_differences.size());
    UpdateCounter();
  }
  const float dt = platform::Time::FrameDuration();
  const bool escape = platform::Input::GetKey(platform::KeyCode::Escape);
  // Only the frame in which the key goes down counts as a press. Without this, holding Escape
  // would pause and resume on alternate frames.
  const bool escapePressed = escape && !_escapeHeld;
  _escapeHeld = escape;

  // One branch runs per frame, so the press that pauses cannot also resume in the same frame. The
  // finish comes first, whatever screen is current, so the result is not held up by an open pause
  // menu.
  if (_finished) {
    _sinceFinish += dt;
    if (!_resultShown && _sinceFinish >= kResultDelay) ShowResult();
  } else if (_flow->Current() == Screen::Play) {
    _seconds += dt;
    if (escapePressed) Pause();
  } else if (_flow->Current() == Screen::Paused && escapePressed) {
    Resume();
  }
  if (_clock) _clock->text = ClockText(_seconds);

  // The hint button rests while a hint shows and for a while after.
  if (_hint && _hint->Showing()) {
    // Refilled on each frame the hint is visible, so the five seconds start to run when it
    // disappears, not when it was asked for.
    _hintCooldown = kHintCooldown;
  } else {
    _hintCooldown = std::max(0.0f, _hintCooldown - dt);
  }
  if (platform::Button* button = _hintButton.Get()) {
    const bool ready = _hintCooldown <= 0 && !_finished;
    button->interactable = ready;
    if (auto* face = button->GetComponent<platform::Image>()) face->color.a = ready ? 1.0f : 0.45f;
  }
  FollowSeparator();
}

void PlayHud::FollowSeparator() {
  // The bar group keeps to the level's separator, so it slides away with it at the finish.
  Duoscope::DuoscopeUIHandler* controller = _controller.Get();
  platform::RectTransform* separator = controller ? controller->separator.Get() : nullptr;
  if (!separator || !_bar) return;
  // Turns the separator's centre from screen pixels into an offset from the canvas middle, where
  // the bar is anchored. On a screen 2400 pixels high with a scale of 2, a separator at y 1390 and
  // 20 high has its centre at 1400, so the bar sits (1400 - 1200) / 2 = 100 units above the
  // middle.
  const platform::Rect line = separator->ScreenRect();
  const float scale = ui::Scale(*_bar);
  const float middle = static_cast<float>(platform::Screen::Height()) * 0.5f;
  ui::RectOf(*_bar).SetAnchoredPosition({0, (line.y + line.height * 0.5f - middle) / scale});
}

void PlayHud::UpdateCounter() {
  if (_counter) _counter->text = std::to_string(_found) + " / " + std::to_string(_total);
}

void PlayHud::SetButtonsShown(bool shown) {
  // The buttons have different parents, the bar for hint and reset and the canvas for pause, so
  // the shadow is looked up among each button's own siblings. "HintButton" is matched with
  // "HintButtonShadow"; renaming either one leaves the shadow behind.
  for (platform::Button* button : {_hintButton.Get(), _resetButton.Get(), _pauseButton.Get()}) {
    if (!button) continue;
    button->GetSceneObject().SetActive(shown);
    // The shadow is the button's sibling, named after it.
    platform::Transform* parent = button->GetTransform().Parent();
    for (int i = 0; parent && i < parent->ChildCount(); ++i) {
      SceneObject& sibling = parent->GetChild(i).GetSceneObject();
      if (sibling.Name() == button->Name() + "Shadow") sibling.SetActive(shown);
    }
  }
  if (_clockPill) _clockPill->SetActive(shown);
}

// >>buttons

void PlayHud::Pause() {
  // The panel test keeps a second menu from being stacked on an open one.
  if (_finished || _flow->Current() != Screen::Play || _pausePanel) return;
  _flow->SetScreen(Screen::Paused);
  platform::Ref<PlayHud> self(*this);
  _pausePanel = PauseMenu::Build(*_flow, *_canvas, _level, [self] {
    if (self) self->Resume();
  });
}

void PlayHud::Resume() {
  if (_flow->Current() != Screen::Paused) return;
  // The reference is cleared at once because Pause refuses to open while it is set, so reopening
  // does not depend on when the destruction takes effect.
  if (SceneObject* panel = _pausePanel.Get()) platform::Destroy(panel);
  _pausePanel = nullptr;
  _flow->SetScreen(Screen::Play);
}

void PlayHud::ShowHint() {
  if (_finished || _hintCooldown > 0 || !_hint || _hint->Showing() || !_manager) return;
  Duoscope::CameraHolder* rig = _controller ? _controller->cameraHolder.Get() : nullptr;
  if (!rig) return;
  const int32_t cam1 = platform::Layers::NameToLayer(Consts::Layer_CAM1);
  const int32_t cam2 = platform::Layers::NameToLayer(Consts::Layer_CAM2);
  // The first difference not found nor being found, in the view that shows it
  // (the upper one for a pair).
  for (const auto& entry : _manager->DifferentParts()) {
    DifferentPart* part = entry.Get();
    if (!part || PlayWatcher::IsSelected(*part)) continue;
    DifferentPart* other = part->counterpart.Get();
    if (other && PlayWatcher::IsSelected(*other)) continue;
    // For a part on the second layer whose counterpart is on the first, the counterpart is shown
    // through the first camera. An object on neither layer has no camera, and the search moves to
    // the next entry.
    DifferentPart* shown = part;
    if (part->GetSceneObject().Layer() != cam1 && other && other->GetSceneObject().Layer() == cam1) shown = other;
    const int32_t layer = shown->GetSceneObject().Layer();
    platform::Camera* camera = layer == cam1 ? rig->Camera1().Get() : layer == cam2 ? rig->Camera2().Get() : nullptr;
    if (!camera) continue;
    _hint->Show(*shown, *camera);
    // Counted only when a hint really appears, as hints go into the star rating.
    ++_hints;
    _flow->PlaySound(Sound::Hint);
    return;
  }
}

void PlayHud::ResetView() {
  // Serves both the button and the watcher's double tap, so the screen is checked here for the two
  // of them.
  if (_finished || _flow->Current() != Screen::Play) return;
  if (_viewReset) _viewReset->Glide();
}

// >>marks

void PlayHud::OnMiss(Vector3 tap, Vector3 start) {
  if (_finished) return;
  // The mistake counts before the rig is looked up, so it stands even when no second mark can be
  // placed.
  ++_mistakes;
  _flow->PlaySound(Sound::Miss);
  TapMarks::Miss(*_marks, tap.ToVector2());
  Duoscope::CameraHolder* rig = _controller ? _controller->cameraHolder.Get() : nullptr;
  if (!rig) return;
  Vector3 hitPoint;
  // A rig was found, so the controller exists and can be dereferenced. If the ray hits nothing, a
  // null point is passed on, and the second mark is drawn only when a position comes back.
  const bool hit = PlayWatcher::TapHit(*_controller, tap, start, &hitPoint);
  if (const auto other = TapMarks::OtherViewPoint(*rig, tap, start, hit ? &hitPoint : nullptr)) {
    TapMarks::Miss(*_marks, *other);
  }
}

void PlayHud::OnPartSelected(DifferentPart& part) {
  // The sound comes before the setting is read, so it plays with the shape marker switched off
  // too.
  _flow->PlaySound(Sound::Find);
  // The find marker's shape, for players who cannot tell the rainbow from the part.
  if (!_flow->GetProgress().settings.shapeMarker) return;
  Duoscope::CameraHolder* rig = _controller ? _controller->cameraHolder.Get() : nullptr;
  auto* renderer = part.GetComponent<platform::Renderer>();
  if (!rig || !renderer) return;
  const platform::Bounds bounds = renderer->Bounds();
  for (platform::Camera* camera : {rig->Camera1().Get(), rig->Camera2().Get()}) {
    if (!camera) continue;
    const Vector3 centre = camera->WorldToScreenPoint(bounds.center);
    // The marker's size comes from projecting a second point, moved to the camera's right by the
    // length of the box's half-diagonal. Extents of (3, 4, 0) give 5 world units; if the two
    // points land at x 500 and 540, the size passed is 40 pixels.
    const Vector3 edge = camera->WorldToScreenPoint(bounds.center + camera->Right() * bounds.extents.Magnitude());
    // A centre at or before the near plane, or outside this camera's part of the screen, gets no
    // mark, as it would land in the wrong view.
    if (centre.z <= camera->NearClipPlane() || !camera->PixelRect().Contains(centre.ToVector2())) continue;
    TapMarks::Find(*_marks, centre.ToVector2(), std::abs(edge.x - centre.x));
  }
}

// >>result

void PlayHud::ShowResult() {
  // The finish may arrive while the pause menu is open, so the menu is removed before the card is
  // shown.
  _resultShown = true;
  if (SceneObject* panel = _pausePanel.Get()) platform::Destroy(panel);
  _pausePanel = nullptr;
  _flow->SetScreen(Screen::Result);
  // These counters have not changed since the finish, so the card shows the same time and stars
  // that were recorded.
  ResultCard::Show(*_flow, *_canvas, {_level, _seconds, _mistakes, _hints, StarsFor(_mistakes, _hints)});
}

}  // namespace app::screens
