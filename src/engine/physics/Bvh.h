#pragma once
// A bounding-volume hierarchy over boxes: binned surface-area heuristic build,
// 32-byte nodes, children stored side by side, and front-to-back traversal.
// Used over a mesh's triangles and over a scene's colliders.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

#include "platform/math.h"

namespace engine {

using platform::Vector3;

/// Asks the system to back [p, p + bytes) with huge pages; a hint only.
void AdviseHugePages(void* p, size_t bytes);

struct Aabb {
  Vector3 lo{kEmpty, kEmpty, kEmpty};
  Vector3 hi{-kEmpty, -kEmpty, -kEmpty};
  static constexpr float kEmpty = 3.0e38f;

  void Grow(const Vector3& p) {
    lo = Vector3::Min(lo, p);
    hi = Vector3::Max(hi, p);
  }
  void Grow(const Aabb& b) {
    lo = Vector3::Min(lo, b.lo);
    hi = Vector3::Max(hi, b.hi);
  }
  bool IsEmpty() const { return lo.x > hi.x; }
  Vector3 Center() const { return (lo + hi) * 0.5f; }
  float HalfArea() const {
    const Vector3 e = hi - lo;
    return IsEmpty() ? 0.0f : e.x * e.y + e.y * e.z + e.z * e.x;
  }
  bool Overlaps(const Aabb& b) const {
    return lo.x <= b.hi.x && hi.x >= b.lo.x && lo.y <= b.hi.y && hi.y >= b.lo.y && lo.z <= b.hi.z && hi.z >= b.lo.z;
  }
};

/// Interior nodes have count 0 and their children at first and first + 1;
/// leaves hold `count` primitives from `first` in the primitive order.
struct BvhNode {
  Vector3 lo;
  uint32_t first = 0;
  Vector3 hi;
  uint32_t count = 0;
};
static_assert(sizeof(BvhNode) == 32);

/// Allocates on cache-line boundaries, so that two sibling nodes share a line.
/// Blocks of 2 MiB and more go on huge pages where the system offers them:
/// rays jump about such trees, and small pages would cost them a page-table
/// walk at almost every node.
template <class T>
struct CacheLineAllocator {
  using value_type = T;
  static constexpr std::align_val_t kAlignment{64};
  static constexpr size_t kHugePage = size_t{2} << 20;
  CacheLineAllocator() = default;
  template <class U>
  CacheLineAllocator(const CacheLineAllocator<U>&) {}
  T* allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes < kHugePage) return static_cast<T*>(::operator new(bytes, kAlignment));
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = ::operator new(rounded, std::align_val_t{kHugePage});
    AdviseHugePages(p, rounded);
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) {
    if (n * sizeof(T) < kHugePage) {
      ::operator delete(p, kAlignment);
    } else {
      ::operator delete(p, std::align_val_t{kHugePage});
    }
  }
  friend bool operator==(const CacheLineAllocator&, const CacheLineAllocator&) { return true; }
};

class Bvh {
 public:
  /// The deepest a tree gets: the builder falls back to median splits well before.
  static constexpr int kMaxDepth = 96;

  /// Builds over `boxes`; leaves hold at most maxLeafSize primitives, which
  /// are tested `batch` at a time (a leaf's cost counts whole batches).
  void Build(std::span<const Aabb> boxes, uint32_t maxLeafSize, uint32_t batch = 1);
  /// Recomputes node bounds bottom-up from new primitive boxes (same order).
  void Refit(std::span<const Aabb> boxes);
  /// Recomputes the bounds of the leaf holding the primitive at `position`
  /// in leaf order, and of its ancestors up to the first that keeps its
  /// bounds; appends each node whose bounds changed to `changed`. The same
  /// bounds as Refit gives but for the padding, which stays as it was until
  /// the root outgrows it (then it refits the whole tree and returns true).
  bool RefitPath(uint32_t position, std::span<const Aabb> boxes, std::vector<uint32_t>& changed);
  /// The surface-area cost of the tree, relative to its root's area: how
  /// many nodes and primitives an average ray meets. Kept up by refits.
  double Cost() const;
  /// Cost() when the tree was last built.
  double BuiltCost() const { return _builtCost; }

  bool Empty() const { return _nodes.empty(); }
  const std::vector<BvhNode, CacheLineAllocator<BvhNode>>& Nodes() const { return _nodes; }
  /// Primitive indices in leaf order.
  const std::vector<uint32_t>& Order() const { return _order; }
  Aabb Bounds() const { return Empty() ? Aabb{} : Aabb{_nodes[0].lo, _nodes[0].hi}; }

