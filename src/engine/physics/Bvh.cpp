#include "engine/physics/Bvh.h"

#include <array>
#include <cmath>

namespace engine {
namespace {

constexpr int kBins = 16;
// Relative cost of visiting a node against testing one primitive.
constexpr float kTraversalCost = 1.0f;
// Past this depth the builder splits at the median, which bounds the depth.
constexpr int kSahDepth = 48;

struct Bin {
  Aabb box;
  uint32_t count = 0;
};

struct Task {
  uint32_t node;
  int depth;
};

}  // namespace

void Bvh::Build(std::span<const Aabb> boxes, uint32_t maxLeafSize, uint32_t batch) {
  _nodes.clear();
  _order.clear();
  const uint32_t n = static_cast<uint32_t>(boxes.size());
  if (n == 0) return;
  if (maxLeafSize < 1) maxLeafSize = 1;
  if (batch < 1) batch = 1;
  // The cost of testing n primitives, in tests of one batch.
  auto tests = [batch](uint32_t n) { return static_cast<float>((n + batch - 1) / batch); };
  _order.resize(n);
  std::vector<Vector3> centers(n);
  for (uint32_t i = 0; i < n; ++i) {
    _order[i] = i;
    centers[i] = boxes[i].Center();
  }
  _nodes.reserve(2 * static_cast<size_t>(n));
  _nodes.push_back({});
  _nodes[0].first = 0;
  _nodes[0].count = n;
  _nodes.push_back({});  // unused: keeps sibling pairs on cache lines

  std::vector<Task> tasks;
  tasks.push_back({0, 0});
  while (!tasks.empty()) {
    const Task task = tasks.back();
    tasks.pop_back();
    const uint32_t first = _nodes[task.node].first;
    const uint32_t count = _nodes[task.node].count;

    Aabb box;
    Aabb centroidBox;
    for (uint32_t i = first; i < first + count; ++i) {
      box.Grow(boxes[_order[i]]);
      centroidBox.Grow(centers[_order[i]]);
    }
    _nodes[task.node].lo = box.lo;
    _nodes[task.node].hi = box.hi;
    if (count <= 1) continue;

    // Best split over the three axes by the surface-area heuristic.
    int bestAxis = -1;
    int bestBin = 0;
    float bestCost = tests(count) * box.HalfArea();  // as a leaf
    const Vector3 extent = centroidBox.hi - centroidBox.lo;
    if (task.depth < kSahDepth) {
      for (int axis = 0; axis < 3; ++axis) {
        if (!(extent[axis] > 0.0f)) continue;
        std::array<Bin, kBins> bins{};
        const float scale = kBins / extent[axis];
        const float base = centroidBox.lo[axis];
        for (uint32_t i = first; i < first + count; ++i) {
          const uint32_t p = _order[i];
          const int b = std::min(kBins - 1, static_cast<int>((centers[p][axis] - base) * scale));
          bins[b].box.Grow(boxes[p]);
          ++bins[b].count;
        }
        std::array<float, kBins> rightCost{};
        Aabb right;
        uint32_t rightCount = 0;
        for (int b = kBins - 1; b > 0; --b) {
          right.Grow(bins[b].box);
          rightCount += bins[b].count;
          rightCost[b] = tests(rightCount) * right.HalfArea();
        }
        Aabb left;
        uint32_t leftCount = 0;
        for (int b = 0; b < kBins - 1; ++b) {
          left.Grow(bins[b].box);
          leftCount += bins[b].count;
          if (leftCount == 0 || leftCount == count) continue;
          const float cost = kTraversalCost * box.HalfArea() + tests(leftCount) * left.HalfArea() + rightCost[b + 1];
          if (cost < bestCost) {
            bestCost = cost;
            bestAxis = axis;
            bestBin = b;
          }
        }
      }
    }

    uint32_t middle = first;
    if (bestAxis >= 0) {
      const float scale = kBins / extent[bestAxis];
      const float base = centroidBox.lo[bestAxis];
      auto* begin = _order.data() + first;
      auto* split = std::partition(begin, begin + count, [&](uint32_t p) {
        return std::min(kBins - 1, static_cast<int>((centers[p][bestAxis] - base) * scale)) <= bestBin;
      });
      middle = static_cast<uint32_t>(split - _order.data());
    } else if (count > maxLeafSize) {
      // No split pays off, or the tree is deep: halve along the widest axis.
      int axis = 0;
      if (extent.y > extent[axis]) axis = 1;
      if (extent.z > extent[axis]) axis = 2;
      auto* begin = _order.data() + first;
      std::nth_element(begin, begin + count / 2, begin + count,
                       [&](uint32_t a, uint32_t b) { return centers[a][axis] < centers[b][axis]; });
      middle = first + count / 2;
    } else {
      continue;  // a leaf
    }
    if (middle == first || middle == first + count) middle = first + count / 2;

    const uint32_t left = static_cast<uint32_t>(_nodes.size());
    _nodes.push_back({});
    _nodes.push_back({});
    _nodes[left].first = first;
    _nodes[left].count = middle - first;
    _nodes[left + 1].first = middle;
    _nodes[left + 1].count = first + count - middle;
    _nodes[task.node].first = left;
    _nodes[task.node].count = 0;
    tasks.push_back({left + 1, task.depth + 1});
    tasks.push_back({left, task.depth + 1});
  }

  Pad();
}

void Bvh::Refit(std::span<const Aabb> boxes) {
  // Children always come after their parent, so one backward pass suffices.
  for (size_t i = _nodes.size(); i-- > 0;) {
    if (i == 1) continue;  // the unused slot
    BvhNode& node = _nodes[i];
    Aabb box;
    if (node.count > 0) {
      for (uint32_t k = node.first; k < node.first + node.count; ++k) box.Grow(boxes[_order[k]]);
    } else {
      box.Grow(Aabb{_nodes[node.first].lo, _nodes[node.first].hi});
      box.Grow(Aabb{_nodes[node.first + 1].lo, _nodes[node.first + 1].hi});
    }
    node.lo = box.lo;
    node.hi = box.hi;
  }
  Pad();
}

void Bvh::Pad() {
  if (_nodes.empty()) return;
  // Widen every node a little: a query lying exactly on a primitive's face
  // plane must not fall through a node plane by rounding. The padding goes on
  // after all bounds are known, so parents do not add up their children's.
  const Vector3 lo = _nodes[0].lo;
  const Vector3 hi = _nodes[0].hi;
  float scale = 0.0f;
  for (int axis = 0; axis < 3; ++axis) {
    scale = std::max(scale, hi[axis] - lo[axis]);
    scale = std::max(scale, std::max(std::abs(lo[axis]), std::abs(hi[axis])));
  }
  const float pad = scale * 4e-6f;
  for (BvhNode& node : _nodes) {
    node.lo -= Vector3{pad, pad, pad};
    node.hi += Vector3{pad, pad, pad};
  }
}

}  // namespace engine
