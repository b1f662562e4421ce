/*
 * Turns pointer input into press, drag and release hooks on scene objects. A press picks the
 * object under the pointer by a ray from the main camera and remembers it; later drags and the
 * release go to that object, wherever the pointer has moved since.
 */
#include "engine/render/PointerEvents.h"

#include "engine/core/Access.h"
#include "engine/core/World.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace engine {

using platform::ComponentAccess;

void PointerEvents::Run() {
  const platform::InputState& input = platform::Input::State();
  if (input.pointerWentDown) {
    // A release this snapshot never showed still ends the earlier press.
    if (platform::SceneObject* earlier = _pressed.Get()) Send(*earlier, platform::hooks::kPointerRelease);
    _pressed = ObjectUnderPointer();
    if (platform::SceneObject* pressed = _pressed.Get()) {
      Send(*pressed, platform::hooks::kPointerPress);
      // Pressed and let go within one snapshot: both hooks are sent now. The handle is read again
      // because a press hook may have destroyed the object.
      if (!input.pointerHeld) {
        if (platform::SceneObject* still = _pressed.Get()) Send(*still, platform::hooks::kPointerRelease);
        _pressed = {};
      }
    }
    return;
  }
  platform::SceneObject* pressed = _pressed.Get();
  // Either nothing was hit or the object is gone; a pointer still held then sends nothing until
  // the next press.
  if (!pressed) {
    _pressed = {};
    return;
  }
  if (input.pointerHeld) {
    Send(*pressed, platform::hooks::kPointerDrag);
  } else {
    // The local pointer still names the object, so the handle can be dropped before the hooks run.
    _pressed = {};
    Send(*pressed, platform::hooks::kPointerRelease);
  }
}

platform::SceneObject* PointerEvents::ObjectUnderPointer() {
  const platform::Camera* camera = platform::Camera::Main();
  if (!camera) return nullptr;
  const platform::Ray ray = camera->ScreenPointToRay(platform::Input::PointerPosition());
  platform::RaycastHit hit;
  // Only objects with a collider can be hit, and a miss leaves no object to drag.
  if (!platform::Physics::Raycast(ray, hit, camera->FarClipPlane())) return nullptr;
  return &hit.collider->GetSceneObject();
}

void PointerEvents::Send(platform::SceneObject& object, platform::HookMask hook) {
  // Collected first: a hook may add or destroy components on the object.
  _recipients.clear();
  for (const auto& component : object.Components()) {
    if (!component->IsDestroyed() && (ComponentAccess::Hooks(*component) & hook)) {
      _recipients.push_back(component.get());
    }
  }
  // State is checked again at each turn, since an earlier recipient's hook may have destroyed or
  // disabled a later one.
  for (platform::Component* component : _recipients) {
    // Freed only at the end of the frame, so the pointer is still good here.
    if (component->IsDestroyed() || !component->IsActiveAndEnabled()) continue;
    switch (hook) {
      case platform::hooks::kPointerPress:
        World::Guard(*component, "pointer press", [&] { ComponentAccess::PointerPress(*component); });
        break;
      case platform::hooks::kPointerDrag:
        World::Guard(*component, "pointer drag", [&] { ComponentAccess::PointerDrag(*component); });
        break;
      default:
        World::Guard(*component, "pointer release", [&] { ComponentAccess::PointerRelease(*component); });
        break;
    }
  }
}

}  // namespace engine
