#include "engine/physics/Narrowphase.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Cross products of nearly parallel edges are noise; the face axes cover them.
constexpr float kParallelSqr = 1e-10f;

// >>separating-axis sweep
//
// On each axis L the moving box projects to [a0, a1] + t * v and the other
// shape to [b0, b1]. They overlap on L for t in one interval; the shapes touch
// from the latest entry to the earliest exit over all axes. The axis of the
// latest entry gives the contact normal.
struct AxisSweep {
  explicit AxisSweep(float limit) : maxDistance(limit) {}
  float maxDistance;
  float first = -kInfinity;
  float last = kInfinity;
  Vector3 normal;

  // False once the shapes are known to miss.
  bool Test(float a0, float a1, float b0, float b1, float v, const Vector3& axis) {
    if (v == 0.0f) return a0 <= b1 && a1 >= b0;
    float enter;
    float leave;
    Vector3 n;
    if (v > 0.0f) {
      enter = (b0 - a1) / v;
      leave = (b1 - a0) / v;
      n = -axis;
    } else {
      enter = (b1 - a0) / v;
      leave = (b0 - a1) / v;
      n = axis;
    }
    if (enter > first) {
      first = enter;
      normal = n;
    }
    last = std::min(last, leave);
    return first <= last && first <= maxDistance && last >= 0.0f;
  }

  SweepResult Finish(SweepHit& hit) const {
    if (!(first <= last) || last < 0.0f) return SweepResult::Miss;
    if (first <= 0.0f) return SweepResult::StartsOverlapping;
    if (first > maxDistance) return SweepResult::Miss;
    hit.distance = first;
    hit.normal = normal.Normalized();
    return SweepResult::Hit;
  }
};

float Radius(const Obb& box, const Vector3& axis) {
  return box.half.x * std::abs(Vector3::Dot(box.axis[0], axis)) +
         box.half.y * std::abs(Vector3::Dot(box.axis[1], axis)) +
         box.half.z * std::abs(Vector3::Dot(box.axis[2], axis));
}

Obb Moved(const Obb& box, const Vector3& offset) {
  Obb moved = box;
  moved.center += offset;
  return moved;
}

// Two convex shapes that touch share a point; projecting back and forth
// between them closes in on one, which is all a sweep's contact point needs.
template <class ProjectA, class ProjectB>
Vector3 CommonPoint(Vector3 start, ProjectA&& ontoA, ProjectB&& ontoB) {
  Vector3 p = start;
  for (int i = 0; i < 6; ++i) p = ontoA(ontoB(p));
  return p;
}

// The middle of the feature of `box` that reaches furthest along `direction`.
Vector3 SupportCenter(const Obb& box, const Vector3& direction) {
  Vector3 p = box.center;
  for (int i = 0; i < 3; ++i) {
    const float along = Vector3::Dot(box.axis[i], direction);
    if (std::abs(along) > 1e-4f) p += box.axis[i] * (along > 0.0f ? box.half[i] : -box.half[i]);
  }
  return p;
}

// First entry into an axis-aligned box of half size `half` at the origin, for
// a ray starting outside it; infinity on a miss.
float EntryIntoBox(const Vector3& p, const Vector3& q, const Vector3& half) {
  float enter = 0.0f;
  float exit = kInfinity;
  for (int i = 0; i < 3; ++i) {
    if (q[i] == 0.0f) {
      if (std::abs(p[i]) > half[i]) return kInfinity;
      continue;
    }
    float t0 = (-half[i] - p[i]) / q[i];
    float t1 = (half[i] - p[i]) / q[i];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    exit = std::min(exit, t1);
  }
  return enter <= exit ? enter : kInfinity;
}

