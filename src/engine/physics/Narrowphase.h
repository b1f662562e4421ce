#pragma once
// Exact tests between one query shape and one collider shape, in world space.
//
// Every test treats shapes as closed sets: touching counts. Rays take a unit
// direction; distances are along it. Callers reject non-finite input before
// calling; these functions only have to stay finite on degenerate shapes.

#include <cstdint>

#include "platform/math.h"

namespace engine {

using platform::Vector3;

/// An oriented box: centre, orthonormal axes and half extents along them.
struct Obb {
  Vector3 center;
  Vector3 axis[3];
  Vector3 half;
};

struct Sphere {
  Vector3 center;
  float radius = 0.0f;
};

/// A triangle as Moller-Trumbore takes it: a vertex and the two edges from it.
struct Triangle {
  Vector3 v0;
  Vector3 e1;  // v1 - v0
  Vector3 e2;  // v2 - v0
  int32_t index = -1;
};

/// The outcome of a sweep against one shape.
enum class SweepResult : uint8_t { Miss, StartsOverlapping, Hit };

struct SweepHit {
  float distance = 0.0f;
  Vector3 normal;  // unit, facing the moving box
  Vector3 point;
};

/// Ray against a box; no hit when the box contains the origin.
bool RayObb(const Vector3& origin, const Vector3& direction, const Obb& box, float maxDistance, float& distance,
            Vector3& normal);
/// Ray against a sphere; no hit when the sphere contains the origin.
bool RaySphere(const Vector3& origin, const Vector3& direction, const Sphere& sphere, float maxDistance,
               float& distance);
/// Ray against the front face of a triangle (the side cross(e1, e2) points to).
/// The direction may have any length: distance is in units of it. Edges count.
inline bool RayTriangleFront(const Vector3& origin, const Vector3& direction, const Triangle& tri, float maxDistance,
                             float& distance) {
  const Vector3 p = Vector3::Cross(direction, tri.e2);
  const float det = Vector3::Dot(tri.e1, p);
  // det > 0 exactly when the ray runs against the normal: a front face.
  if (!(det > 0.0f)) return false;
  const Vector3 s = origin - tri.v0;
  const float u = Vector3::Dot(s, p);
  if (u < 0.0f || u > det) return false;
  const Vector3 q = Vector3::Cross(s, tri.e1);
  const float v = Vector3::Dot(direction, q);
  if (v < 0.0f || u + v > det) return false;
  const float t = Vector3::Dot(tri.e2, q);
  // Compare before dividing: t / det <= maxDistance without the division.
  if (!(t > 0.0f) || t > maxDistance * det) return false;
  distance = t / det;
  return distance > 0.0f && distance <= maxDistance;
}

/// Sweeps `box` along `direction` (unit, or zero for a plain overlap test)
/// against another box, a triangle or a sphere. StartsOverlapping when they
/// touch at distance 0.
SweepResult SweepObbObb(const Obb& box, const Vector3& direction, float maxDistance, const Obb& other, SweepHit& hit);
SweepResult SweepObbTriangle(const Obb& box, const Vector3& direction, float maxDistance, const Vector3& a,
                             const Vector3& b, const Vector3& c, SweepHit& hit);
SweepResult SweepObbSphere(const Obb& box, const Vector3& direction, float maxDistance, const Sphere& sphere,
                           SweepHit& hit);

/// Static overlap (touching included).
bool OverlapObbObb(const Obb& a, const Obb& b);
bool OverlapObbSphere(const Obb& box, const Sphere& sphere);
bool OverlapSphereSphere(const Sphere& a, const Sphere& b);
bool OverlapObbTriangle(const Obb& box, const Vector3& a, const Vector3& b, const Vector3& c);
bool OverlapSphereTriangle(const Sphere& sphere, const Vector3& a, const Vector3& b, const Vector3& c);

/// The point of the box nearest to p.
Vector3 ClosestPointOnObb(const Obb& box, const Vector3& p);
/// The point of the triangle nearest to p.
Vector3 ClosestPointOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c);

}  // namespace engine