  /// Visits the leaves that a ray (or a box of half size `grow` moved along
  /// the ray) may touch, nearest first. `leaf(first, count, tMax)` may lower
  /// tMax; leaves beyond it are skipped. `direction` need not be unit length.
  template <bool kGrown, class Leaf>
  void Traverse(const Vector3& origin, const Vector3& direction, float tMax, const Vector3& grow, Leaf&& leaf) const;

  /// Visits the leaves whose boxes overlap `box`; stops when leaf returns true.
  template <class Leaf>
  void Overlap(const Aabb& box, Leaf&& leaf) const;

 private:
  void Pad();
  float PadFor(const Vector3& lo, const Vector3& hi) const;
  double Weighted(const BvhNode& node) const;
  double FullCost() const;
  void Link();
  // Node 0 is the root and node 1 unused: siblings start at even indices.
  std::vector<BvhNode, CacheLineAllocator<BvhNode>> _nodes;
  std::vector<uint32_t> _order;
  float _pad = 0.0f;
  // Sum of the nodes' weighted areas (see Cost), and its value at the build.
  double _areaSum = 0.0;
  double _builtCost = 0.0;
  // Made at the first path refit, so trees that are never refitted (meshes)
  // do not carry them: each node's parent, and each position's leaf.
  std::vector<uint32_t> _parents;
  std::vector<uint32_t> _leafOf;
};

namespace bvh_detail {

// Entry distance of a ray into a node box, or a negative value on a miss.
// Division by zero gives infinities, which the min/max order absorbs.
template <bool kGrown>
inline float Entry(const BvhNode& n, const Vector3& o, const Vector3& inv, float tMax, const Vector3& grow) {
  Vector3 lo = n.lo;
  Vector3 hi = n.hi;
  if constexpr (kGrown) {
    lo -= grow;
    hi += grow;
  }
  const float x0 = (lo.x - o.x) * inv.x, x1 = (hi.x - o.x) * inv.x;
  const float y0 = (lo.y - o.y) * inv.y, y1 = (hi.y - o.y) * inv.y;
  const float z0 = (lo.z - o.z) * inv.z, z1 = (hi.z - o.z) * inv.z;
  const float enter = std::max(std::max(std::min(x0, x1), std::min(y0, y1)), std::max(std::min(z0, z1), 0.0f));
  const float exit = std::min(std::min(std::max(x0, x1), std::max(y0, y1)), std::min(std::max(z0, z1), tMax));
  return enter <= exit ? enter : -1.0f;
}

}  // namespace bvh_detail

template <bool kGrown, class Leaf>
void Bvh::Traverse(const Vector3& origin, const Vector3& direction, float tMax, const Vector3& grow,
                   Leaf&& leaf) const {
  if (_nodes.empty()) return;
  const Vector3 inv{1.0f / direction.x, 1.0f / direction.y, 1.0f / direction.z};
  struct Entry {
    uint32_t node;
    float t;
  };
  Entry stack[kMaxDepth + 2];
  int top = 0;
  const BvhNode* nodes = _nodes.data();
  float t = bvh_detail::Entry<kGrown>(nodes[0], origin, inv, tMax, grow);
  if (t < 0.0f) return;
  stack[top++] = {0, t};
  while (top > 0) {
    const Entry entry = stack[--top];
    if (entry.t > tMax) continue;
    const BvhNode* node = &nodes[entry.node];
    while (node->count == 0) {
      const uint32_t left = node->first;
      const float tl = bvh_detail::Entry<kGrown>(nodes[left], origin, inv, tMax, grow);
      const float tr = bvh_detail::Entry<kGrown>(nodes[left + 1], origin, inv, tMax, grow);
      if (tl < 0.0f && tr < 0.0f) {
        node = nullptr;
        break;
      }
      if (tl < 0.0f) {
        node = &nodes[left + 1];
      } else if (tr < 0.0f) {
        node = &nodes[left];
      } else if (tl <= tr) {
        stack[top++] = {left + 1, tr};
        node = &nodes[left];
      } else {
        stack[top++] = {left, tl};
        node = &nodes[left + 1];
      }
    }
    if (node) leaf(node->first, node->count, tMax);
  }
}

template <class Leaf>
void Bvh::Overlap(const Aabb& box, Leaf&& leaf) const {
  if (_nodes.empty()) return;
  uint32_t stack[kMaxDepth + 2];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const BvhNode& node = _nodes[stack[--top]];
    if (!box.Overlaps(Aabb{node.lo, node.hi})) continue;
    if (node.count > 0) {
      if (leaf(node.first, node.count)) return;
    } else {
      stack[top++] = node.first + 1;
      stack[top++] = node.first;
    }
  }
}

}  // namespace engine
