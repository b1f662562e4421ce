// The query entry points: they check their input, then ask the running
// world's physics module. Bad input gives no hit.

#include <cmath>

#include "engine/physics/PhysicsSystem.h"

namespace platform {
namespace {

// Adding or multiplying infinities and NaNs would spread them into the bounds and the tree walk,
// so positions are tested one component at a time before they are used.
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A unit direction, or false for a zero, infinite or NaN one. (An infinite or
// NaN component makes the length so; below a finite length each quotient is
// at most about 1.)
bool UnitDirection(const Vector3& direction, Vector3& unit) {
  // The length is checked before the division, so a zero vector is never divided: (0, 0, 5) has
  // length 5 and gives (0, 0, 1).
  const float length = direction.Magnitude();
  if (!(length > 0.0f) || !std::isfinite(length)) return false;
  unit = direction / length;
  // Rounding in the length of a very tiny vector can leave the quotient far from unit. A squared
  // length of 0.5 or less, a length under about 0.71, is refused.
  return unit.SqrMagnitude() > 0.5f;
}

bool ValidDistance(float maxDistance) { return maxDistance >= 0.0f; }  // false for NaN

// An oriented box from the caller's numbers, or false when it is degenerate.
bool MakeBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation, engine::Obb& box) {
  if (!Finite(center) || !Finite(halfExtents)) return false;
  if (!std::isfinite(orientation.x) || !std::isfinite(orientation.y) || !std::isfinite(orientation.z) ||
      !std::isfinite(orientation.w)) {
    return false;
  }
  // The axes below must have unit length, because the half extents are measured along them.
  const Quaternion q = orientation.Normalized();
  box.center = center;
  box.half = {std::abs(halfExtents.x), std::abs(halfExtents.y), std::abs(halfExtents.z)};
  // One positive half extent is enough: (-1, 2, 0) becomes the flat plate (1, 2, 0) and passes,
  // while (0, 0, 0) is refused.
  if (!(box.half.x > 0.0f || box.half.y > 0.0f || box.half.z > 0.0f)) return false;
  box.axis[0] = q * Vector3::Right();
  box.axis[1] = q * Vector3::Up();
  box.axis[2] = q * Vector3::Forward();
  return true;
}

}  // namespace

Transform* RaycastHit::GetTransform() const { return collider ? &collider->GetTransform() : nullptr; }

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int32_t layerMask) {
  auto* physics = engine::PhysicsSystem::Current();
  Vector3 unit;
  // On false, hit keeps what the caller had in it: nothing here writes to it, and the system's
  // cast fills it only when it found something.
  if (!physics || !Finite(origin) || !UnitDirection(direction, unit) || !ValidDistance(maxDistance)) return false;
  return physics->Raycast(origin, unit, maxDistance, layerMask, hit);
}

int Physics::RaycastAll(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> hits,
                        float maxDistance, int32_t layerMask) {
  auto* physics = engine::PhysicsSystem::Current();
  Vector3 unit;
  if (!physics || !Finite(origin) || !UnitDirection(direction, unit) || !ValidDistance(maxDistance)) return 0;
  // Returns how many entries were filled from the front of hits, nearest first. When there are
  // more hits than room, the farther ones are dropped.
  return physics->RaycastAll(origin, unit, maxDistance, layerMask, hits);
}

bool Physics::BoxCast(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                      const Vector3& direction, RaycastHit& hit, float maxDistance, int32_t layerMask) {
  auto* physics = engine::PhysicsSystem::Current();
  Vector3 unit;
  engine::Obb box;
  if (!physics || !MakeBox(center, halfExtents, orientation, box) || !UnitDirection(direction, unit) ||
      !ValidDistance(maxDistance)) {
    return false;
  }
  // Colliders that the box touches at its start are passed over and not reported at distance 0.
  return physics->BoxCast(box, unit, maxDistance, layerMask, hit);
}

int Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                        std::span<Collider*> results, int32_t layerMask) {
  auto* physics = engine::PhysicsSystem::Current();
  engine::WorldShape shape;
  if (!physics || !MakeBox(center, halfExtents, orientation, shape.box)) return 0;
  shape.kind = engine::ShapeKind::Box;
  Vector3 extent;
  for (int i = 0; i < 3; ++i) {
    const Vector3 a = shape.box.axis[i] * shape.box.half[i];
    extent += Vector3{std::abs(a.x), std::abs(a.y), std::abs(a.z)};
  }
  // The tree search and the first test of each pair use these bounds, so they must enclose the
  // turned box. Half extents (1, 1, 1) turned 45 degrees about the up axis give an extent of about
  // (1.41, 1, 1.41).
  shape.bounds = {center - extent, center + extent};
  return physics->Overlap(shape, nullptr, layerMask, results);
}

int Physics::OverlapSphere(const Vector3& center, float radius, std::span<Collider*> results, int32_t layerMask) {
  auto* physics = engine::PhysicsSystem::Current();
  // A negative radius gives no result, whereas a box's negative half extents have their sign
  // dropped.
  if (!physics || !Finite(center) || !std::isfinite(radius) || !(radius > 0.0f)) return 0;
  engine::WorldShape shape;
  shape.kind = engine::ShapeKind::Sphere;
  shape.sphere = {center, radius};
  shape.bounds = {center - Vector3{radius, radius, radius}, center + Vector3{radius, radius, radius}};
  return physics->Overlap(shape, nullptr, layerMask, results);
}

int Physics::OverlapCollider(const Collider& collider, std::span<Collider*> results, int32_t layerMask) {
  auto* physics = engine::PhysicsSystem::Current();
  return physics ? physics->OverlapCollider(collider, layerMask, results) : 0;
}

bool Physics::Touching(const Collider& a, const Collider& b) {
  auto* physics = engine::PhysicsSystem::Current();
  // False as well when both are the same collider, or when either is disabled or has no usable
  // shape.
  return physics && physics->Touching(a, b);
}

void Physics::SyncTransforms() {
  if (auto* physics = engine::PhysicsSystem::Current()) physics->Sync(true);
}

}  // namespace platform
