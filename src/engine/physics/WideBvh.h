#pragma once
// A wide bounding-volume hierarchy, collapsed from a binary one: each node
// holds the boxes of up to kWidth children side by side, so one ray is tested
// against four of them at once (with SSE where the processor has it). Used
// for mesh triangles and for the colliders of a scene: a wide node makes the
// path from root to leaf short. A leaf carries a tag from its owner, saying
// where its data lies. (Boxes quantised to fit one cache line were tried with
// four children: the decoding cost more than the smaller nodes saved. Fetching
// the nodes and leaves a ray would visit next ahead of use was tried too:
// with the nodes tested eight at a time it cost more than it saved.)

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/physics/Bvh.h"

namespace engine {

/// The boxes of up to kWidth children side by side, and their references.
struct alignas(64) WideBvhNode {
  static constexpr int kWidth = 8;
  static_assert(kWidth % 4 == 0, "children are tested four at a time");
  // plane[0]: the low corners of the child boxes, axis by axis; plane[1]: the high.
  float plane[2][3][kWidth];
  // Bits 28..31: primitive count of a leaf (0 for a node); bits 0..27: the
  // first primitive or the node index. Unused lanes have NaN boxes, which no
  // ray meets, and the reference kEmpty.
  uint32_t child[kWidth];
  // Of a leaf: the value its owner attached at build time.
  uint32_t tag[kWidth];
  static constexpr uint32_t kEmpty = 0xffffffffu;
  static constexpr int kCountShift = 28;
  static constexpr uint32_t kIndexMask = (1u << kCountShift) - 1;
};
static_assert(sizeof(WideBvhNode) == 32 * WideBvhNode::kWidth, "whole cache lines");

namespace wide_detail {
struct DefaultEntries;
}  // namespace wide_detail

class WideBvh {
 public:
  /// Attaches a value to a leaf of `count` primitives from `first` (called
  /// once per leaf, in an order that keeps neighbouring leaves together).
  using LeafTagger = std::function<uint32_t(uint32_t first, uint32_t count)>;

  /// Collapses a built binary tree (primitives stay in its leaf order).
  void Build(const Bvh& binary, const LeafTagger& tagLeaf = nullptr);
  bool Empty() const { return _nodes.empty() && _rootLeafCount == 0; }
  /// Whether the tree has no node, only a leaf of `count` primitives (0 when
  /// empty) from `first`, which Traverse hands on without a walk.
  bool LoneLeaf(uint32_t& first, uint32_t& count, uint32_t& tag) const {
    first = _rootLeafFirst;
    count = _rootLeafCount;
    tag = _rootLeafTag;
    return _nodes.empty();
  }
  /// Copies the bounds of the binary tree's nodes `changed` (refitted since
  /// the build, the shape unchanged) into the lanes that hold them.
  void Refit(const Bvh& binary, std::span<const uint32_t> changed);

  /// As Bvh::Traverse: leaves a ray (or a grown box along it) may touch,
  /// nearest first; leaf(first, count, tag, tMax) may lower tMax.
  /// `test` may replace the node test by one with the same results (one
  /// for a wider instruction set).
  template <bool kGrown, class Leaf, class NodeTest = wide_detail::DefaultEntries>
  void Traverse(const Vector3& origin, const Vector3& direction, float tMax, const Vector3& grow, Leaf&& leaf,
                NodeTest test = {}) const;

  /// Leaves whose boxes overlap `box`; stops when leaf returns true.
  template <class Leaf>
  void Overlap(const Aabb& box, Leaf&& leaf) const;

