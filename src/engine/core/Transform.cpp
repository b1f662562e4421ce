/*
 * Stores each transform's placement relative to its parent and derives the world matrix, rotation
 * and scale from it on demand. Setters change the local values and call MarkChanged, which marks
 * the transform and its whole subtree stale; UpdateWorld later rebuilds the cached values from the
 * topmost stale ancestor down. World-space setters convert through the parent and end in the local
 * setters. SetParent also moves ownership of the scene object between the lists that hold it.
 */
#include <algorithm>
#include <stdexcept>

#include "engine/core/Access.h"
#include "engine/core/World.h"

namespace platform {

DUOSCOPE_DEFINE_COMPONENT(Transform)

void Transform::Reflect(TypeBuilder<Transform>& type) {
  // The placement is the transform's state: copies and levels take it.
  type.Property("localPosition", &Transform::LocalPosition, &Transform::SetLocalPosition, member::kSerialized)
      .Property("localRotation", &Transform::LocalRotation, &Transform::SetLocalRotation, member::kSerialized)
      .Property("localScale", &Transform::LocalScale, &Transform::SetLocalScale, member::kSerialized);
}

Transform* Transform::Parent() const {
  SceneObject* parent = GetSceneObject().Parent();
  return parent ? &parent->GetTransform() : nullptr;
}

bool Transform::SetParent(Transform* parent, bool keepWorld) {
  SceneObject& self = GetSceneObject();
  // A destroyed parent counts as none, so the object becomes a root.
  if (parent && parent->IsDestroyed()) parent = nullptr;
  if (parent == Parent()) return true;
  // Walks up from the new parent: meeting this transform means it would become its own ancestor,
  // and the endless chain would hang Root and UpdateWorld. Nothing has been changed yet when this
  // returns false.
  for (Transform* t = parent; t; t = t->Parent()) {
    if (t == this) return false;
  }
  // Read while the old parent is still linked, since all three depend on it.
  const Vector3 worldPosition = Position();
  const Quaternion worldRotation = Rotation();
  const Vector3 worldScale = LossyScale();

  auto& from = engine::OwningList(self);
  auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == &self; });
  // Ownership is taken out before the erase; erasing the entry while it still owned the object
  // would delete it.
  std::unique_ptr<SceneObject> owned = std::move(*it);
  from.erase(it);
  SceneObject* parentObject = parent ? &parent->GetSceneObject() : nullptr;
  SceneAccess::SetParentPointer(self, parentObject);
  (parentObject ? SceneAccess::Children(*parentObject) : engine::RequireWorld().Roots()).push_back(std::move(owned));

  if (keepWorld) {
    const Vector3 parentScale = parent ? parent->LossyScale() : Vector3::One();
    // A world scale of 6 under a parent scale of 2 gives a local scale of 3. Where the parent's
    // scale is zero no local value can restore the world scale, so the world value is kept as it
    // is.
    auto divide = [](float a, float b) { return b == 0 ? a : a / b; };
    _localScale = {divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                   divide(worldScale.z, parentScale.z)};
    SetRotation(worldRotation);
    SetPosition(worldPosition);
  }
  // Needed even when the local values stay the same, because a new parent changes the world
  // placement of the whole subtree.
  MarkChanged();
  SceneAccess::RefreshActive(self);
  return true;
}

int Transform::ChildCount() const { return static_cast<int>(GetSceneObject().Children().size()); }

Transform& Transform::GetChild(int index) const {
  auto children = GetSceneObject().Children();
  if (index < 0 || static_cast<size_t>(index) >= children.size()) {
    throw std::out_of_range("child index " + std::to_string(index) + " is out of range");
  }
  return children[index]->GetTransform();
}

Transform& Transform::Root() {
  Transform* t = this;
  while (Transform* parent = t->Parent()) t = parent;
  return *t;
}

void Transform::SetLocalPosition(const Vector3& position) {
  _localPosition = position;
  MarkChanged();
}

void Transform::SetLocalRotation(const Quaternion& rotation) {
  // Kept at unit length, so repeated products such as those in Rotate do not let the length drift.
  _localRotation = rotation.Normalized();
  MarkChanged();
}

