/*
 * Drives a component's enable, disable, start and destroy hooks. Changes of the enabled flag go
 * through ComponentAccess::Refresh, which compares the wanted state with the stored one and sends
 * a hook only on a change. The world's hook passes are brought up to date before the enable or
 * disable hook runs.
 */
#include "engine/core/Access.h"
#include "engine/core/World.h"

namespace platform {

Component::~Component() = default;

Transform& Component::GetTransform() const { return _sceneObject->GetTransform(); }

void Component::SetEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  // Before it is attached, or once destroyed, only the flag changes and no hook is sent.
  if (_sceneObject && !IsDestroyed()) ComponentAccess::Refresh(*this);
}

const std::string& Component::Name() const { return _sceneObject ? _sceneObject->Name() : Object::Name(); }

void Component::SetName(std::string name) {
  if (_sceneObject) {
    _sceneObject->SetName(std::move(name));
  } else {
    Object::SetName(std::move(name));
  }
}

const std::string& Component::Tag() const { return _sceneObject->Tag(); }

void Component::StartRoutine(Routine routine) {
  // A routine started on a destroyed component or an inactive object is dropped without an error.
  if (IsDestroyed() || !_sceneObject->ActiveInHierarchy()) return;
  engine::RequireWorld().StartRoutine(*this, std::move(routine));
}

void Component::StopAllRoutines() {
  if (auto* world = engine::World::Current()) world->StopRoutines(*this);
}

const TypeInfo& Component::GetType() const { return StaticType(); }

void Component::OnObjectDestroyed() {
  // Out of the hook passes before any hook runs: a destroyed component is
  // never called again, and compaction relies on that.
  if (auto* world = engine::World::Current()) world->RefreshPasses(*this);
  if (_activeAndEnabled) {
    // Cleared before the hook, so a Refresh from inside it finds nothing left to disable.
    _activeAndEnabled = false;
    engine::World::Guard(*this, "disable", [&] { OnDisable(); });
  }
  engine::World::Guard(*this, "destroy", [&] { OnDestroy(); });
  StopAllRoutines();
}

void ComponentAccess::Refresh(Component& c) {
  const bool now = c._enabled && c._sceneObject->ActiveInHierarchy() && !c.IsDestroyed();
  if (now == c._activeAndEnabled) return;
  // Stored before the hook runs, so a hook that calls SetEnabled is compared with the new state.
  c._activeAndEnabled = now;
  if (auto* world = engine::World::Current()) world->RefreshPasses(c);
  if (now) {
    engine::World::Guard(c, "enable", [&] { c.OnEnable(); });
    // The enable hook may have disabled it again.
    if (c._activeAndEnabled && !c._started) {
      if (auto* world = engine::World::Current()) world->RequestStart(c);
    }
  } else {
    engine::World::Guard(c, "disable", [&] { c.OnDisable(); });
    // Disabling just the component leaves its routines running; they stop when its object is
    // inactive in the hierarchy.
    if (!c._sceneObject->ActiveInHierarchy()) c.StopAllRoutines();
  }
}

void ComponentAccess::Create(Component& c) {
  c._hooks = c.GetType().hooks;
  engine::World::Guard(c, "creation", [&] { c.OnCreate(); });
}

}  // namespace platform
