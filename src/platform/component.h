#pragma once
// Components: the behaviours attached to scene objects.
//
// Lifetimes: a component belongs to its scene object, which owns it. Adding a
// component runs its creation hook at once and, when it is active and enabled,
// its enable hook. Its before-first-frame hook runs before its first frame hook.
// Destroying it sends the disable hook (if it was active and enabled), then the
// destroy hook; its memory is freed at the end of the frame.
//
// Every concrete component class starts with DUOSCOPE_COMPONENT(Class, Base)
// and defines DUOSCOPE_DEFINE_COMPONENT(Class) with a Reflect function in its
// .cpp file (see platform/reflection.h). The engine calls only the hooks that a
// class overrides, so a component with no frame hook costs nothing per frame.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/routine.h"

namespace platform {

class SceneObject;
class Transform;
class TypeInfo;
class Collider;

/// Bits naming the hooks that a component class overrides.
using HookMask = uint32_t;
namespace hooks {
inline constexpr HookMask kPhysicsStep = 1u << 0;
inline constexpr HookMask kFrame = 1u << 1;
inline constexpr HookMask kAfterFrame = 1u << 2;
inline constexpr HookMask kTriggerEnter = 1u << 3;
inline constexpr HookMask kTriggerStay = 1u << 4;
inline constexpr HookMask kTriggerExit = 1u << 5;
inline constexpr HookMask kPointerPress = 1u << 6;
inline constexpr HookMask kPointerDrag = 1u << 7;
inline constexpr HookMask kPointerRelease = 1u << 8;
}  // namespace hooks

/// A way content fails a component's needs: the object it lies at (null: the
/// scene as a whole) and what is wrong.
struct ContentFault {
  const SceneObject* object = nullptr;
  std::string message;
};

/// Base of every component.
class Component : public Object {
 public:
  ~Component() override;

  /// The scene object that carries this component.
  SceneObject& GetSceneObject() const { return *_sceneObject; }
  /// False only while a component is being built, before it is attached.
  bool IsAttached() const { return _sceneObject != nullptr; }
  /// The transform of that scene object.
  Transform& GetTransform() const;
  /// The component's own enabled flag.
  bool Enabled() const { return _enabled; }
  /// Enables or disables the component; sends the enable or disable hook when
  /// that changes whether it is active and enabled.
  void SetEnabled(bool enabled);
  /// Enabled, and its scene object active in the hierarchy.
  bool IsActiveAndEnabled() const { return _activeAndEnabled; }

  /// Components share their scene object's name.
  const std::string& Name() const override;
  void SetName(std::string name) override;
  /// The scene object's tag.
  const std::string& Tag() const;

  /// The first component of type T on the same scene object, or null.
  template <class T>
  T* GetComponent() const;

  /// Starts a resumable routine owned by this component; it runs to its first
  /// wait at once. It stops when the component is destroyed or its scene object
  /// is deactivated.
  void StartRoutine(Routine routine);
  /// Stops every routine this component started.
  void StopAllRoutines();

  /// This class's content rules: what it needs of its members and of the
  /// scene around it to work, checked on a built scene (validation) and
  /// added to `faults`. The default needs nothing.
  virtual void CheckContent(std::vector<ContentFault>& /*faults*/) const {}

  /// The reflection record of this component's class.
  virtual const TypeInfo& GetType() const;
  /// The reflection record of the root component class.
  static const TypeInfo& StaticType();

 protected:
  Component() = default;

  /// Creation: runs once, right after the component is added.
  virtual void OnCreate() {}
  /// The component became active and enabled.
  virtual void OnEnable() {}
  /// Runs once, before the component's first frame hook.
  virtual void OnBeforeFirstFrame() {}
  /// Each physics step.
  virtual void OnPhysicsStep() {}
  /// Each frame.
  virtual void OnFrame() {}
  /// Each frame, after every frame hook and routine.
  virtual void OnAfterFrame() {}
  /// The component stopped being active and enabled.
  virtual void OnDisable() {}
  /// The component is being destroyed.
  virtual void OnDestroy() {}
  /// A collider entered, stayed in or left a trigger on this object.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  /// The primary pointer was pressed on, dragged from, or released from this
  /// object's collider.
  virtual void OnPointerPress() {}
  virtual void OnPointerDrag() {}
  virtual void OnPointerRelease() {}

 private:
  friend struct ComponentAccess;
  void OnObjectDestroyed() override;

  HookMask _hooks = 0;
  bool _enabled = true;
  bool _activeAndEnabled = false;
  bool _started = false;
  bool _pendingStart = false;
  SceneObject* _sceneObject = nullptr;
  // Where this component's entry sits in each of the world's per-frame hook
  // passes (physics step, frame, after frame); kNoPassSlot when not in one.
  static constexpr uint32_t kNoPassSlot = UINT32_MAX;
  uint32_t _passSlots[3] = {kNoPassSlot, kNoPassSlot, kNoPassSlot};
  // Routines of this component that the world is running.
  uint32_t _routineCount = 0;
};

}  // namespace platform
