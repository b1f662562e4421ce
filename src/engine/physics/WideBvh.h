#pragma once
// A four-wide bounding-volume hierarchy, collapsed from a binary one: each
// node holds the boxes of up to four children side by side, so one ray is
// tested against all four at once (with SSE where the processor has it).
// Used for mesh triangles, where a ray's time goes mostly into waiting for
// tree nodes from memory: the nodes and triangles a ray will visit next are
// fetched ahead. (Boxes quantised to fit one cache line were tried: the
// decoding cost more than the smaller nodes saved.)

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/physics/Bvh.h"

namespace engine {

/// The boxes of up to four children side by side, and their references:
/// two cache lines per node.
struct alignas(64) WideBvhNode {
  float lo[3][4];
  float hi[3][4];
  // Bits 28..31: primitive count of a leaf (0 for a node); bits 0..27: the
  // first primitive or the node index. Unused lanes have NaN boxes, which no
  // ray meets, and the reference kEmpty.
  uint32_t child[4];
  uint32_t spare[4];
  static constexpr uint32_t kEmpty = 0xffffffffu;
  static constexpr int kCountShift = 28;
  static constexpr uint32_t kIndexMask = (1u << kCountShift) - 1;
};
static_assert(sizeof(WideBvhNode) == 128, "two cache lines");

class WideBvh {
 public:
  /// Collapses a built binary tree (primitives stay in its leaf order).
  void Build(const Bvh& binary);
  bool Empty() const { return _nodes.empty(); }

  /// As Bvh::Traverse: leaves a ray (or a grown box along it) may touch,
  /// nearest first; leaf(first, count, tMax) may lower tMax. `primitives`
  /// (with `stride` bytes per primitive) is where the leaves' data lives, to
  /// fetch it ahead of use; null skips that.
  template <bool kGrown, class Leaf>
  void Traverse(const Vector3& origin, const Vector3& direction, float tMax, const Vector3& grow, Leaf&& leaf,
                const void* primitives = nullptr, size_t stride = 0) const;

  /// Leaves whose boxes overlap `box`; stops when leaf returns true.
  template <class Leaf>
  void Overlap(const Aabb& box, Leaf&& leaf) const;

