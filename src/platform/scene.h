#pragma once
// Scene objects and transforms.
//
// Lifetimes: the current scene owns its root scene objects; a scene object owns
// its children and its components (the transform is always the first). All
// other references are handles (Ref<T>). Destroying a scene object destroys its
// components and its whole subtree; they stay in their lists, destroyed, until
// the end of the frame, so a loop over children that destroys them sees every
// child once.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/reflection.h"

namespace platform {

/// Placement of a scene object: local position, rotation and scale under its
/// parent, and the world placement derived from them.
class Transform final : public Component {
  DUOSCOPE_COMPONENT(Transform, Component)
 public:
  Transform() = default;

  /// The parent's transform, or null for a root object.
  Transform* Parent() const;
  /// Makes `parent` (null: the scene root) the parent; with keepWorld the world
  /// placement stays as it was, otherwise the local one does. The new child
  /// goes last among its siblings. A parent inside this transform's own
  /// subtree is refused (returns false).
  bool SetParent(Transform* parent, bool keepWorld = true);
  /// Number of direct children, destroyed ones included until the frame ends.
  int ChildCount() const;
  /// The direct child at `index` in child order.
  Transform& GetChild(int index) const;
  /// The topmost ancestor (itself for a root).
  Transform& Root();

  Vector3 LocalPosition() const { return _localPosition; }
  void SetLocalPosition(const Vector3& position);
  Quaternion LocalRotation() const { return _localRotation; }
  void SetLocalRotation(const Quaternion& rotation);
  Vector3 LocalScale() const { return _localScale; }
  void SetLocalScale(const Vector3& scale);
  /// Local rotation as Euler angles, each in [0, 360).
  Vector3 LocalEulerAngles() const { return _localRotation.EulerAngles(); }
  void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

  Vector3 Position() const;
  void SetPosition(const Vector3& position);
  Quaternion Rotation() const;
  void SetRotation(const Quaternion& rotation);
  /// World rotation as Euler angles, each in [0, 360).
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(const Vector3& degrees) { SetRotation(Quaternion::Euler(degrees)); }
  /// The product of the scales up the hierarchy (exact without rotated,
  /// non-uniformly scaled parents).
  Vector3 LossyScale() const;

  /// World directions of the local +z, +x and +y axes.
  Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
  Vector3 Right() const { return Rotation() * Vector3::Right(); }
  Vector3 Up() const { return Rotation() * Vector3::Up(); }

  Matrix4x4 LocalToWorldMatrix() const;
  Matrix4x4 WorldToLocalMatrix() const;
  /// Local point to world point, and back.
  Vector3 TransformPoint(const Vector3& point) const;
  Vector3 InverseTransformPoint(const Vector3& point) const;
  /// Local direction to world direction (rotation only), and back.
  Vector3 TransformDirection(const Vector3& direction) const;
  Vector3 InverseTransformDirection(const Vector3& direction) const;

  /// Moves by `translation` in world space.
  void Translate(const Vector3& translation);
  /// Turns by Euler angles about the object's own axes (self space).
  void Rotate(const Vector3& eulerDegrees);
  /// Turns position and orientation about the world line through `point`
  /// along `axis` by `degrees`.
  void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
  /// Turns so that forward points at `target`, keeping up toward `worldUp`.
  void LookAt(const Vector3& target, const Vector3& worldUp = Vector3::Up());

  /// Set when the placement of this transform or of a parent changes, and when
  /// the object is created; cleared only by code.
  bool HasChanged() const { return _hasChanged; }
  void SetHasChanged(bool changed) { _hasChanged = changed; }

 private:
  friend struct TransformAccess;
  void MarkChanged();
  /// Brings the cached world placement up to date with the parent chain.
  void UpdateWorld() const;
  Vector3 _localPosition;
  Quaternion _localRotation = Quaternion::Identity();
  Vector3 _localScale = Vector3::One();
  bool _hasChanged = true;
  // The world placement, cached; marked stale with the whole subtree whenever
  // a placement in the parent chain changes.
  mutable bool _worldStale = true;
  mutable Matrix4x4 _localToWorld;
  mutable Quaternion _rotation;
  mutable Vector3 _lossyScale;
  // Engine modules that want to hear of this transform's moves (colliders).
  uint32_t _placementWatchers = 0;
};

/// A node of the scene: a name, a layer, a tag, an active flag, a transform
/// and components.
class SceneObject final : public Object {
 public:
  /// Creates a scene object in the current scene, under `parent` (null: a root).
  /// The new object is active, on layer 0, tagged "Untagged".
  static SceneObject& Create(std::string name = "New Object", Transform* parent = nullptr);
  ~SceneObject() override;

