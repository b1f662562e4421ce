#include "platform/ui.h"

namespace platform {

DUOSCOPE_DEFINE_COMPONENT(Button)
void Button::Reflect(TypeBuilder<Button>& type) { type.Field("interactable", &Button::interactable); }

void ButtonClickedEvent::Invoke() {
  // A copy, so a listener may add or remove listeners while the event runs.
  const std::vector<std::function<void()>> listeners = _listeners;
  for (const auto& listener : listeners) {
    if (listener) listener();
  }
}

void Button::Click() {
  if (IsDestroyed() || !IsActiveAndEnabled() || !interactable) return;
  _onClick.Invoke();
}

}  // namespace platform
