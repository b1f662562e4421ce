/*
 * Walks the scene graph, ray-casts the interface under the pointer, copies component members
 * through their type records and answers a few geometry queries. Both pointer tests go through
 * RaycastUnderPointer, which moves one shared event record to the current pointer position before
 * it casts. The target test then compares the hits with the object and, on request, with its
 * subtree. The pointer record and the physics hit buffer outlive the calls, so calls must not
 * overlap on several threads.
 */
#include "utils/Utils.h"

#include <exception>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/math.h"

namespace Duoscope {

void Utils::SetLayerRecursively(platform::SceneObject* target, int32_t layer) {
  // Also ends the recursion early for a destroyed child, whose own children are then left alone.
  if (!target || target->IsDestroyed()) return;
  target->SetLayer(layer);
  platform::Transform& transform = target->GetTransform();
  for (int i = 0; i < transform.ChildCount(); ++i) {
    SetLayerRecursively(&transform.GetChild(i).GetSceneObject(), layer);
  }
}

// >>pointer tests

namespace {
// Made at the first pointer test, then reused: it keeps the event system it
// was made for.
platform::PointerEventData& PointerEventRecord() {
  static platform::PointerEventData _pointerEventData(platform::EventSystem::Current());
  return _pointerEventData;
}
}  // namespace

bool Utils::RaycastUnderPointer(std::vector<platform::RaycastResult>& results) {
  platform::PointerEventData& record = PointerEventRecord();
  const platform::Vector3 pointer = platform::Input::PointerPosition();
  // The record is reused, so its position must be set before every cast; otherwise the cast would
  // test where the pointer was last time.
  record.position = {pointer.x, pointer.y};
  platform::EventSystem* system = platform::EventSystem::Current();
  if (!system) return false;
  system->RaycastAll(record, results);
  return true;
}

// Hits are examined in the order the ray cast gave them, and the first match ends the search. A
// match behind other elements counts too, since no hit is required to be the topmost.
bool Utils::IsPointerOverUIObject(const platform::SceneObject* targetObject, bool includeChild) {
  std::vector<platform::RaycastResult> results;
  if (!RaycastUnderPointer(results)) return false;
  if (!targetObject || targetObject->IsDestroyed()) return !results.empty();
  const platform::Transform& targetTransform = targetObject->GetTransform();
  for (const platform::RaycastResult& result : results) {
    const platform::SceneObject* hit = result.sceneObject.Get();
    if (hit == targetObject) return true;
    // A hit whose object is gone arrives here as null, and IncludeChild answers false for it.
    if (includeChild && targetTransform.ChildCount() > 0 && IncludeChild(targetTransform, hit)) return true;
  }
  return false;
}

// Compares addresses, not names, so two objects with the same name stay distinct. Each child is
// tested before its own subtree, and the first match stops the whole walk.
bool Utils::IncludeChild(const platform::Transform& parent, const platform::SceneObject* target) {
  if (!target) return false;
  for (int i = 0; i < parent.ChildCount(); ++i) {
    const platform::Transform& child = parent.GetChild(i);
    if (&child.GetSceneObject() == target && !target->IsDestroyed()) return true;
    if (child.ChildCount() > 0 && IncludeChild(child, target)) return true;
  }
  return false;
}

// Builds from the leaf upward, putting each parent in front: for Gull under Lighthouse the path
// starts as "Gull" and becomes "Lighthouse/Gull". A root gives just its name.
std::string Utils::PathOf(const platform::SceneObject& object) {
  std::string path = object.Name();
  for (const platform::SceneObject* parent = object.Parent(); parent; parent = parent->Parent()) {
    path = parent->Name() + "/" + path;
  }
  return path;
}

bool Utils::IsPointerOverUIObjectWithTag(std::string_view tag) {
  std::vector<platform::RaycastResult> results;
  if (!RaycastUnderPointer(results)) return false;
  for (const platform::RaycastResult& result : results) {
    // The null check must come before CompareTag, because a result can outlast the object it
    // refers to.
    if (const platform::SceneObject* hit = result.sceneObject.Get(); hit && hit->CompareTag(tag)) return true;
  }
  return false;
}

// >>values and components

bool Utils::IsEqual(float a, float b) {
  // The bounds are inclusive, so equal values pass even where adding epsilon rounds away. NaN on
  // either side fails both comparisons and gives false.
  const float epsilon = platform::Mathf::Epsilon();
  return b - epsilon <= a && a <= b + epsilon;
}

namespace {
// The obsolete marker counts also when a base class declares it on a member
// of the same name.
bool IsObsolete(const platform::MemberInfo& member, const platform::TypeInfo& type) {
  if (member.obsolete) return true;
  // Starts at the base because the member's own marker was tested above, then climbs until a type
  // has no base.
  for (const platform::TypeInfo* base = type.base; base; base = base->base) {
    for (const platform::MemberInfo& inherited : base->members) {
      if (inherited.name == member.name && inherited.obsolete) return true;
    }
  }
  return false;
}
}  // namespace

bool Utils::CopyDeclaredMembers(platform::Component& comp, const platform::Component& other) {
  const platform::TypeInfo& type = comp.GetType();
  // Type records are compared by address, so a derived class does not match its base. This also
  // lets the same member list serve both objects below.
  if (&type != &other.GetType()) return false;
  for (const platform::MemberInfo& member : type.members) {
    if (member.kind != platform::MemberKind::Property) continue;
    if (!member.writable || !member.set || !member.get || IsObsolete(member, type)) continue;
    // One failing getter or setter must not stop the remaining properties from being copied.
    try {
      member.set(comp, member.get(other));
    } catch (const std::exception& error) {
      platform::Log::Info(error.what());
    }
  }
  // Fields come second so that a value changed by a property setter above ends up equal to the
  // source's field.
  for (const platform::MemberInfo& member : type.members) {
    if (member.kind != platform::MemberKind::Field || !member.set || !member.get) continue;
    member.set(comp, member.get(other));
  }
  return true;
}

// >>geometry

bool Utils::IsPointInsideCollider(const platform::Vector3& point, const platform::Collider* collider,
                                  float castMaxDistance) {
  if (!collider || collider->IsDestroyed()) return false;
  const platform::Vector3 direction = (collider->WorldBounds().center - point).Normalized();
  // Grown until every hit fits, so a crowd in front cannot hide the collider.
  static std::vector<platform::RaycastHit> hits(64);
  int count = 0;
  while (true) {
    count = platform::Physics::RaycastAll(point, direction, hits, castMaxDistance);
    // A full buffer may have cut hits off, so a count equal to the size is not accepted: 64 hits
    // in 64 slots grow it to 128 and cast again. The larger buffer is kept for later calls.
    if (count < static_cast<int>(hits.size())) break;
    hits.resize(hits.size() * 2);
  }
  for (int i = 0; i < count; ++i) {
    // Other colliders along the ray are ignored, whether they lie before or behind this one.
    if (hits[static_cast<size_t>(i)].collider == collider) return false;
  }
  return true;
}

float Utils::GetYZAreaOfMesh(const platform::Mesh* mesh) {
  if (!mesh || mesh->IsDestroyed()) return 0.0f;
  const platform::Vector3 size = mesh->LocalBounds().Size();
  return size.y * size.z;
}

bool Utils::IsPointVisibleFromMainCamera(const platform::Vector3& targetPoint) {
  const platform::Camera* camera = platform::Camera::Main();
  if (!camera) return false;
  const platform::Vector3 viewport = camera->WorldToViewportPoint(targetPoint);
  // A point behind the camera can still project between 0 and 1 in x and y, so the z test is
  // needed. A point exactly on the edge counts as not visible.
  return viewport.x > 0.0f && viewport.x < 1.0f && viewport.y > 0.0f && viewport.y < 1.0f && viewport.z > 0.0f;
}

}  // namespace Duoscope