  Transform& GetTransform() const { return *_transform; }

  int32_t Layer() const { return _layer; }
  /// Sets the layer number (0 to 31).
  void SetLayer(int32_t layer);
  const std::string& Tag() const { return _tag; }
  void SetTag(std::string tag) { _tag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return _tag == tag; }

  /// The object's own active flag.
  bool ActiveSelf() const { return _activeSelf; }
  /// Active itself and every ancestor active.
  bool ActiveInHierarchy() const { return _activeInHierarchy; }
  /// Activates or deactivates the object; components whose active-and-enabled
  /// state changes get their enable or disable hooks.
  void SetActive(bool active);

  /// Adds a new component of type T; runs its creation (and enable) hooks.
  template <class T, class... Args>
    requires std::is_base_of_v<Component, T>
  T& AddComponent(Args&&... args);
  /// Adds a component made elsewhere (a level loader or a copy); runs its hooks.
  Component& AddComponent(std::unique_ptr<Component> component);

  /// The first live component of type T (or derived), or null.
  template <class T>
  T* GetComponent() const;
  /// Appends the live components of type T on this object to `out`.
  template <class T>
  void GetComponents(std::vector<T*>& out) const;
  /// Appends the live components of type T on this object and its descendants,
  /// pre-order, components in the order added; inactive objects are skipped
  /// unless `includeInactive`.
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  /// Every component, destroyed ones included until the frame ends.
  std::span<const std::unique_ptr<Component>> Components() const { return _components; }

  /// Direct children in child order, destroyed ones included until the frame ends.
  std::span<const std::unique_ptr<SceneObject>> Children() const { return _children; }
  /// The parent object, or null for a root.
  SceneObject* Parent() const { return _parent; }

  std::string_view TypeName() const override { return "SceneObject"; }

 private:
  friend struct SceneAccess;
  friend class Transform;
  explicit SceneObject(std::string name);
  void OnObjectDestroyed() override;

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;

  Transform* _transform = nullptr;
  SceneObject* _parent = nullptr;
  std::vector<std::unique_ptr<Component>> _components;
  std::vector<std::unique_ptr<SceneObject>> _children;
  std::string _tag = "Untagged";
  int32_t _layer = 0;
  bool _activeSelf = true;
  bool _activeInHierarchy = true;
};

template <class T, class... Args>
  requires std::is_base_of_v<Component, T>
T& SceneObject::AddComponent(Args&&... args) {
  static_assert(std::is_same_v<typename T::ReflectedType, T>,
                "a component class needs DUOSCOPE_COMPONENT(Class, Base) of its own");
  return static_cast<T&>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
}

template <class T>
T* Component::GetComponent() const {
  return _sceneObject->GetComponent<T>();
}

namespace detail {
/// The component as a T, or null. A final class with a type of its own is
/// told by its type's identity: the same answer as a dynamic_cast, which
/// costs a lookup for each component of a large model.
template <class T>
T* ComponentAs(Component* component) {
  if constexpr (requires { requires std::is_final_v<T> && std::is_same_v<typename T::ReflectedType, T>; }) {
    return &component->GetType() == &T::StaticType() ? static_cast<T*>(component) : nullptr;
  } else {
    return dynamic_cast<T*>(component);
  }
}
}  // namespace detail

template <class T>
T* SceneObject::GetComponent() const {
  for (const auto& component : _components) {
    if (component->IsDestroyed()) continue;
    if (auto* typed = detail::ComponentAs<T>(component.get())) return typed;
  }
  return nullptr;
}

template <class T>
void SceneObject::GetComponents(std::vector<T*>& out) const {
  for (const auto& component : _components) {
    if (component->IsDestroyed()) continue;
    if (auto* typed = detail::ComponentAs<T>(component.get())) out.push_back(typed);
  }
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  CollectInChildren(out, includeInactive);
}

template <class T>
void SceneObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (IsDestroyed() || (!includeInactive && !_activeInHierarchy)) return;
  GetComponents(out);
  for (const auto& child : _children) child->CollectInChildren(out, includeInactive);
}

}  // namespace platform
