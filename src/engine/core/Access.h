#pragma once
// The engine's way into the private state of components and scene objects.

#include <memory>

#include "platform/engine.h"

namespace platform {

struct ComponentAccess {
  static void Attach(Component& c, SceneObject& owner) { c._sceneObject = &owner; }
  static HookMask Hooks(const Component& c) { return c._hooks; }
  static void SetHooks(Component& c, HookMask hooks) { c._hooks = hooks; }
  static bool Started(const Component& c) { return c._started; }
  static void SetStarted(Component& c) { c._started = true; }
  static bool PendingStart(const Component& c) { return c._pendingStart; }
  static void SetPendingStart(Component& c, bool pending) { c._pendingStart = pending; }
  static constexpr uint32_t kNoPassSlot = Component::kNoPassSlot;
  /// The index of the component's entry in the world's hook pass `pass`.
  static uint32_t& PassSlot(Component& c, int pass) { return c._passSlots[pass]; }
  /// How many of the world's running routines this component owns.
  static uint32_t& RoutineCount(Component& c) { return c._routineCount; }
  static uint32_t RoutineCount(const Component& c) { return c._routineCount; }
  /// Active and enabled, started and not destroyed: its per-frame hooks run.
  static bool Runnable(const Component& c) { return c._activeAndEnabled && c._started && !c.IsDestroyed(); }
  /// Recomputes whether the component is active and enabled and sends the
  /// enable or disable hook when that changed.
  static void Refresh(Component& c);

  static void Create(Component& c);
  static void BeforeFirstFrame(Component& c) { c.OnBeforeFirstFrame(); }
  static void PhysicsStep(Component& c) { c.OnPhysicsStep(); }
  static void Frame(Component& c) { c.OnFrame(); }
  static void AfterFrame(Component& c) { c.OnAfterFrame(); }
  static void TriggerEnter(Component& c, Collider& other) { c.OnTriggerEnter(other); }
  static void TriggerStay(Component& c, Collider& other) { c.OnTriggerStay(other); }
  static void TriggerExit(Component& c, Collider& other) { c.OnTriggerExit(other); }
  static void PointerPress(Component& c) { c.OnPointerPress(); }
  static void PointerDrag(Component& c) { c.OnPointerDrag(); }
  static void PointerRelease(Component& c) { c.OnPointerRelease(); }
};

struct SceneAccess {
  static SceneObject* New(std::string name) { return new SceneObject(std::move(name)); }
  static std::vector<std::unique_ptr<Component>>& Components(SceneObject& o) { return o._components; }
  static std::vector<std::unique_ptr<SceneObject>>& Children(SceneObject& o) { return o._children; }
  static void SetParentPointer(SceneObject& o, SceneObject* parent) { o._parent = parent; }
  static void SetTransform(SceneObject& o, Transform* t) { o._transform = t; }
  /// Recomputes active-in-hierarchy below `o` and refreshes its components.
  static void RefreshActive(SceneObject& o);
  /// Adds a component without any hook (copies send theirs once built).
  static Component& AttachQuietly(SceneObject& o, std::unique_ptr<Component> component);
  static void SetActiveQuietly(SceneObject& o, bool active) { o._activeSelf = active; }
  /// Sets active-in-hierarchy below `o` from its parent, sending no hooks.
  static void ComputeActiveQuietly(SceneObject& o) {
    o._activeInHierarchy = o._activeSelf && (!o._parent || o._parent->_activeInHierarchy);
    for (auto& child : o._children) ComputeActiveQuietly(*child);
  }
};

struct TransformAccess {
  /// How many engine modules hear of this transform's moves through
  /// World::PlacementChanged.
  static uint32_t& PlacementWatchers(Transform& t) { return t._placementWatchers; }
};

}  // namespace platform

namespace engine {
/// The container that owns `object`: its parent's children or the scene roots.
std::vector<std::unique_ptr<platform::SceneObject>>& OwningList(platform::SceneObject& object);
/// The running world; throws std::logic_error when there is none.
class World& RequireWorld();
}  // namespace engine
