#include <utility>

#include "platform/math.h"

namespace platform {

// Slab test: clip the ray's parameter range against each pair of faces.
bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
  Vector3 lo = Min();
  Vector3 hi = Max();
  float tEnter = -Mathf::Infinity;
  float tExit = Mathf::Infinity;
  for (int axis = 0; axis < 3; ++axis) {
    float o = ray.origin[axis];
    float d = ray.direction[axis];
    if (d == 0.0f) {
      // Parallel to this slab: inside it for the whole ray, or never.
      if (o < lo[axis] || o > hi[axis]) return false;
      continue;
    }
    float t1 = (lo[axis] - o) / d;
    float t2 = (hi[axis] - o) / d;
    if (t1 > t2) std::swap(t1, t2);
    tEnter = Mathf::Max(tEnter, t1);
    tExit = Mathf::Min(tExit, t2);
    if (tEnter > tExit) return false;
  }
  if (tExit < 0.0f) return false;  // the box is behind the origin
  distance = Mathf::Max(tEnter, 0.0f);
  return true;
}

}  // namespace platform
