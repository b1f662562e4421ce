#pragma once
// Exact tests between one query shape and one collider shape, in world space.
//
// Every test treats shapes as closed sets: touching counts. Rays take a unit
// direction; distances are along it. Callers reject non-finite input before
// calling; these functions only have to stay finite on degenerate shapes.

#include <cmath>
#include <cstdint>
#include <utility>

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

/// A triangle by its corners; its front is the side cross(v1 - v0, v2 - v0)
/// points to.
struct Triangle {
  Vector3 v0;
  Vector3 v1;
  Vector3 v2;
  int32_t index = -1;

  Vector3 E1() const { return v1 - v0; }
  Vector3 E2() const { return v2 - v0; }
};

/// A ray set up for the watertight ray-triangle test: the axis it runs most
/// along becomes z, and a shear turns the ray into that axis. Each corner is
/// moved into this frame on its own, so two triangles that share an edge
/// compute the same numbers for it, with opposite signs: whatever the
/// rounding, a ray through the edge meets one of them.
struct TriangleRay {
  Vector3 origin;
  int kx = 0, ky = 1, kz = 2;
  float sx = 0.0f, sy = 0.0f, sz = 1.0f;

  TriangleRay(const Vector3& o, const Vector3& direction) : origin(o) {
    const float x = std::abs(direction.x), y = std::abs(direction.y), z = std::abs(direction.z);
    kz = x >= y ? (x >= z ? 0 : 2) : (y >= z ? 1 : 2);
    kx = kz == 2 ? 0 : kz + 1;
    ky = kx == 2 ? 0 : kx + 1;
    // Looking down the axis keeps the corners' turning sense either way.
    if (direction[kz] < 0.0f) std::swap(kx, ky);
    sx = direction[kx] / direction[kz];
    sy = direction[ky] / direction[kz];
    sz = 1.0f / direction[kz];
  }
};

namespace triangle_detail {

/// Twice the areas that a corner's opposite edge spans with the ray, in the
/// ray's frame: the corner's weight, all three of one sign inside. An exact
/// zero (the ray through an edge or a vertex, or rounding) is worked out
/// again in double, where a product of two floats is exact, so its sign is
/// the true one.
inline void EdgeWeights(float ax, float ay, float bx, float by, float cx, float cy, float& u, float& v, float& w) {
  u = cx * by - cy * bx;
  v = ax * cy - ay * cx;
  w = bx * ay - by * ax;
  if (u == 0.0f || v == 0.0f || w == 0.0f) {
    u = static_cast<float>(static_cast<double>(cx) * by - static_cast<double>(cy) * bx);
    v = static_cast<float>(static_cast<double>(ax) * cy - static_cast<double>(ay) * cx);
    w = static_cast<float>(static_cast<double>(bx) * ay - static_cast<double>(by) * ax);
  }
}

}  // namespace triangle_detail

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
/// Ray against the front face of a triangle (the side cross(b - a, c - a)
/// points to), watertight. The direction may have any length: distance is
/// in units of it. Edges count.
inline bool RayTriangleFront(const TriangleRay& ray, const Vector3& a, const Vector3& b, const Vector3& c,
                             float maxDistance, float& distance) {
  const Vector3 pa = a - ray.origin, pb = b - ray.origin, pc = c - ray.origin;
  const float az = pa[ray.kz], bz = pb[ray.kz], cz = pc[ray.kz];
  float u, v, w;
  triangle_detail::EdgeWeights(pa[ray.kx] - ray.sx * az, pa[ray.ky] - ray.sy * az, pb[ray.kx] - ray.sx * bz,
                               pb[ray.ky] - ray.sy * bz, pc[ray.kx] - ray.sx * cz, pc[ray.ky] - ray.sy * cz, u, v, w);
  // All three weights are non-negative exactly when the ray meets the front.
  if (u < 0.0f || v < 0.0f || w < 0.0f) return false;
  const float det = u + v + w;
  if (!(det > 0.0f)) return false;
  // The weighted depth of the corners, in units of the direction.
  const float t = u * (ray.sz * az) + v * (ray.sz * bz) + w * (ray.sz * cz);
  // Compare before dividing: t / det <= maxDistance without the division.
  if (!(t > 0.0f) || t > maxDistance * det) return false;
  distance = t / det;
  return distance > 0.0f && distance <= maxDistance;
}
inline bool RayTriangleFront(const Vector3& origin, const Vector3& direction, const Triangle& tri, float maxDistance,
                             float& distance) {
  return RayTriangleFront(TriangleRay(origin, direction), tri.v0, tri.v1, tri.v2, maxDistance, distance);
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