// First entry into a sphere for a ray starting outside it; infinity on a miss.
float EntryIntoSphere(const Vector3& p, const Vector3& q, const Vector3& center, float radius) {
  const Vector3 m = p - center;
  const float b = Vector3::Dot(m, q);
  const float c = Vector3::Dot(m, m) - radius * radius;
  if (b > 0.0f) return kInfinity;
  const float disc = b * b - c * Vector3::Dot(q, q);
  if (disc < 0.0f) return kInfinity;
  return std::max(0.0f, (-b - std::sqrt(disc)) / Vector3::Dot(q, q));
}

}  // namespace

// >>rays

bool RayObb(const Vector3& origin, const Vector3& direction, const Obb& box, float maxDistance, float& distance,
            Vector3& normal) {
  const Vector3 rel = origin - box.center;
  float p[3];
  float q[3];
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    p[i] = Vector3::Dot(rel, box.axis[i]);
    q[i] = Vector3::Dot(direction, box.axis[i]);
    if (std::abs(p[i]) > box.half[i]) inside = false;
  }
  if (inside) return false;
  float enter = -kInfinity;
  float exit = kInfinity;
  int enterAxis = -1;
  for (int i = 0; i < 3; ++i) {
    const float h = box.half[i];
    if (q[i] == 0.0f) {
      // Parallel to this pair of faces: in their slab (faces included) or never.
      if (std::abs(p[i]) > h) return false;
      continue;
    }
    float t0 = (-h - p[i]) / q[i];
    float t1 = (h - p[i]) / q[i];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      enterAxis = i;
    }
    exit = std::min(exit, t1);
  }
  if (enterAxis < 0 || !(enter <= exit) || !(enter > 0.0f) || enter > maxDistance) return false;
  distance = enter;
  normal = q[enterAxis] > 0.0f ? -box.axis[enterAxis] : box.axis[enterAxis];
  return true;
}

bool RaySphere(const Vector3& origin, const Vector3& direction, const Sphere& sphere, float maxDistance,
               float& distance) {
  const Vector3 m = origin - sphere.center;
  const float c = Vector3::Dot(m, m) - sphere.radius * sphere.radius;
  if (c <= 0.0f) return false;  // starts inside or on the surface
  const float b = Vector3::Dot(m, direction);
  if (b > 0.0f) return false;
  // b * b - c cancels badly far from a small sphere. The squared distance of
  // the line from the centre comes instead from the part of m across the ray,
  // and the near root from the product of the roots, c, over the far one.
  const Vector3 across = m - direction * b;
  const float disc = sphere.radius * sphere.radius - Vector3::Dot(across, across);
  if (disc < 0.0f) return false;
  const float t = c / (std::sqrt(disc) - b);
  if (!(t > 0.0f) || t > maxDistance) return false;
  distance = t;
  return true;
}

// >>sweeps

SweepResult SweepObbObb(const Obb& box, const Vector3& direction, float maxDistance, const Obb& other,
                        SweepHit& hit) {
  AxisSweep sweep(maxDistance);
  const Vector3 delta = other.center - box.center;
  auto test = [&](const Vector3& axis) {
    const float c = Vector3::Dot(delta, axis);
    const float ra = Radius(box, axis);
    const float rb = Radius(other, axis);
    return sweep.Test(-ra, ra, c - rb, c + rb, Vector3::Dot(direction, axis), axis);
  };
  for (const Vector3& axis : box.axis) {
    if (!test(axis)) return SweepResult::Miss;
  }
  for (const Vector3& axis : other.axis) {
    if (!test(axis)) return SweepResult::Miss;
  }
  for (const Vector3& a : box.axis) {
    for (const Vector3& b : other.axis) {
      const Vector3 axis = Vector3::Cross(a, b);
      if (axis.SqrMagnitude() < kParallelSqr) continue;
      if (!test(axis)) return SweepResult::Miss;
    }
  }
  const SweepResult result = sweep.Finish(hit);
  if (result == SweepResult::Hit) {
    const Obb moved = Moved(box, direction * hit.distance);
    hit.point = CommonPoint(
        SupportCenter(other, hit.normal), [&](const Vector3& p) { return ClosestPointOnObb(other, p); },
        [&](const Vector3& p) { return ClosestPointOnObb(moved, p); });
  }
  return result;
}

