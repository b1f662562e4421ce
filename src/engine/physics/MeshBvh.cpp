#include "engine/physics/MeshBvh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_map>

#include "engine/core/Context.h"
#include "engine/physics/WideBvhAvx2.h"

namespace engine {
namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vector3 Abs(const Vector3& v) { return {std::abs(v.x), std::abs(v.y), std::abs(v.z)}; }

struct CacheEntry {
  uint64_t version = 0;
  std::weak_ptr<const MeshBvh> bvh;
};

// Keyed by object id, so one cache per context.
struct BvhCache {
  std::unordered_map<uint64_t, CacheEntry> entries;
};

uint64_t Key(platform::ObjectId id) { return (static_cast<uint64_t>(id.index) << 32) | id.generation; }

// Leaves hold up to this many triangles: two packets, which AVX2 tests in one
// step, so the tree counts a leaf's cost by eight triangles at a time. (Leaves
// of up to 15 cost more time in triangle tests than they saved in nodes.)
constexpr uint32_t kLeafSize = 8;
constexpr uint32_t kLeafBatch = 8;

#if defined(__SSE2__)
// A ray set up for the watertight test. Its numbers are spread across the
// lanes where a test uses them: set up here, the AVX2 path paid for the SSE
// copies on every ray, while most of its leaves take eight lanes.
struct RayLanes {
  TriangleRay ray;
  float origin[3];  // the origin's coordinates, as x, y, z of the ray's frame
  RayLanes(const Vector3& from, const Vector3& direction)
      : ray(from, direction), origin{from[ray.kx], from[ray.ky], from[ray.kz]} {}
};

// The lanes of a packet that RayTriangleFront could accept within `limit`:
// the same operations in the same order, so the same numbers, four at a time.
// Sets t and det for the caller's last steps. Lanes with a zero weight are
// left to the scalar test, which works those out again in double (`exact`).
inline unsigned PacketCandidates(const TrianglePacket& tri, const RayLanes& ray, float limit, __m128& t,
                                 __m128& det, unsigned& exact) {
  const __m128 ox = _mm_set1_ps(ray.origin[0]), oy = _mm_set1_ps(ray.origin[1]), oz = _mm_set1_ps(ray.origin[2]);
  const __m128 sx = _mm_set1_ps(ray.ray.sx), sy = _mm_set1_ps(ray.ray.sy), sz = _mm_set1_ps(ray.ray.sz);
  __m128 x[3], y[3], z[3];
  for (int corner = 0; corner < 3; ++corner) {
    z[corner] = _mm_sub_ps(_mm_load_ps(tri.v[corner][ray.ray.kz]), oz);
    x[corner] = _mm_sub_ps(_mm_sub_ps(_mm_load_ps(tri.v[corner][ray.ray.kx]), ox), _mm_mul_ps(sx, z[corner]));
    y[corner] = _mm_sub_ps(_mm_sub_ps(_mm_load_ps(tri.v[corner][ray.ray.ky]), oy), _mm_mul_ps(sy, z[corner]));
  }
  const __m128 u = _mm_sub_ps(_mm_mul_ps(x[2], y[1]), _mm_mul_ps(y[2], x[1]));
  const __m128 v = _mm_sub_ps(_mm_mul_ps(x[0], y[2]), _mm_mul_ps(y[0], x[2]));
  const __m128 w = _mm_sub_ps(_mm_mul_ps(x[1], y[0]), _mm_mul_ps(y[1], x[0]));
  const __m128 zero = _mm_setzero_ps();
  exact = static_cast<unsigned>(_mm_movemask_ps(
      _mm_or_ps(_mm_or_ps(_mm_cmpeq_ps(u, zero), _mm_cmpeq_ps(v, zero)), _mm_cmpeq_ps(w, zero))));
  det = _mm_add_ps(_mm_add_ps(u, v), w);
  t = _mm_add_ps(_mm_add_ps(_mm_mul_ps(u, _mm_mul_ps(sz, z[0])), _mm_mul_ps(v, _mm_mul_ps(sz, z[1]))),
                 _mm_mul_ps(w, _mm_mul_ps(sz, z[2])));
  // The scalar test's rejections, written as they are so that NaN lanes
  // fare the same: u < 0, v < 0, w < 0, !(det > 0), !(t > 0), t > limit * det.
  __m128 reject = _mm_or_ps(_mm_or_ps(_mm_cmplt_ps(u, zero), _mm_cmplt_ps(v, zero)), _mm_cmplt_ps(w, zero));
  reject = _mm_or_ps(reject, _mm_cmpgt_ps(t, _mm_mul_ps(_mm_set1_ps(limit), det)));
  const __m128 accept = _mm_and_ps(_mm_cmpgt_ps(det, zero), _mm_cmpgt_ps(t, zero));
  return static_cast<unsigned>(_mm_movemask_ps(_mm_andnot_ps(reject, accept))) & ~exact;
}

// A packet's triangle, one corner at a time.
inline Vector3 Corner(const TrianglePacket& packet, int corner, int lane) {
  return {packet.v[corner][0][lane], packet.v[corner][1][lane], packet.v[corner][2][lane]};
}
#endif

#if DUOSCOPE_AVX2_RAYS
bool HasAvx2() { return kAvx2Rays; }

// PacketCandidates for two packets side by side, eight lanes in one go
// (lane i in packet i / 4), with the same operations in the same order.
__attribute__((target("avx2"))) inline __m256 LoadPair(const TrianglePacket* packet, int corner, int axis) {
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(packet[0].v[corner][axis])),
                              _mm_load_ps(packet[1].v[corner][axis]), 1);
}

