#include "engine/physics/MeshBvh.h"

#include <algorithm>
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

// Leaves hold up to this many triangles: a few packets, tested four at a time.
constexpr uint32_t kLeafSize = 8;

#if defined(__SSE2__)
// A ray's coordinates, each repeated across the four lanes.
struct RayLanes {
  __m128 o[3];
  __m128 d[3];
  RayLanes(const Vector3& origin, const Vector3& direction) {
    for (int axis = 0; axis < 3; ++axis) {
      o[axis] = _mm_set1_ps(origin[axis]);
      d[axis] = _mm_set1_ps(direction[axis]);
    }
  }
};

// The lanes of a packet that RayTriangleFront could accept within `limit`:
// the same operations in the same order, so the same numbers, four at a time.
// Sets t and det for the caller's last steps.
inline unsigned PacketCandidates(const TrianglePacket& tri, const RayLanes& ray, float limit, __m128& t,
                                 __m128& det) {
  const __m128 e1x = _mm_load_ps(tri.e1[0]), e1y = _mm_load_ps(tri.e1[1]), e1z = _mm_load_ps(tri.e1[2]);
  const __m128 e2x = _mm_load_ps(tri.e2[0]), e2y = _mm_load_ps(tri.e2[1]), e2z = _mm_load_ps(tri.e2[2]);
  const __m128 dx = ray.d[0], dy = ray.d[1], dz = ray.d[2];
  // p = cross(direction, e2); det = dot(e1, p)
  const __m128 px = _mm_sub_ps(_mm_mul_ps(dy, e2z), _mm_mul_ps(dz, e2y));
  const __m128 py = _mm_sub_ps(_mm_mul_ps(dz, e2x), _mm_mul_ps(dx, e2z));
  const __m128 pz = _mm_sub_ps(_mm_mul_ps(dx, e2y), _mm_mul_ps(dy, e2x));
  det = _mm_add_ps(_mm_add_ps(_mm_mul_ps(e1x, px), _mm_mul_ps(e1y, py)), _mm_mul_ps(e1z, pz));
  // s = origin - v0; u = dot(s, p)
  const __m128 sx = _mm_sub_ps(ray.o[0], _mm_load_ps(tri.v0[0]));
  const __m128 sy = _mm_sub_ps(ray.o[1], _mm_load_ps(tri.v0[1]));
  const __m128 sz = _mm_sub_ps(ray.o[2], _mm_load_ps(tri.v0[2]));
  const __m128 u = _mm_add_ps(_mm_add_ps(_mm_mul_ps(sx, px), _mm_mul_ps(sy, py)), _mm_mul_ps(sz, pz));
  // q = cross(s, e1); v = dot(direction, q); t = dot(e2, q)
  const __m128 qx = _mm_sub_ps(_mm_mul_ps(sy, e1z), _mm_mul_ps(sz, e1y));
  const __m128 qy = _mm_sub_ps(_mm_mul_ps(sz, e1x), _mm_mul_ps(sx, e1z));
  const __m128 qz = _mm_sub_ps(_mm_mul_ps(sx, e1y), _mm_mul_ps(sy, e1x));
  const __m128 v = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, qx), _mm_mul_ps(dy, qy)), _mm_mul_ps(dz, qz));
  t = _mm_add_ps(_mm_add_ps(_mm_mul_ps(e2x, qx), _mm_mul_ps(e2y, qy)), _mm_mul_ps(e2z, qz));
  // The scalar test's rejections, written as they are so that NaN lanes
  // fare the same: !(det > 0), u < 0, u > det, v < 0, u + v > det,
  // !(t > 0), t > limit * det.
  const __m128 zero = _mm_setzero_ps();
  __m128 reject = _mm_or_ps(_mm_cmplt_ps(u, zero), _mm_cmpgt_ps(u, det));
  reject = _mm_or_ps(reject, _mm_cmplt_ps(v, zero));
  reject = _mm_or_ps(reject, _mm_cmpgt_ps(_mm_add_ps(u, v), det));
  reject = _mm_or_ps(reject, _mm_cmpgt_ps(t, _mm_mul_ps(_mm_set1_ps(limit), det)));
  const __m128 accept = _mm_and_ps(_mm_cmpgt_ps(det, zero), _mm_cmpgt_ps(t, zero));
  return static_cast<unsigned>(_mm_movemask_ps(_mm_andnot_ps(reject, accept)));
}
#endif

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
  binary.Build(boxes, kLeafSize, 4);
  result->_triangles.resize(triangles.size());
  const auto& order = binary.Order();
  for (size_t i = 0; i < order.size(); ++i) {
    result->_triangles[i] = triangles[order[i]];
    result->_bounds.Grow(boxes[order[i]]);
  }
  auto& packets = result->_packets;
  packets.reserve(triangles.size() / 2 + 1);
  result->_bvh.Build(binary, [&](uint32_t first, uint32_t count) {
    const uint32_t tag = static_cast<uint32_t>(packets.size());
    for (uint32_t i = 0; i < count; i += 4) {
      TrianglePacket& packet = packets.emplace_back();
      for (uint32_t lane = 0; lane < 4; ++lane) {
        const bool used = i + lane < count;
        const Triangle& tri = result->_triangles[first + std::min(i + lane, count - 1)];
        for (int axis = 0; axis < 3; ++axis) {
          packet.v0[axis][lane] = used ? tri.v0[axis] : 0.0f;
          packet.e1[axis][lane] = used ? tri.e1[axis] : 0.0f;
          packet.e2[axis][lane] = used ? tri.e2[axis] : 0.0f;
        }
        packet.index[lane] = used ? tri.index : -1;
      }
    }
    return tag;
  });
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
                      MeshRayHit& hit) const {
  float best = maxDistance;
#if defined(__SSE2__)
  const TrianglePacket* packets = _packets.data();
  const TrianglePacket* bestPacket = nullptr;
  int bestLane = 0;
  const RayLanes ray(origin, direction);
  auto prefetch = [packets](uint32_t tag, uint32_t count) {
    const char* bytes = reinterpret_cast<const char*>(packets + tag);
    const size_t size = (count + 3) / 4 * sizeof(TrianglePacket);
    for (size_t offset = 0; offset < size; offset += 64) _mm_prefetch(bytes + offset, _MM_HINT_T0);
    _mm_prefetch(bytes + size - 1, _MM_HINT_T0);
  };
  auto leaf = [&](uint32_t, uint32_t count, uint32_t tag, float& limit) {
    for (const TrianglePacket* packet = packets + tag; packet < packets + tag + (count + 3) / 4; ++packet) {
      __m128 t, det;
      unsigned candidates = PacketCandidates(*packet, ray, limit, t, det);
      if (!candidates) continue;
      alignas(16) float ts[4], dets[4];
      _mm_store_ps(ts, t);
      _mm_store_ps(dets, det);
      // In lane order, with the scalar test's last steps: the same hits as
      // testing the triangles one by one.
      while (candidates) {
        const int lane = __builtin_ctz(candidates);
        candidates &= candidates - 1;
        if (ts[lane] > limit * dets[lane]) continue;
        const float distance = ts[lane] / dets[lane];
        if (!(distance > 0.0f && distance <= limit)) continue;
        limit = distance;
        best = distance;
        bestPacket = packet;
        bestLane = lane;
      }
    }
  };
  _bvh.Traverse<false>(origin, direction, maxDistance, Vector3{}, leaf, prefetch);
  if (!bestPacket) return false;
  // The packet is in the cache, the triangle list may not be.
  const Vector3 e1{bestPacket->e1[0][bestLane], bestPacket->e1[1][bestLane], bestPacket->e1[2][bestLane]};
  const Vector3 e2{bestPacket->e2[0][bestLane], bestPacket->e2[1][bestLane], bestPacket->e2[2][bestLane]};
  hit.index = bestPacket->index[bestLane];
  hit.normal = Vector3::Cross(e1, e2);
#else
  const Triangle* triangles = _triangles.data();
  const Triangle* bestTriangle = nullptr;
  _bvh.Traverse<false>(origin, direction, maxDistance, Vector3{},
                       [&](uint32_t first, uint32_t count, uint32_t, float& limit) {
                         for (uint32_t i = first; i < first + count; ++i) {
                           float t;
                           if (RayTriangleFront(origin, direction, triangles[i], limit, t)) {
                             limit = t;
                             best = t;
                             bestTriangle = &triangles[i];
                           }
                         }
                       });
  if (!bestTriangle) return false;
  hit.index = bestTriangle->index;
  hit.normal = Vector3::Cross(bestTriangle->e1, bestTriangle->e2);
#endif
  maxDistance = best;
  return true;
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
  _bvh.Traverse<true>(origin, localDirection, maxDistance, grow, [&](uint32_t first, uint32_t count, uint32_t,
                                                                       float& limit) {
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