 private:
  uint32_t Collapse(const Bvh& binary, uint32_t node, const LeafTagger& tagLeaf);
  std::vector<WideBvhNode, CacheLineAllocator<WideBvhNode>> _nodes;
  // For each binary node, the wide node and lane that hold its box
  // (index * kWidth + lane), or kEmpty for nodes opened in the collapse.
  std::vector<uint32_t> _laneOf;
  // A binary tree with a single leaf has no interior node to collapse.
  uint32_t _rootLeafFirst = 0;
  uint32_t _rootLeafCount = 0;
  uint32_t _rootLeafTag = 0;
};

namespace wide_detail {

constexpr int kWidth = WideBvhNode::kWidth;

// A ray, or a box of half size `grow` moving along it, set up for slab
// tests: on each axis it meets the near plane (the low one when moving up the
// axis) before the far one, so no min and max are needed to order them.
template <bool kGrown>
struct Slabs {
  Vector3 origin;
  Vector3 inv;
  int near[3];      // 0 or 1, as WideBvhNode::plane
  Vector3 nearPad;  // the grown box meets the near plane this much early
  Slabs(const Vector3& o, const Vector3& direction, const Vector3& grow)
      : origin(o), inv{1.0f / direction.x, 1.0f / direction.y, 1.0f / direction.z} {
    for (int axis = 0; axis < 3; ++axis) {
      // A direction of -0 has an inverse of -inf: it moves down.
      near[axis] = inv[axis] < 0.0f ? 1 : 0;
      nearPad[axis] = near[axis] ? grow[axis] : -grow[axis];
    }
  }
};

// Entry distances into the child boxes; bit i of the result is set when the
// ray meets child i within [0, tMax]. (Where a plane and the origin coincide
// on an axis the ray runs along, 0 * inf gives NaN and the lane may go either
// way: the boxes are padded, so nothing in them can be touched there.)
template <bool kGrown>
inline unsigned Entries(const WideBvhNode& n, const Slabs<kGrown>& ray, float tMax, float* entries) {
#if defined(__SSE2__)
  unsigned mask = 0;
  for (int group = 0; group < kWidth; group += 4) {
    __m128 enter = _mm_setzero_ps();
    __m128 exit = _mm_set1_ps(tMax);
    for (int axis = 0; axis < 3; ++axis) {
      __m128 near = _mm_load_ps(n.plane[ray.near[axis]][axis] + group);
      __m128 far = _mm_load_ps(n.plane[1 - ray.near[axis]][axis] + group);
      if constexpr (kGrown) {
        near = _mm_add_ps(near, _mm_set1_ps(ray.nearPad[axis]));
        far = _mm_sub_ps(far, _mm_set1_ps(ray.nearPad[axis]));
      }
      const __m128 origin = _mm_set1_ps(ray.origin[axis]);
      const __m128 scale = _mm_set1_ps(ray.inv[axis]);
      enter = _mm_max_ps(enter, _mm_mul_ps(_mm_sub_ps(near, origin), scale));
      exit = _mm_min_ps(exit, _mm_mul_ps(_mm_sub_ps(far, origin), scale));
    }
    // A NaN lane (an unused one) stays NaN through every axis (min and max
    // return their second operand then), and fails the comparison.
    _mm_store_ps(entries + group, enter);
    mask |= static_cast<unsigned>(_mm_movemask_ps(_mm_cmple_ps(enter, exit))) << group;
  }
  return mask;
#else
  unsigned mask = 0;
  for (int i = 0; i < kWidth; ++i) {
    if (n.child[i] == WideBvhNode::kEmpty) continue;
    float enter = 0.0f;
    float exit = tMax;
    for (int axis = 0; axis < 3; ++axis) {
      float near = n.plane[ray.near[axis]][axis][i];
      float far = n.plane[1 - ray.near[axis]][axis][i];
      if constexpr (kGrown) {
        near += ray.nearPad[axis];
        far -= ray.nearPad[axis];
      }
      enter = std::max(enter, (near - ray.origin[axis]) * ray.inv[axis]);
      exit = std::min(exit, (far - ray.origin[axis]) * ray.inv[axis]);
    }
    entries[i] = enter;
    if (enter <= exit) mask |= 1u << i;
  }
  return mask;
#endif
}

/// The node test Traverse uses unless told otherwise.
struct DefaultEntries {
  template <bool kGrown>
  unsigned operator()(const WideBvhNode& n, const Slabs<kGrown>& ray, float tMax, float* entries) const {
    return Entries<kGrown>(n, ray, tMax, entries);
  }
};

}  // namespace wide_detail

template <bool kGrown, class Leaf, class NodeTest>
void WideBvh::Traverse(const Vector3& origin, const Vector3& direction, float tMax, const Vector3& grow,
                       Leaf&& leaf, NodeTest test) const {
  if (_nodes.empty()) {
    if (_rootLeafCount > 0) leaf(_rootLeafFirst, _rootLeafCount, _rootLeafTag, tMax);
    return;
  }
  const wide_detail::Slabs<kGrown> ray(origin, direction, grow);
  struct Entry {
    uint32_t child;  // as WideBvhNode::child
    uint32_t tag;
    float t;
  };
  Entry stack[(wide_detail::kWidth - 1) * Bvh::kMaxDepth + 1];
  int top = 0;
  const WideBvhNode* nodes = _nodes.data();
  uint32_t current = 0;
  for (;;) {
    const WideBvhNode& node = nodes[current];
    alignas(32) float t[wide_detail::kWidth];  // a whole AVX register
    unsigned mask = test(node, ray, tMax, t);
    Entry next;
    if (mask) {
      // Go on with the nearest hit child; push the others farthest first, so
      // that the nearer come off the stack first.
      int i = __builtin_ctz(mask);
      mask &= mask - 1;
      next = {node.child[i], node.tag[i], t[i]};
      const int base = top;
      if (mask && !(mask & (mask - 1))) {
        // Two hit children, the most common case after one: the farther
        // waits, as the loop below would put it, without the loop.
        i = __builtin_ctz(mask);
        Entry e{node.child[i], node.tag[i], t[i]};
        if (e.t < next.t) std::swap(e, next);
        stack[top++] = e;
        mask = 0;
      }
      while (mask) {
        i = __builtin_ctz(mask);
        mask &= mask - 1;
        Entry e{node.child[i], node.tag[i], t[i]};
        if (e.t < next.t) std::swap(e, next);
        int at = top++;
        while (at > base && stack[at - 1].t < e.t) {
          stack[at] = stack[at - 1];
          --at;
        }
        stack[at] = e;
      }
    } else {
      do {
        if (top == 0) return;
        next = stack[--top];
      } while (next.t > tMax);
    }
    while (next.child >> WideBvhNode::kCountShift) {
      leaf(next.child & WideBvhNode::kIndexMask, next.child >> WideBvhNode::kCountShift, next.tag, tMax);
      do {
        if (top == 0) return;
        next = stack[--top];
      } while (next.t > tMax);
    }
    current = next.child;
  }
}

template <class Leaf>
void WideBvh::Overlap(const Aabb& box, Leaf&& leaf) const {
  if (_nodes.empty()) {
    if (_rootLeafCount > 0) leaf(_rootLeafFirst, _rootLeafCount);
    return;
  }
  uint32_t stack[(wide_detail::kWidth - 1) * Bvh::kMaxDepth + 1];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const WideBvhNode& node = _nodes[stack[--top]];
    for (int i = 0; i < wide_detail::kWidth; ++i) {
      const uint32_t child = node.child[i];
      if (child == WideBvhNode::kEmpty) continue;
      bool overlaps = true;
      for (int axis = 0; axis < 3 && overlaps; ++axis) {
        overlaps = box.lo[axis] <= node.plane[1][axis][i] && box.hi[axis] >= node.plane[0][axis][i];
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