__attribute__((target("avx2"))) inline unsigned PacketPairCandidates(const TrianglePacket* packet,
                                                                      const RayLanes& ray, float limit, float* ts,
                                                                      float* dets, unsigned& exact) {
  const __m256 ox = _mm256_set1_ps(ray.origin[0]);
  const __m256 oy = _mm256_set1_ps(ray.origin[1]);
  const __m256 oz = _mm256_set1_ps(ray.origin[2]);
  const __m256 sx = _mm256_set1_ps(ray.ray.sx), sy = _mm256_set1_ps(ray.ray.sy), sz = _mm256_set1_ps(ray.ray.sz);
  __m256 x[3], y[3], z[3];
  for (int corner = 0; corner < 3; ++corner) {
    z[corner] = _mm256_sub_ps(LoadPair(packet, corner, ray.ray.kz), oz);
    x[corner] = _mm256_sub_ps(_mm256_sub_ps(LoadPair(packet, corner, ray.ray.kx), ox), _mm256_mul_ps(sx, z[corner]));
    y[corner] = _mm256_sub_ps(_mm256_sub_ps(LoadPair(packet, corner, ray.ray.ky), oy), _mm256_mul_ps(sy, z[corner]));
  }
  const __m256 u = _mm256_sub_ps(_mm256_mul_ps(x[2], y[1]), _mm256_mul_ps(y[2], x[1]));
  const __m256 v = _mm256_sub_ps(_mm256_mul_ps(x[0], y[2]), _mm256_mul_ps(y[0], x[2]));
  const __m256 w = _mm256_sub_ps(_mm256_mul_ps(x[1], y[0]), _mm256_mul_ps(y[1], x[0]));
  const __m256 zero = _mm256_setzero_ps();
  exact = static_cast<unsigned>(_mm256_movemask_ps(_mm256_or_ps(
      _mm256_or_ps(_mm256_cmp_ps(u, zero, _CMP_EQ_OQ), _mm256_cmp_ps(v, zero, _CMP_EQ_OQ)),
      _mm256_cmp_ps(w, zero, _CMP_EQ_OQ))));
  const __m256 det = _mm256_add_ps(_mm256_add_ps(u, v), w);
  const __m256 t =
      _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(u, _mm256_mul_ps(sz, z[0])), _mm256_mul_ps(v, _mm256_mul_ps(sz, z[1]))),
                    _mm256_mul_ps(w, _mm256_mul_ps(sz, z[2])));
  __m256 reject = _mm256_or_ps(_mm256_or_ps(_mm256_cmp_ps(u, zero, _CMP_LT_OQ), _mm256_cmp_ps(v, zero, _CMP_LT_OQ)),
                               _mm256_cmp_ps(w, zero, _CMP_LT_OQ));
  reject = _mm256_or_ps(reject, _mm256_cmp_ps(t, _mm256_mul_ps(_mm256_set1_ps(limit), det), _CMP_GT_OQ));
  const __m256 accept = _mm256_and_ps(_mm256_cmp_ps(det, zero, _CMP_GT_OQ), _mm256_cmp_ps(t, zero, _CMP_GT_OQ));
  _mm256_store_ps(ts, t);
  _mm256_store_ps(dets, det);
  return static_cast<unsigned>(_mm256_movemask_ps(_mm256_andnot_ps(reject, accept))) & ~exact;
}
#else
bool HasAvx2() { return false; }
#endif

}  // namespace