 private:
  uint32_t Collapse(const Bvh& binary, uint32_t node);
  std::vector<WideBvhNode, CacheLineAllocator<WideBvhNode>> _nodes;
  // A binary tree with a single leaf has no interior node to collapse.
  uint32_t _rootLeafFirst = 0;
  uint32_t _rootLeafCount = 0;
};

namespace wide_detail {

// Entry distances into the four child boxes; bit i of the result is set
// when the ray meets child i within [0, tMax].
template <bool kGrown>
inline int Entries(const WideBvhNode& n, const Vector3& o, const Vector3& inv, float tMax, const Vector3& grow,
                   float* entries) {
#if defined(__SSE2__)
  __m128 enter = _mm_setzero_ps();
  __m128 exit = _mm_set1_ps(tMax);
  for (int axis = 0; axis < 3; ++axis) {
    __m128 lo = _mm_load_ps(n.lo[axis]);
    __m128 hi = _mm_load_ps(n.hi[axis]);
    if constexpr (kGrown) {
      lo = _mm_sub_ps(lo, _mm_set1_ps(grow[axis]));
      hi = _mm_add_ps(hi, _mm_set1_ps(grow[axis]));
    }
    const __m128 origin = _mm_set1_ps(o[axis]);
    const __m128 scale = _mm_set1_ps(inv[axis]);
    const __m128 t0 = _mm_mul_ps(_mm_sub_ps(lo, origin), scale);
    const __m128 t1 = _mm_mul_ps(_mm_sub_ps(hi, origin), scale);
    enter = _mm_max_ps(enter, _mm_min_ps(t0, t1));
    exit = _mm_min_ps(exit, _mm_max_ps(t0, t1));
  }
  // A NaN lane stays NaN through every axis (min and max return their
  // second operand then), and fails the comparison.
  _mm_storeu_ps(entries, enter);
  return _mm_movemask_ps(_mm_cmple_ps(enter, exit));
#else
  int mask = 0;
  for (int i = 0; i < 4; ++i) {
    if (n.child[i] == WideBvhNode::kEmpty) continue;
    float enter = 0.0f;
    float exit = tMax;
    for (int axis = 0; axis < 3; ++axis) {
      float lo = n.lo[axis][i];
      float hi = n.hi[axis][i];
      if constexpr (kGrown) {
        lo -= grow[axis];
        hi += grow[axis];
      }
      const float t0 = (lo - o[axis]) * inv[axis];
      const float t1 = (hi - o[axis]) * inv[axis];
      enter = std::max(enter, std::min(t0, t1));
      exit = std::min(exit, std::max(t0, t1));
    }
    entries[i] = enter;
    if (enter <= exit) mask |= 1 << i;
  }
  return mask;
#endif
}

}  // namespace wide_detail

template <bool kGrown, class Leaf>
void WideBvh::Traverse(const Vector3& origin, const Vector3& direction, float tMax, const Vector3& grow,
                       Leaf&& leaf, [[maybe_unused]] const void* primitives,
                       [[maybe_unused]] size_t stride) const {
  if (_nodes.empty()) {
    if (_rootLeafCount > 0) leaf(_rootLeafFirst, _rootLeafCount, tMax);
    return;
  }
  const Vector3 inv{1.0f / direction.x, 1.0f / direction.y, 1.0f / direction.z};
  struct Entry {
    uint32_t ref;
    uint32_t count;  // 0: a node; otherwise a leaf of this many primitives
    float t;
  };
  Entry stack[4 * Bvh::kMaxDepth];
  int top = 0;
  stack[top++] = {0, 0, 0.0f};
  const WideBvhNode* nodes = _nodes.data();
  while (top > 0) {
    const Entry entry = stack[--top];
    if (entry.t > tMax) continue;
    if (entry.count > 0) {
      leaf(entry.ref, entry.count, tMax);
      continue;
    }
    const WideBvhNode& node = nodes[entry.ref];
    alignas(16) float t[4];
    int mask = wide_detail::Entries<kGrown>(node, origin, inv, tMax, grow, t);
    // Push the hit children farthest first, so the nearest is taken next.
    Entry hits[4];
    int n = 0;
    while (mask) {
      const int i = __builtin_ctz(static_cast<unsigned>(mask));
      mask &= mask - 1;
      Entry e{node.child[i] & WideBvhNode::kIndexMask, node.child[i] >> WideBvhNode::kCountShift, t[i]};
#if defined(__SSE2__)
      // Incoherent rays miss the cache on most nodes: ask for them early.
      if (e.count == 0) {
        _mm_prefetch(reinterpret_cast<const char*>(&nodes[e.ref]), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(&nodes[e.ref]) + 64, _MM_HINT_T0);
      } else if (primitives) {
        const char* first = static_cast<const char*>(primitives) + e.ref * stride;
        for (size_t offset = 0; offset < e.count * stride; offset += 64) {
          _mm_prefetch(first + offset, _MM_HINT_T0);
        }
      }
#endif
      int at = n++;
      while (at > 0 && hits[at - 1].t < e.t) {
        hits[at] = hits[at - 1];
        --at;
      }
      hits[at] = e;
    }
    for (int i = 0; i < n; ++i) stack[top++] = hits[i];
  }
}

template <class Leaf>
void WideBvh::Overlap(const Aabb& box, Leaf&& leaf) const {
  if (_nodes.empty()) {
    if (_rootLeafCount > 0) leaf(_rootLeafFirst, _rootLeafCount);
    return;
  }
  uint32_t stack[4 * Bvh::kMaxDepth];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const WideBvhNode& node = _nodes[stack[--top]];
    for (int i = 0; i < 4; ++i) {
      const uint32_t child = node.child[i];
      if (child == WideBvhNode::kEmpty) continue;
      bool overlaps = true;
      for (int axis = 0; axis < 3 && overlaps; ++axis) {
        overlaps = box.lo[axis] <= node.hi[axis][i] && box.hi[axis] >= node.lo[axis][i];
      }
      if (!overlaps) continue;
      const uint32_t count = child >> WideBvhNode::kCountShift;
      if (count > 0) {
        if (leaf(child & WideBvhNode::kIndexMask, count)) return;
      } else {
        stack[top++] = child;
      }
    }
  }
}

}  // namespace engine
