#include "engine/physics/MeshBvh.h"

#include <cmath>
#include <unordered_map>

namespace engine {
namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vector3 Abs(const Vector3& v) { return {std::abs(v.x), std::abs(v.y), std::abs(v.z)}; }

struct CacheEntry {
  uint64_t version = 0;
  std::weak_ptr<const MeshBvh> bvh;
};

uint64_t Key(platform::ObjectId id) { return (static_cast<uint64_t>(id.index) << 32) | id.generation; }

}  // namespace

std::shared_ptr<const MeshBvh> MeshBvh::Build(const platform::Mesh& mesh) {
  auto result = std::make_shared<MeshBvh>();
  const auto& vertices = mesh.Vertices();
  const auto& indices = mesh.Triangles();
  const size_t vertexCount = vertices.size();
  std::vector<Triangle> triangles;
  std::vector<Aabb> boxes;
  triangles.reserve(indices.size() / 3);
  boxes.reserve(indices.size() / 3);
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const int32_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
    // Vertices may have been replaced by fewer since the triangles were set.
    if (i0 < 0 || i1 < 0 || i2 < 0) continue;
    if (static_cast<size_t>(i0) >= vertexCount || static_cast<size_t>(i1) >= vertexCount ||
        static_cast<size_t>(i2) >= vertexCount) {
      continue;
    }
    const Vector3 a = vertices[i0], b = vertices[i1], c = vertices[i2];
    if (!Finite(a) || !Finite(b) || !Finite(c)) continue;
    const Vector3 e1 = b - a;
    const Vector3 e2 = c - a;
    const float area = Vector3::Cross(e1, e2).SqrMagnitude();
    if (!(area > 1e-20f * e1.SqrMagnitude() * e2.SqrMagnitude()) || !std::isfinite(area)) continue;
    triangles.push_back({a, e1, e2, static_cast<int32_t>(t / 3)});
    Aabb box;
    box.Grow(a);
    box.Grow(b);
    box.Grow(c);
    boxes.push_back(box);
  }
  Bvh binary;
  binary.Build(boxes, 4);
  result->_bvh.Build(binary);
  result->_triangles.resize(triangles.size());
  const auto& order = binary.Order();
  for (size_t i = 0; i < order.size(); ++i) {
    result->_triangles[i] = triangles[order[i]];
    result->_bounds.Grow(boxes[order[i]]);
  }
  return result;
}

std::shared_ptr<const MeshBvh> MeshBvh::Acquire(const platform::Mesh& mesh) {
  // Keyed by object id: a destroyed mesh's slot comes back with a new generation.
  static std::unordered_map<uint64_t, CacheEntry> cache;
  CacheEntry& entry = cache[Key(mesh.Id())];
  if (entry.version == mesh.Version()) {
    if (auto shared = entry.bvh.lock()) return shared;
  }
  auto built = Build(mesh);
  entry.version = mesh.Version();
  entry.bvh = built;
  std::erase_if(cache, [](const auto& item) { return item.second.bvh.expired(); });
  return built;
}

bool MeshBvh::Raycast(const Vector3& origin, const Vector3& direction, float& maxDistance,
                      uint32_t& triangle) const {
  bool found = false;
  float best = maxDistance;
  const Triangle* triangles = _triangles.data();
  _bvh.Traverse<false>(origin, direction, maxDistance, Vector3{}, [&](uint32_t first, uint32_t count, float& limit) {
    for (uint32_t i = first; i < first + count; ++i) {
      float t;
      if (RayTriangleFront(origin, direction, triangles[i], limit, t)) {
        limit = t;
        best = t;
        triangle = i;
        found = true;
      }
    }
  }, triangles, sizeof(Triangle));
  if (found) maxDistance = best;
  return found;
}

SweepResult MeshBvh::Sweep(const Obb& box, const Vector3& direction, float maxDistance, const Affine& toWorld,
                           const Affine& toLocal, SweepHit& hit, int32_t& triangleIndex) const {
  // The box in mesh space is a parallelepiped; the tree is searched with its
  // bounding box, and each candidate triangle is tested exactly in world space.
  Vector3 grow;
  for (int i = 0; i < 3; ++i) grow += Abs(toLocal.Vector(box.axis[i] * box.half[i]));
  const Vector3 origin = toLocal.Point(box.center);
  const Vector3 localDirection = toLocal.Vector(direction);
  bool overlapping = false;
  bool found = false;
  _bvh.Traverse<true>(origin, localDirection, maxDistance, grow, [&](uint32_t first, uint32_t count, float& limit) {
    for (uint32_t i = first; i < first + count; ++i) {
      const Triangle& tri = _triangles[i];
      const Vector3 a = toWorld.Point(tri.v0);
      const Vector3 b = a + toWorld.Vector(tri.e1);
      const Vector3 c = a + toWorld.Vector(tri.e2);
      SweepHit candidate;
      const SweepResult result = SweepObbTriangle(box, direction, limit, a, b, c, candidate);
      if (result == SweepResult::StartsOverlapping) {
        overlapping = true;
        limit = -1.0f;  // ends the search
        return;
      }
      const bool front = Vector3::Dot(Vector3::Cross(tri.e1, tri.e2), localDirection) < 0.0f;
      if (result == SweepResult::Hit && front) {
        limit = candidate.distance;
        hit = candidate;
        triangleIndex = tri.index;
        found = true;
      }
    }
  });
  if (overlapping) return SweepResult::StartsOverlapping;
  return found ? SweepResult::Hit : SweepResult::Miss;
}

template <class Touches>
bool MeshBvh::AnyTriangleTouches(const Aabb& localBox, const Affine& toWorld, Touches touches) const {
  bool touching = false;
  _bvh.Overlap(localBox, [&](uint32_t first, uint32_t count) {
    for (uint32_t i = first; i < first + count; ++i) {
      const Triangle& tri = _triangles[i];
      const Vector3 a = toWorld.Point(tri.v0);
      if (touches(a, a + toWorld.Vector(tri.e1), a + toWorld.Vector(tri.e2))) {
        touching = true;
        return true;
      }
    }
    return false;
  });
  return touching;
}

bool MeshBvh::Overlaps(const Obb& box, const Affine& toWorld, const Affine& toLocal) const {
  Vector3 grow;
  for (int i = 0; i < 3; ++i) grow += Abs(toLocal.Vector(box.axis[i] * box.half[i]));
  const Vector3 center = toLocal.Point(box.center);
  return AnyTriangleTouches(Aabb{center - grow, center + grow}, toWorld,
                            [&](const Vector3& a, const Vector3& b, const Vector3& c) {
                              return OverlapObbTriangle(box, a, b, c);
                            });
}

bool MeshBvh::Overlaps(const Sphere& sphere, const Affine& toWorld, const Affine& toLocal) const {
  // The sphere in mesh space is an ellipsoid; row i of the inverse map bounds axis i.
  Vector3 grow;
  for (int i = 0; i < 3; ++i) {
    const Vector3 row{toLocal.column[0][i], toLocal.column[1][i], toLocal.column[2][i]};
    grow[i] = sphere.radius * row.Magnitude();
  }
  const Vector3 center = toLocal.Point(sphere.center);
  return AnyTriangleTouches(Aabb{center - grow, center + grow}, toWorld,
                            [&](const Vector3& a, const Vector3& b, const Vector3& c) {
                              return OverlapSphereTriangle(sphere, a, b, c);
                            });
}

}  // namespace engine