#if DUOSCOPE_AVX2_RAYS
const bool kAvx2Rays = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0 && !std::getenv("DUOSCOPE_PHYSICS_SSE_ONLY");
}();
#endif

std::shared_ptr<const MeshBvh> MeshBvh::Build(const platform::Mesh& mesh) {
  auto result = std::make_shared<MeshBvh>();
  const auto& vertices = mesh.Vertices();
  const auto& indices = mesh.Triangles();
  const size_t vertexCount = vertices.size();
  // Sized for every triangle and cut to the ones kept: filled in place.
  std::vector<Triangle> triangles(indices.size() / 3);
  std::vector<Aabb> boxes(indices.size() / 3);
  size_t kept = 0;
  Aabb bounds;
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
    triangles[kept] = {a, b, c, static_cast<int32_t>(t / 3)};
    Aabb& box = boxes[kept++];
    box.lo = Vector3::Min(a, Vector3::Min(b, c));
    box.hi = Vector3::Max(a, Vector3::Max(b, c));
    bounds.Grow(box);
  }
  triangles.resize(kept);
  boxes.resize(kept);
  result->_bounds = bounds;
  Bvh binary;
  binary.Build(boxes, kLeafSize, kLeafBatch);
  result->_triangles.resize(triangles.size());
  const auto& order = binary.Order();
  for (size_t i = 0; i < order.size(); ++i) result->_triangles[i] = triangles[order[i]];
  auto& packets = result->_packets;
  packets.reserve(triangles.size() / 2 + 1);
  result->_bvh.Build(binary, [&](uint32_t first, uint32_t count) {
    const uint32_t tag = static_cast<uint32_t>(packets.size());
    for (uint32_t i = 0; i < count; i += 4) {
      TrianglePacket& packet = packets.emplace_back();
      for (uint32_t lane = 0; lane < 4; ++lane) {
        const bool used = i + lane < count;
        const Triangle& tri = result->_triangles[first + std::min(i + lane, count - 1)];
        const Vector3 corners[3] = {tri.v0, tri.v1, tri.v2};
        for (int corner = 0; corner < 3; ++corner) {
          for (int axis = 0; axis < 3; ++axis) {
            packet.v[corner][axis][lane] = used ? corners[corner][axis] : std::numeric_limits<float>::quiet_NaN();
          }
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
  auto& cache = Context::Current().State<BvhCache>().entries;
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

template <class NodeTest, bool kPairs>
inline bool MeshBvh::RaycastWith(const Vector3& origin, const Vector3& direction, float& maxDistance,
                                 MeshRayHit& hit) const {
  float best = maxDistance;
#if defined(__SSE2__)
  const TrianglePacket* packets = _packets.data();
  const TrianglePacket* bestPacket = nullptr;
  int bestLane = 0;
  const RayLanes ray(origin, direction);
  // Lanes of packets from `first` on (lane i in packet i / 4), in lane
  // order, with the scalar test's last steps: the same hits as testing the
  // triangles one by one. Out of line: few leaves get here, and its two
  // inlined copies cost the traversal loop registers.
  auto accept = [&](const TrianglePacket* first, unsigned lanes, unsigned exact, const float* ts, const float* dets,
                    float& limit) __attribute__((noinline)) {
    while (lanes) {
      const int i = __builtin_ctz(lanes);
      lanes &= lanes - 1;
      const TrianglePacket* packet = first + i / 4;
      const int lane = i % 4;
      float distance;
      if (exact >> i & 1) {
        if (!RayTriangleFront(ray.ray, Corner(*packet, 0, lane), Corner(*packet, 1, lane), Corner(*packet, 2, lane),
                              limit, distance)) {
          continue;
        }
      } else {
        if (ts[i] > limit * dets[i]) continue;
        distance = ts[i] / dets[i];
        if (!(distance > 0.0f && distance <= limit)) continue;
      }
      limit = distance;
      best = distance;
      bestPacket = packet;
      bestLane = lane;
    }
  };
  auto leaf = [&](uint32_t, uint32_t count, uint32_t tag, float& limit) {
    const TrianglePacket* packet = packets + tag;
    const TrianglePacket* const end = packet + (count + 3) / 4;
    if constexpr (kPairs) {
      for (; packet + 1 < end; packet += 2) {
        alignas(32) float ts[8], dets[8];
        unsigned exact;
        const unsigned candidates = PacketPairCandidates(packet, ray, limit, ts, dets, exact);
        if (candidates | exact) accept(packet, candidates | exact, exact, ts, dets, limit);
      }
    }
    for (; packet < end; ++packet) {
      __m128 t, det;
      unsigned exact;
      const unsigned candidates = PacketCandidates(*packet, ray, limit, t, det, exact);
      if (!(candidates | exact)) continue;
      alignas(16) float ts[4], dets[4];
      _mm_store_ps(ts, t);
      _mm_store_ps(dets, det);
      accept(packet, candidates | exact, exact, ts, dets, limit);
    }
  };
  _bvh.Traverse<false>(origin, direction, maxDistance, Vector3{}, leaf, NodeTest{});
  if (!bestPacket) return false;
  // The packet's corners are in the cache, the triangle list may not be.
  const Vector3 v0 = Corner(*bestPacket, 0, bestLane);
  hit.index = bestPacket->index[bestLane];
  hit.normal = Vector3::Cross(Corner(*bestPacket, 1, bestLane) - v0, Corner(*bestPacket, 2, bestLane) - v0);
#else
  const Triangle* triangles = _triangles.data();
  const Triangle* bestTriangle = nullptr;
  const TriangleRay ray(origin, direction);
  _bvh.Traverse<false>(origin, direction, maxDistance, Vector3{},
                       [&](uint32_t first, uint32_t count, uint32_t, float& limit) {
                         for (uint32_t i = first; i < first + count; ++i) {
                           float t;
                           const Triangle& tri = triangles[i];
                           if (RayTriangleFront(ray, tri.v0, tri.v1, tri.v2, limit, t)) {
                             limit = t;
                             best = t;
                             bestTriangle = &triangles[i];
                           }
                         }
                       },
                       NodeTest{});
  if (!bestTriangle) return false;
  hit.index = bestTriangle->index;
  hit.normal = Vector3::Cross(bestTriangle->E1(), bestTriangle->E2());
#endif
  maxDistance = best;
  return true;
}

#if DUOSCOPE_AVX2_RAYS
// The same steps with nodes and pairs of packets tested eight lanes wide.
// AVX2 brings no fused multiply-add, so every number is the same as on the
// SSE path (and the compiler has no FMA to contract into).
__attribute__((target("avx2"), flatten)) bool MeshBvh::RaycastAvx2(const Vector3& origin, const Vector3& direction,
                                                                   float& maxDistance, MeshRayHit& hit) const {
  return RaycastWith<Avx2Entries, true>(origin, direction, maxDistance, hit);
}
#else
bool MeshBvh::RaycastAvx2(const Vector3& origin, const Vector3& direction, float& maxDistance,
                          MeshRayHit& hit) const {
  return RaycastWith<wide_detail::DefaultEntries, false>(origin, direction, maxDistance, hit);
}
#endif

// Apart from the dispatch, so that the dispatch needs no stack frame of its own.
__attribute__((noinline)) bool MeshBvh::RaycastSse(const Vector3& origin, const Vector3& direction,
                                                   float& maxDistance, MeshRayHit& hit) const {
  return RaycastWith<wide_detail::DefaultEntries, false>(origin, direction, maxDistance, hit);
}

bool MeshBvh::Raycast(const Vector3& origin, const Vector3& direction, float& maxDistance, MeshRayHit& hit) const {
  return HasAvx2() ? RaycastAvx2(origin, direction, maxDistance, hit) : RaycastSse(origin, direction, maxDistance, hit);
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
      const Vector3 b = a + toWorld.Vector(tri.E1());
      const Vector3 c = a + toWorld.Vector(tri.E2());
      SweepHit candidate;
      const SweepResult result = SweepObbTriangle(box, direction, limit, a, b, c, candidate);
      if (result == SweepResult::StartsOverlapping) {
        overlapping = true;
        limit = -1.0f;  // ends the search
        return;
      }
      const bool front = Vector3::Dot(Vector3::Cross(tri.E1(), tri.E2()), localDirection) < 0.0f;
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
      if (touches(a, a + toWorld.Vector(tri.E1()), a + toWorld.Vector(tri.E2()))) {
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
