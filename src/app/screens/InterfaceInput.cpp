#include "app/screens/InterfaceInput.h"

#include <algorithm>

namespace app::screens {

using platform::Vector2;

DUOSCOPE_DEFINE_COMPONENT(InterfaceLayer)
void InterfaceLayer::Reflect(platform::TypeBuilder<InterfaceLayer>&) {}

namespace {

struct Hit {
  const platform::SceneObject* object = nullptr;
  bool interface = false;
  int32_t sortingOrder = 0;
  int32_t depth = -1;
};

// The drawing walk's order: an object before its children, so each graphic
// met lies above those before it in the same canvas.
void Walk(const platform::SceneObject& object, Vector2 point, bool interface, int32_t sortingOrder, int32_t& depth,
          Hit& top) {
  if (object.IsDestroyed() || !object.ActiveInHierarchy()) return;
  std::vector<platform::Graphic*> graphics;
  object.GetComponents(graphics);
  for (platform::Graphic* graphic : graphics) {
    if (!graphic->IsActiveAndEnabled()) continue;
    const int32_t at = depth++;
    if (!graphic->raycastTarget) continue;
    const platform::RectTransform* rect = object.GetComponent<platform::RectTransform>();
    if (!rect || !rect->ScreenRect().Contains(point)) continue;
    const bool above = !top.object || sortingOrder > top.sortingOrder ||
                       (sortingOrder == top.sortingOrder && at > top.depth);
    if (above) top = {&object, interface, sortingOrder, at};
  }
  for (const auto& child : object.Children()) Walk(*child, point, interface, sortingOrder, depth, top);
}

// The topmost element under `point` on any canvas, and whether an interface layer holds it.
Hit TopAt(Vector2 point) {
  Hit top;
  for (platform::Canvas* canvas : platform::Canvas::RootCanvases()) {
    const platform::SceneObject& root = canvas->GetSceneObject();
    int32_t depth = 0;
    Walk(root, point, root.GetComponent<InterfaceLayer>() != nullptr, canvas->sortingOrder, depth, top);
  }
  return top;
}

bool TouchDown(const platform::InputState& state) { return state.pointerHeld || state.touchCount > 0; }

}  // namespace

bool InterfaceInput::Claims(Vector2 point) {
  const Hit top = TopAt(point);
  return top.object && top.interface;
}

platform::Button* InterfaceInput::ButtonAt(Vector2 point) {
  const Hit top = TopAt(point);
  if (!top.object || !top.interface) return nullptr;
  for (const platform::SceneObject* object = top.object; object; object = object->Parent()) {
    if (auto* button = object->GetComponent<platform::Button>()) {
      return button->IsActiveAndEnabled() && button->interactable ? button : nullptr;
    }
  }
  return nullptr;
}

void InterfaceInput::Fill(platform::InputState& state) {
  if (_source) _source->Fill(state);
  const Vector2 point = state.pointerPosition.ToVector2();
  const bool began = state.pointerWentDown || (TouchDown(state) && !_wasDown);
  _wasDown = TouchDown(state);

  if (!_holding && began && Claims(point)) {
    _holding = true;
    Press(ButtonAt(point));
  }
  if (!_holding) {
    // Over the interface the wheel zooms nothing behind it.
    if (Claims(point)) state.wheelDelta = {};
    _gamePointer = state.pointerPosition;
    return;
  }

  const bool released = !TouchDown(state);
  if (released) {
    platform::Button* pressed = _pressed.Get();
    const bool over = pressed && ButtonAt(point) == pressed;
    LetGo();
    _holding = false;
    if (over) pressed->Click();
  }
  // The game sees nothing of this touch.
  state.touchCount = 0;
  state.touches = {};
  state.pointerWentDown = false;
  state.pointerHeld = false;
  state.pointerWentUp = false;
  state.wheelDelta = {};
  state.pointerPosition = _gamePointer;
}

void InterfaceInput::Press(platform::Button* button) {
  _pressed = button;
  if (!button) return;
  // The button's face darkens while it is held.
  platform::Graphic* look = button->GetComponent<platform::Graphic>();
  if (!look) return;
  _pressedLook = *look;
  _lookColor = look->color;
  look->color = {_lookColor.r * 0.82f, _lookColor.g * 0.82f, _lookColor.b * 0.82f, _lookColor.a};
}

void InterfaceInput::LetGo() {
  if (platform::Graphic* look = _pressedLook.Get()) look->color = _lookColor;
  _pressedLook = nullptr;
  _pressed = nullptr;
}

}  // namespace app::screens