SweepResult SweepObbTriangle(const Obb& box, const Vector3& direction, float maxDistance, const Vector3& a,
                             const Vector3& b, const Vector3& c, SweepHit& hit) {
  const Vector3 edges[3] = {b - a, c - b, a - c};
  const Vector3 normal = Vector3::Cross(edges[0], -edges[2]);
  const float scale = std::max(edges[0].SqrMagnitude(), edges[2].SqrMagnitude());
  // Zero-area (or non-finite) triangles have no plane and are never touched.
  if (!(normal.SqrMagnitude() > 1e-12f * scale * scale)) return SweepResult::Miss;

  AxisSweep sweep(maxDistance);
  const Vector3 pa = a - box.center;
  const Vector3 pb = b - box.center;
  const Vector3 pc = c - box.center;
  auto test = [&](const Vector3& axis) {
    const float da = Vector3::Dot(pa, axis);
    const float db = Vector3::Dot(pb, axis);
    const float dc = Vector3::Dot(pc, axis);
    const float r = Radius(box, axis);
    return sweep.Test(-r, r, std::min(da, std::min(db, dc)), std::max(da, std::max(db, dc)),
                      Vector3::Dot(direction, axis), axis);
  };
  if (!test(normal)) return SweepResult::Miss;
  for (const Vector3& axis : box.axis) {
    if (!test(axis)) return SweepResult::Miss;
  }
  for (const Vector3& boxAxis : box.axis) {
    for (const Vector3& edge : edges) {
      const Vector3 axis = Vector3::Cross(boxAxis, edge);
      if (axis.SqrMagnitude() < kParallelSqr * edge.SqrMagnitude()) continue;
      if (!test(axis)) return SweepResult::Miss;
    }
  }
  const SweepResult result = sweep.Finish(hit);
  if (result == SweepResult::Hit) {
    const Obb moved = Moved(box, direction * hit.distance);
    hit.point = CommonPoint(
        SupportCenter(moved, -hit.normal), [&](const Vector3& p) { return ClosestPointOnTriangle(p, a, b, c); },
        [&](const Vector3& p) { return ClosestPointOnObb(moved, p); });
  }
  return result;
}

SweepResult SweepObbSphere(const Obb& box, const Vector3& direction, float maxDistance, const Sphere& sphere,
                           SweepHit& hit) {
  // In the box's frame the sphere's centre moves against the box's motion,
  // and meets the box grown by the radius (rounded at edges and corners).
  const Vector3 rel = sphere.center - box.center;
  const Vector3 p{Vector3::Dot(rel, box.axis[0]), Vector3::Dot(rel, box.axis[1]), Vector3::Dot(rel, box.axis[2])};
  const Vector3 q{-Vector3::Dot(direction, box.axis[0]), -Vector3::Dot(direction, box.axis[1]),
                  -Vector3::Dot(direction, box.axis[2])};
  const Vector3 h = box.half;
  const float r = sphere.radius;
  const Vector3 nearest = Vector3::Max(-h, Vector3::Min(p, h));
  if ((p - nearest).SqrMagnitude() <= r * r) return SweepResult::StartsOverlapping;
  if (q.SqrMagnitude() == 0.0f) return SweepResult::Miss;

  // The grown box is the union of three slabs, twelve edge cylinders and
  // eight corner spheres; the first entry into the union is the first entry
  // into any of them. Cylinder caps lie inside the corner spheres.
  float t = kInfinity;
  for (int i = 0; i < 3; ++i) {
    Vector3 grown = h;
    grown[i] += r;
    t = std::min(t, EntryIntoBox(p, q, grown));
  }
  for (int corner = 0; corner < 8; ++corner) {
    const Vector3 c{corner & 1 ? h.x : -h.x, corner & 2 ? h.y : -h.y, corner & 4 ? h.z : -h.z};
    t = std::min(t, EntryIntoSphere(p, q, c, r));
  }
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    const int k = (i + 2) % 3;
    const float a = q[j] * q[j] + q[k] * q[k];
    if (a == 0.0f) continue;
    for (int signs = 0; signs < 4; ++signs) {
      const float x = p[j] - (signs & 1 ? h[j] : -h[j]);
      const float y = p[k] - (signs & 2 ? h[k] : -h[k]);
      const float c = x * x + y * y - r * r;
      if (c <= 0.0f) continue;
      const float b = x * q[j] + y * q[k];
      const float disc = b * b - a * c;
      if (b > 0.0f || disc < 0.0f) continue;
      const float te = (-b - std::sqrt(disc)) / a;
      if (std::abs(p[i] + q[i] * te) <= h[i]) t = std::min(t, te);
    }
  }
  if (!(t <= maxDistance)) return SweepResult::Miss;
  if (!(t > 0.0f)) return SweepResult::StartsOverlapping;
  const Obb moved = Moved(box, direction * t);
  hit.distance = t;
  hit.point = ClosestPointOnObb(moved, sphere.center);
  hit.normal = (hit.point - sphere.center).Normalized();
  if (hit.normal.SqrMagnitude() == 0.0f) hit.normal = -direction;
  return SweepResult::Hit;
}