void Transform::SetLocalScale(const Vector3& scale) {
  _localScale = scale;
  MarkChanged();
}

Vector3 Transform::Position() const {
  const Transform* parent = Parent();
  if (!parent) return _localPosition;
  // Only the parent's matrix is needed, so reading a position does not rebuild this transform's
  // own cached values.
  parent->UpdateWorld();
  return parent->_localToWorld.MultiplyPoint3x4(_localPosition);
}

void Transform::SetPosition(const Vector3& position) {
  const Transform* parent = Parent();
  SetLocalPosition(parent ? parent->WorldToLocalMatrix().MultiplyPoint3x4(position) : position);
}

Quaternion Transform::Rotation() const {
  UpdateWorld();
  return _rotation;
}

void Transform::SetRotation(const Quaternion& rotation) {
  const Transform* parent = Parent();
  // World rotation is parent times local, so the parent's inverse goes on the left to solve for
  // local.
  SetLocalRotation(parent ? Quaternion::Inverse(parent->Rotation()) * rotation : rotation);
}

Vector3 Transform::LossyScale() const {
  UpdateWorld();
  return _lossyScale;
}

Matrix4x4 Transform::LocalToWorldMatrix() const {
  UpdateWorld();
  return _localToWorld;
}

void Transform::UpdateWorld() const {
  if (!_worldStale) return;
  // The same products, in the same order, as the parent chain gives them.
  const Matrix4x4 local = Matrix4x4::TRS(_localPosition, _localRotation, _localScale);
  if (const Transform* parent = Parent()) {
    // The parent must be current before its cached fields are read; the call recurses up until it
    // meets a transform that is not stale or has no parent.
    parent->UpdateWorld();
    _localToWorld = parent->_localToWorld * local;
    _rotation = parent->_rotation * _localRotation;
    _lossyScale = Vector3::Scale(parent->_lossyScale, _localScale);
  } else {
    _localToWorld = local;
    _rotation = _localRotation;
    _lossyScale = _localScale;
  }
  _worldStale = false;
}

Matrix4x4 Transform::WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }

Vector3 Transform::TransformPoint(const Vector3& point) const { return LocalToWorldMatrix().MultiplyPoint3x4(point); }

Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
  return WorldToLocalMatrix().MultiplyPoint3x4(point);
}

Vector3 Transform::TransformDirection(const Vector3& direction) const { return Rotation() * direction; }

Vector3 Transform::InverseTransformDirection(const Vector3& direction) const {
  return Quaternion::Inverse(Rotation()) * direction;
}

void Transform::Translate(const Vector3& translation) { SetPosition(Position() + translation); }

// The turn is multiplied on the right, so it is about the object's own axes; RotateAround puts it
// on the left, for world axes.
void Transform::Rotate(const Vector3& eulerDegrees) { SetLocalRotation(_localRotation * Quaternion::Euler(eulerDegrees)); }

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
  const Quaternion turn = Quaternion::AngleAxis(degrees, axis);
  const Vector3 position = Position();
  const Quaternion rotation = Rotation();
  // The offset from the point is turned, then added back: half a turn about y around (1,0,0) takes
  // (3,0,0) to (-1,0,0).
  SetPosition(point + turn * (position - point));
  SetRotation(turn * rotation);
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  const Vector3 direction = target - Position();
  // A target at the transform's own position gives no direction, so the rotation is left alone.
  if (direction.SqrMagnitude() == 0) return;
  SetRotation(Quaternion::LookRotation(direction, worldUp));
}

void Transform::MarkChanged() {
  _hasChanged = true;
  _worldStale = true;
  // Before it is attached there is no scene object to take children from, so only the flags are
  // set.
  if (!IsAttached()) return;
  if (_placementWatchers > 0) {
    if (engine::World* world = engine::World::Current()) world->PlacementChanged(*this);
  }
  // Goes on even through children that are already stale, since their changed flags and watchers
  // need this change too.
  for (const auto& child : GetSceneObject().Children()) child->GetTransform().MarkChanged();
}

}  // namespace platform
