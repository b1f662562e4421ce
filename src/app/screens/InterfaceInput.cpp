/*
 * Decides for each new press whether it belongs to the interface or to the game, and blanks the
 * input state for the game while an interface touch lasts. Targets lists the graphics of the root
 * canvases that can be hit, and the topmost one under the point settles the owner. Fill keeps that
 * decision from the press until the release, so moving off the element does not hand the touch
 * over. It must see each frame in order, as it compares with the frame before.
 */
#include "app/screens/InterfaceInput.h"

#include <algorithm>

namespace app::screens {

using platform::Vector2;

DUOSCOPE_DEFINE_COMPONENT(InterfaceLayer)
void InterfaceLayer::Reflect(platform::TypeBuilder<InterfaceLayer>&) {}

namespace {

using Target = InterfaceInput::Targets::Target;

// The drawing walk's order: an object before its children, so each graphic
// met lies above those before it in the same canvas.
void Walk(const platform::SceneObject& object, bool interface, int32_t sortingOrder, int32_t& depth,
          std::vector<Target>& targets) {
  // An inactive object hides its whole subtree.
  if (object.IsDestroyed() || !object.ActiveInHierarchy()) return;
  std::vector<platform::Graphic*> graphics;
  object.GetComponents(graphics);
  for (platform::Graphic* graphic : graphics) {
    if (!graphic->IsActiveAndEnabled()) continue;
    // Counted before the raycast test, so depth follows the drawing order even across graphics
    // that take no presses.
    const int32_t at = depth++;
    if (!graphic->raycastTarget) continue;
    const platform::RectTransform* rect = object.GetComponent<platform::RectTransform>();
    if (!rect) continue;
    targets.push_back({rect->ScreenRect(), &object, interface, sortingOrder, at});
  }
  for (const auto& child : object.Children()) Walk(*child, interface, sortingOrder, depth, targets);
}

// The topmost target under `point`, or null.
const Target* TopAt(const std::vector<Target>& targets, Vector2 point) {
  const Target* top = nullptr;
  for (const Target& target : targets) {
    if (!target.rect.Contains(point)) continue;
    // The canvas order decides first: order 10 at depth 0 beats order 0 at depth 7. On a full tie
    // the earlier target stays.
    const bool above = !top || target.sortingOrder > top->sortingOrder ||
                       (target.sortingOrder == top->sortingOrder && target.depth > top->depth);
    if (above) top = &target;
  }
  return top;
}

bool TouchDown(const platform::InputState& state) { return state.pointerHeld || state.touchCount > 0; }

}  // namespace

InterfaceInput::Targets::Targets() {
  for (platform::Canvas* canvas : platform::Canvas::RootCanvases()) {
    const platform::SceneObject& root = canvas->GetSceneObject();
    int32_t depth = 0;
    // Canvases without the marker are listed too, so that a game element lying above the interface
    // keeps its press.
    Walk(root, root.GetComponent<InterfaceLayer>() != nullptr, canvas->sortingOrder, depth, _targets);
  }
}

bool InterfaceInput::Targets::Claims(Vector2 point) const {
  const Target* top = TopAt(_targets, point);
  return top && top->interface;
}

bool InterfaceInput::Claims(Vector2 point) { return Targets().Claims(point); }

platform::Button* InterfaceInput::ButtonAt(Vector2 point) {
  const Targets targets;
  const Target* top = TopAt(targets._targets, point);
  if (!top || !top->interface) return nullptr;
  // The graphic hit may be a label inside the button, so the search climbs. The first button met
  // decides: if it is disabled the answer is null, not a button further up.
  for (const platform::SceneObject* object = top->object; object; object = object->Parent()) {
    if (auto* button = object->GetComponent<platform::Button>()) {
      return button->IsActiveAndEnabled() && button->interactable ? button : nullptr;
    }
  }
  return nullptr;
}

void InterfaceInput::Fill(platform::InputState& state) {
  if (_source) _source->Fill(state);
  const Vector2 point = state.pointerPosition.ToVector2();
  // The second test catches a contact that shows up without the pointer's down flag.
  const bool began = state.pointerWentDown || (TouchDown(state) && !_wasDown);
  _wasDown = TouchDown(state);

  if (!_holding) {
    // One walk of the canvases answers both questions below; a frame with no
    // new press and no wheel asks neither, and most frames are such.
    const bool claimed = (began || state.wheelDelta != Vector2{}) && Claims(point);
    if (began && claimed) {
      _holding = true;
      // May be null, as on a card's backdrop; the touch is held back all the same.
      Press(ButtonAt(point));
    } else {
      // Over the interface the wheel zooms nothing behind it.
      if (claimed) state.wheelDelta = {};
      _gamePointer = state.pointerPosition;
      return;
    }
  }

  // Also runs in the frame of the press, so a tap that begins and ends within one frame still
  // clicks.
  const bool released = !TouchDown(state);
  if (released) {
    platform::Button* pressed = _pressed.Get();
    // ButtonAt is asked again, so a button that was covered or disabled while held does not click.
    const bool over = pressed && ButtonAt(point) == pressed;
    // Colour and references are put back before Click, whose handler may change the scene.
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
  // On the release frame as well, the game gets the last point it saw before this touch.
  state.pointerPosition = _gamePointer;
}

void InterfaceInput::Press(platform::Button* button) {
  _pressed = button;
  if (!button) return;
  // The button's face darkens while it is held.
  platform::Graphic* look = button->GetComponent<platform::Graphic>();
  if (!look) return;
  _pressedLook = *look;
  // Saved before darkening, for LetGo to restore; a second Press without LetGo would save the
  // darkened colour.
  _lookColor = look->color;
  look->color = {_lookColor.r * 0.82f, _lookColor.g * 0.82f, _lookColor.b * 0.82f, _lookColor.a};
}

void InterfaceInput::LetGo() {
  if (platform::Graphic* look = _pressedLook.Get()) look->color = _lookColor;
  _pressedLook = nullptr;
  _pressed = nullptr;
}

}  // namespace app::screens