// >>overlaps

bool OverlapObbObb(const Obb& a, const Obb& b) {
  SweepHit ignored;
  return SweepObbObb(a, Vector3::Zero(), 0.0f, b, ignored) == SweepResult::StartsOverlapping;
}

bool OverlapObbSphere(const Obb& box, const Sphere& sphere) {
  return (ClosestPointOnObb(box, sphere.center) - sphere.center).SqrMagnitude() <= sphere.radius * sphere.radius;
}

bool OverlapSphereSphere(const Sphere& a, const Sphere& b) {
  const float r = a.radius + b.radius;
  return (a.center - b.center).SqrMagnitude() <= r * r;
}

bool OverlapObbTriangle(const Obb& box, const Vector3& a, const Vector3& b, const Vector3& c) {
  SweepHit ignored;
  return SweepObbTriangle(box, Vector3::Zero(), 0.0f, a, b, c, ignored) == SweepResult::StartsOverlapping;
}

bool OverlapSphereTriangle(const Sphere& sphere, const Vector3& a, const Vector3& b, const Vector3& c) {
  return (ClosestPointOnTriangle(sphere.center, a, b, c) - sphere.center).SqrMagnitude() <=
         sphere.radius * sphere.radius;
}

// >>closest points

Vector3 ClosestPointOnObb(const Obb& box, const Vector3& p) {
  const Vector3 rel = p - box.center;
  Vector3 result = box.center;
  for (int i = 0; i < 3; ++i) {
    const float d = std::clamp(Vector3::Dot(rel, box.axis[i]), -box.half[i], box.half[i]);
    result += box.axis[i] * d;
  }
  return result;
}

Vector3 ClosestPointOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
  // By the Voronoi regions of the vertices, then the edges, then the face.
  const Vector3 ab = b - a;
  const Vector3 ac = c - a;
  const Vector3 ap = p - a;
  const float d1 = Vector3::Dot(ab, ap);
  const float d2 = Vector3::Dot(ac, ap);
  if (d1 <= 0.0f && d2 <= 0.0f) return a;
  const Vector3 bp = p - b;
  const float d3 = Vector3::Dot(ab, bp);
  const float d4 = Vector3::Dot(ac, bp);
  if (d3 >= 0.0f && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
  const Vector3 cp = p - c;
  const float d5 = Vector3::Dot(ab, cp);
  const float d6 = Vector3::Dot(ac, cp);
  if (d6 >= 0.0f && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const float sum = va + vb + vc;
  if (!(sum > 0.0f)) return a;  // degenerate
  return a + ab * (vb / sum) + ac * (vc / sum);
}

}  // namespace engine
