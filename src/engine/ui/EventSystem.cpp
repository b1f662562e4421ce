/*
 * Turns pointer presses and releases into button clicks. OnFrame asks ButtonUnderPointer on both
 * edges, which raycasts the root canvases, takes the topmost graphic and climbs to the nearest
 * button. The pressed button is held in _pressed between the two, and a click needs both to find
 * the same one. Enabled systems sit in a list kept by the current engine context.
 */
#include <algorithm>

#include "engine/core/Context.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace platform {

DUOSCOPE_DEFINE_COMPONENT(EventSystem)
void EventSystem::Reflect(TypeBuilder<EventSystem>& type) {
  type.Property("pixelDragThreshold", &EventSystem::PixelDragThreshold, &EventSystem::SetPixelDragThreshold,
                member::kSerialized);
}

PointerEventData::PointerEventData(EventSystem* system) : eventSystem(system) {}

namespace {

// Enabled event systems, oldest first; the last one is current.
struct EnabledEventSystems {
  std::vector<Ref<EventSystem>> systems;
};

std::vector<Ref<EventSystem>>& EnabledSystems() {
  return engine::Context::Current().State<EnabledEventSystems>().systems;
}

struct Walk {
  Vector2 point;
  int32_t sortingOrder = 0;
  int32_t depth = 0;
  std::vector<RaycastResult>* results = nullptr;
};

// Pre-order: an object is drawn before its children, so each graphic met gets
// the next depth whether or not it is hit.
void Collect(const SceneObject& object, Walk& walk) {
  // An inactive object ends the walk for its whole subtree, so nothing below it takes a depth or a
  // hit.
  if (object.IsDestroyed() || !object.ActiveInHierarchy()) return;
  std::vector<Graphic*> graphics;
  object.GetComponents(graphics);
  for (Graphic* graphic : graphics) {
    if (!graphic->IsActiveAndEnabled()) continue;
    const int32_t depth = walk.depth++;
    // A graphic that is not a target lets the pointer through to whatever lies beneath it.
    if (!graphic->raycastTarget) continue;
    const RectTransform* rect = object.GetComponent<RectTransform>();
    if (!rect || !rect->ScreenRect().Contains(walk.point)) continue;
    RaycastResult hit;
    hit.sceneObject = const_cast<SceneObject&>(object);
    hit.graphic = *graphic;
    hit.depth = depth;
    hit.sortingOrder = walk.sortingOrder;
    hit.screenPosition = walk.point;
    walk.results->push_back(hit);
  }
  for (const auto& child : object.Children()) Collect(*child, walk);
}

}  // namespace

EventSystem* EventSystem::Current() {
  auto& systems = EnabledSystems();
  // Entries whose system is gone are dropped first, so the last entry left is a live one.
  std::erase_if(systems, [](const Ref<EventSystem>& ref) { return !ref; });
  return systems.empty() ? nullptr : systems.back().Get();
}

void EventSystem::OnEnable() {
  // Removing its own entry before appending keeps the list free of duplicates and makes the system
  // enabled last the current one.
  std::erase_if(EnabledSystems(), [&](const Ref<EventSystem>& ref) { return !ref || ref.Get() == this; });
  EnabledSystems().emplace_back(*this);
}

void EventSystem::OnDisable() {
  std::erase_if(EnabledSystems(), [&](const Ref<EventSystem>& ref) { return !ref || ref.Get() == this; });
  // A press made before disabling must not become a click after enabling again.
  _pressed = nullptr;
}

void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) const {
  results.clear();
  for (Canvas* canvas : Canvas::RootCanvases()) {
    // Depth restarts at 0 for each root canvas, so it ranks graphics only within one canvas.
    Walk walk{data.position, canvas->sortingOrder, 0, &results};
    Collect(canvas->GetSceneObject(), walk);
  }
  // Front to back: order 5 at depth 0 comes before order 1 at depth 9. Full ties between canvases
  // keep the order in which RootCanvases listed them.
  std::stable_sort(results.begin(), results.end(), [](const RaycastResult& a, const RaycastResult& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    return a.depth > b.depth;
  });
}

Button* EventSystem::ButtonUnderPointer() {
  PointerEventData data(this);
  data.position = Input::PointerPosition().ToVector2();
  RaycastAll(data, _hits);
  if (_hits.empty()) return nullptr;
  // The topmost element takes the pointer; its button may sit on an ancestor.
  for (SceneObject* object = _hits.front().sceneObject.Get(); object; object = object->Parent()) {
    if (Button* button = object->GetComponent<Button>()) return button;
  }
  return nullptr;
}

void EventSystem::OnFrame() {
  // The press is handled before the release, so a tap that starts and ends within one frame still
  // clicks.
  if (Input::PointerWentDown()) _pressed = ButtonUnderPointer();
  if (Input::PointerWentUp()) {
    Button* pressed = _pressed.Get();
    // Cleared before Click runs any listener, so one press gives at most one click.
    _pressed = nullptr;
    // The null test matters: a press and a release that both miss would otherwise compare equal.
    if (pressed && ButtonUnderPointer() == pressed) pressed->Click();
  }
}

}  // namespace platform
