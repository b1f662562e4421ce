#include "engine/physics/Bvh.h"

#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace engine {

void AdviseHugePages([[maybe_unused]] void* p, [[maybe_unused]] size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  madvise(p, bytes, MADV_HUGEPAGE);
#endif
}

namespace {

constexpr int kBins = 16;
constexpr int kFewBins = 8;
constexpr uint32_t kFewBinsBelow = 64;
// Relative cost of visiting a node against testing one primitive.
constexpr float kTraversalCost = 1.0f;
// Past this depth the builder splits at the median, which bounds the depth.
constexpr int kSahDepth = 48;
// Nodes this large bin their primitives into two sets of bins.
constexpr uint32_t kPairedBinning = 64;
// A path refit keeps the padding until the root's scale asks for this much more.
constexpr float kPadSlack = 1.01f;

// Four floats, with SSE where the processor has it: the builder's boxes are
// grown and binned three axes at a time.
struct alignas(16) F4 {
#if defined(__SSE2__)
  __m128 v;
  static F4 Load(const float* p) { return {_mm_load_ps(p)}; }
  static F4 Set(float x) { return {_mm_set1_ps(x)}; }
  static F4 Set(const Vector3& a) { return {_mm_setr_ps(a.x, a.y, a.z, 0.0f)}; }
  friend F4 Min(F4 a, F4 b) { return {_mm_min_ps(a.v, b.v)}; }
  friend F4 Max(F4 a, F4 b) { return {_mm_max_ps(a.v, b.v)}; }
  friend F4 operator+(F4 a, F4 b) { return {_mm_add_ps(a.v, b.v)}; }
  friend F4 operator-(F4 a, F4 b) { return {_mm_sub_ps(a.v, b.v)}; }
  friend F4 operator*(F4 a, F4 b) { return {_mm_mul_ps(a.v, b.v)}; }
  // Lane 3 cleared.
  F4 Xyz() const { return {_mm_and_ps(v, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)))}; }
  void Truncate(int32_t out[4]) const { _mm_store_si128(reinterpret_cast<__m128i*>(out), _mm_cvttps_epi32(v)); }
  Vector3 ToVector3() const {
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    return {f[0], f[1], f[2]};
  }
  // x * y + y * z + z * x of the first three lanes.
  float PairProducts() const {
    const __m128 yzx = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 p = _mm_mul_ps(v, yzx);
    const __m128 sum = _mm_add_ss(_mm_add_ss(p, _mm_shuffle_ps(p, p, 1)), _mm_movehl_ps(p, p));
    return _mm_cvtss_f32(sum);
  }
#else
  float v[4];
  static F4 Load(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
  static F4 Set(float x) { return {{x, x, x, x}}; }
  static F4 Set(const Vector3& a) { return {{a.x, a.y, a.z, 0.0f}}; }
  template <class Op>
  static F4 Each(F4 a, F4 b, Op op) {
    return {{op(a.v[0], b.v[0]), op(a.v[1], b.v[1]), op(a.v[2], b.v[2]), op(a.v[3], b.v[3])}};
  }
  // As SSE's min and max: the second operand when the comparison fails.
  friend F4 Min(F4 a, F4 b) { return Each(a, b, [](float x, float y) { return x < y ? x : y; }); }
  friend F4 Max(F4 a, F4 b) { return Each(a, b, [](float x, float y) { return x > y ? x : y; }); }
  friend F4 operator+(F4 a, F4 b) { return Each(a, b, [](float x, float y) { return x + y; }); }
  friend F4 operator-(F4 a, F4 b) { return Each(a, b, [](float x, float y) { return x - y; }); }
  friend F4 operator*(F4 a, F4 b) { return Each(a, b, [](float x, float y) { return x * y; }); }
  F4 Xyz() const { return {{v[0], v[1], v[2], 0.0f}}; }
  void Truncate(int32_t out[4]) const {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<int32_t>(v[i]);
  }
  Vector3 ToVector3() const { return {v[0], v[1], v[2]}; }
  float PairProducts() const { return v[0] * v[1] + v[1] * v[2] + v[2] * v[0]; }
#endif
};

struct Box4 {
  F4 lo = F4::Set(Aabb::kEmpty);
  F4 hi = F4::Set(-Aabb::kEmpty);
  void Grow(const Box4& b) {
    lo = Min(lo, b.lo);
    hi = Max(hi, b.hi);
  }
  void Grow(F4 p) {
    lo = Min(lo, p);
    hi = Max(hi, p);
  }
  Aabb ToAabb() const { return {lo.ToVector3(), hi.ToVector3()}; }
  /// As Aabb::HalfArea: zero for an empty box.
  float HalfArea() const {
    const float area = (hi - lo).PairProducts();
    return area > 0.0f ? area : 0.0f;
  }
};

// A primitive while the tree is built: its box with its index beside the
// low corner. Kept side by side and partitioned in place, so that each pass
// reads memory in order.
struct alignas(32) PrimRef {
  float lo[3];
  uint32_t index;
  float hi[3];
  float unused = 0.0f;

  Box4 Box() const { return {F4::Load(lo).Xyz(), F4::Load(hi)}; }
  // Twice the centre: it is only ever compared and binned.
  F4 Centroid2() const { return F4::Load(lo).Xyz() + F4::Load(hi); }
};

// A node still to be split: its primitives' box, and the box of their centres.
struct Task {
  uint32_t node;
  int depth;
  Box4 box;
  Box4 centroids;
};

// Where a centre falls among the bins, on all three axes at once.
struct Binner {
  F4 base;
  F4 scale;
  int bins;
  Binner(const Box4& centroids, int binCount) : base(centroids.lo), bins(binCount) {
    const Aabb c = centroids.ToAabb();
    Vector3 s;
    for (int axis = 0; axis < 3; ++axis) {
      const float extent = c.hi[axis] - c.lo[axis];
      s[axis] = extent > 0.0f ? static_cast<float>(bins) / extent : 0.0f;
    }
    scale = F4::Set(s);
  }
  bool Splits(int axis) const { return ScaleOf(axis) > 0.0f; }
  float ScaleOf(int axis) const { return scale.ToVector3()[axis]; }
  void Bins(F4 centroid, int32_t out[4]) const {
    // Clamped before truncating, so that a huge quotient stays in range.
    Min((centroid - base) * scale, F4::Set(static_cast<float>(bins - 1))).Truncate(out);
  }
};

struct Bin {
  Box4 box;
  uint32_t count = 0;
};

}  // namespace

void Bvh::Build(std::span<const Aabb> boxes, uint32_t maxLeafSize, uint32_t batch) {
  _nodes.clear();
  _order.clear();
  _parents.clear();
  _leafOf.clear();
  _areaSum = _builtCost = 0.0;
  const uint32_t n = static_cast<uint32_t>(boxes.size());
  if (n == 0) return;
  if (maxLeafSize < 1) maxLeafSize = 1;
  // The cost of testing n primitives, in tests of one batch (a power of two).
  uint32_t batchShift = 0;
  while ((2u << batchShift) <= batch) ++batchShift;
  const uint32_t batchSize = 1u << batchShift;
  auto tests = [batchShift](uint32_t n) { return static_cast<float>((n + (1u << batchShift) - 1) >> batchShift); };
  std::vector<PrimRef> refs(n);
  Task root{0, 0, {}, {}};
  for (uint32_t i = 0; i < n; ++i) {
    const Aabb& b = boxes[i];
    refs[i] = {{b.lo.x, b.lo.y, b.lo.z}, i, {b.hi.x, b.hi.y, b.hi.z}};
    root.box.Grow(refs[i].Box());
    root.centroids.Grow(refs[i].Centroid2());
  }
  _nodes.reserve(2 * static_cast<size_t>(n));
  _nodes.push_back({});
  _nodes[0].first = 0;
  _nodes[0].count = n;
  _nodes.push_back({});  // unused: keeps sibling pairs on cache lines

  std::vector<Task> tasks;
  tasks.push_back(root);
  while (!tasks.empty()) {
    const Task task = tasks.back();
    tasks.pop_back();
    const uint32_t first = _nodes[task.node].first;
    const uint32_t count = _nodes[task.node].count;
    const Aabb box = task.box.ToAabb();
    _nodes[task.node].lo = box.lo;
    _nodes[task.node].hi = box.hi;
    // A node of at most one batch is a leaf: no split can cost less than
    // testing the batch.
    if (count <= 1 || (count <= batchSize && count <= maxLeafSize)) continue;

    // Best split over the three axes by the surface-area heuristic, all
    // three binned in one pass.
    int bestAxis = -1;
    int bestBin = 0;
    const float area = task.box.HalfArea();
    float bestCost = tests(count) * area;  // as a leaf
    // Small nodes have few primitives to place: fewer bins do as well there.
    const Binner binner(task.centroids, count <= kFewBinsBelow ? kFewBins : kBins);
    const int binCount = binner.bins;
    PrimRef* const begin = refs.data() + first;
    PrimRef* const end = begin + count;
    if (task.depth < kSahDepth) {
      Bin bins[3][kBins];
      alignas(16) int32_t at[4];
      auto binOne = [&](const PrimRef& ref, Bin (&into)[3][kBins]) {
        const Box4 b = ref.Box();
        binner.Bins(b.lo + b.hi, at);
        for (int axis = 0; axis < 3; ++axis) {
          Bin& bin = into[axis][at[axis]];
          bin.box.Grow(b);
          ++bin.count;
        }
      };
      const PrimRef* ref = begin;
      if (count >= kPairedBinning) {
        // A second set of bins for every other primitive, so that neighbours
        // falling into the same bin do not wait for each other; merged after.
        Bin odd[3][kBins];
        for (; ref + 1 < end; ref += 2) {
          binOne(ref[0], bins);
          binOne(ref[1], odd);
        }
        for (int axis = 0; axis < 3; ++axis) {
          for (int b = 0; b < binCount; ++b) {
            bins[axis][b].box.Grow(odd[axis][b].box);
            bins[axis][b].count += odd[axis][b].count;
          }
        }
      }
      for (; ref < end; ++ref) binOne(*ref, bins);
      for (int axis = 0; axis < 3; ++axis) {
        if (!binner.Splits(axis)) continue;
        float rightCost[kBins];
        Box4 right;
        uint32_t rightCount = 0;
        for (int b = binCount - 1; b > 0; --b) {
          right.Grow(bins[axis][b].box);
          rightCount += bins[axis][b].count;
          rightCost[b] = tests(rightCount) * right.HalfArea();
        }
        Box4 left;
        uint32_t leftCount = 0;
        for (int b = 0; b < binCount - 1; ++b) {
          left.Grow(bins[axis][b].box);
          leftCount += bins[axis][b].count;
          if (leftCount == 0 || leftCount == count) continue;
          const float cost = kTraversalCost * area + tests(leftCount) * left.HalfArea() + rightCost[b + 1];
          if (cost < bestCost) {
            bestCost = cost;
            bestAxis = axis;
            bestBin = b;
          }
        }
      }
    }

    Task children[2] = {{0, task.depth + 1, {}, {}}, {0, task.depth + 1, {}, {}}};
    auto add = [&](int side, const PrimRef& ref) {
      const Box4 b = ref.Box();
      children[side].box.Grow(b);
      children[side].centroids.Grow(b.lo + b.hi);
    };
    PrimRef* split;
    if (bestAxis >= 0) {
      // Partition in place, growing each side's boxes on the way.
      auto goesLeft = [&](const PrimRef& ref) {
        alignas(16) int32_t at[4];
        binner.Bins(ref.Centroid2(), at);
        return at[bestAxis] <= bestBin;
      };
      // Each side's boxes in locals, which stay in registers: grown in the
      // children's tasks they went through memory at every primitive.
      Box4 leftBox, leftCentroids, rightBox, rightCentroids;
      auto grow = [](Box4& box, Box4& centroids, const PrimRef& ref) {
        const Box4 b = ref.Box();
        box.Grow(b);
        centroids.Grow(b.lo + b.hi);
      };
      PrimRef* l = begin;
      PrimRef* r = end;
      for (;;) {
        while (l < r && goesLeft(*l)) grow(leftBox, leftCentroids, *l++);
        while (l < r && !goesLeft(r[-1])) grow(rightBox, rightCentroids, *--r);
        if (l >= r) break;
        std::swap(*l, *--r);
        grow(leftBox, leftCentroids, *l++);
        grow(rightBox, rightCentroids, *r);
      }
      children[0].box = leftBox;
      children[0].centroids = leftCentroids;
      children[1].box = rightBox;
      children[1].centroids = rightCentroids;
      split = l;
    } else if (count > maxLeafSize) {
      // No split pays off, or the tree is deep: halve along the widest axis.
      const Aabb centroids = task.centroids.ToAabb();
      const Vector3 extent = centroids.hi - centroids.lo;
      int axis = 0;
      if (extent.y > extent[axis]) axis = 1;
      if (extent.z > extent[axis]) axis = 2;
      std::nth_element(begin, begin + count / 2, end, [&](const PrimRef& a, const PrimRef& b) {
        return a.lo[axis] + a.hi[axis] < b.lo[axis] + b.hi[axis];
      });
      split = begin + count / 2;
      for (const PrimRef* ref = begin; ref < end; ++ref) add(ref < split ? 0 : 1, *ref);
    } else {
      continue;  // a leaf
    }
    if (split == begin || split == end) {
      // Every centre in one bin (equal centres): halve as they lie.
      split = begin + count / 2;
      children[0] = children[1] = {0, task.depth + 1, {}, {}};
      for (const PrimRef* ref = begin; ref < end; ++ref) add(ref < split ? 0 : 1, *ref);
    }
    const uint32_t middle = static_cast<uint32_t>(split - refs.data());

    const uint32_t left = static_cast<uint32_t>(_nodes.size());
    _nodes.push_back({});
    _nodes.push_back({});
    _nodes[left].first = first;
    _nodes[left].count = middle - first;
    _nodes[left + 1].first = middle;
    _nodes[left + 1].count = first + count - middle;
    _nodes[task.node].first = left;
    _nodes[task.node].count = 0;
    children[0].node = left;
    children[1].node = left + 1;
    tasks.push_back(children[1]);
    tasks.push_back(children[0]);
  }

  _order.resize(n);
  for (uint32_t i = 0; i < n; ++i) _order[i] = refs[i].index;
  Pad();
  _areaSum = FullCost();
  _builtCost = Cost();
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
  _areaSum = FullCost();
}

void Bvh::Link() {
  _parents.assign(_nodes.size(), 0);
  _leafOf.assign(_order.size(), 0);
  for (uint32_t i = 0; i < _nodes.size(); ++i) {
    if (i == 1) continue;  // the unused slot
    const BvhNode& node = _nodes[i];
    if (node.count == 0) {
      _parents[node.first] = _parents[node.first + 1] = i;
    } else {
      for (uint32_t k = node.first; k < node.first + node.count; ++k) _leafOf[k] = i;
    }
  }
}

bool Bvh::RefitPath(uint32_t position, std::span<const Aabb> boxes, std::vector<uint32_t>& changed) {
  if (_parents.size() != _nodes.size()) Link();
  // Each node padded once, as Pad does: a leaf pads its primitives' union,
  // and a parent's union of padded children is its padded union.
  const Vector3 pad{_pad, _pad, _pad};
  uint32_t i = _leafOf[position];
  bool rootChanged = false;
  for (;;) {
    BvhNode& node = _nodes[i];
    Aabb box;
    if (node.count > 0) {
      for (uint32_t k = node.first; k < node.first + node.count; ++k) box.Grow(boxes[_order[k]]);
      box.lo -= pad;
      box.hi += pad;
    } else {
      box.Grow(Aabb{_nodes[node.first].lo, _nodes[node.first].hi});
      box.Grow(Aabb{_nodes[node.first + 1].lo, _nodes[node.first + 1].hi});
    }
    if (box.lo == node.lo && box.hi == node.hi) break;
    _areaSum -= Weighted(node);
    node.lo = box.lo;
    node.hi = box.hi;
    _areaSum += Weighted(node);
    changed.push_back(i);
    if (i == 0) {
      rootChanged = true;
      break;
    }
    i = _parents[i];
  }
  // A root grown well past what its padding was made for is padded anew, as
  // Refit does (the slack keeps rounding from refitting every time).
  if (!rootChanged || PadFor(_nodes[0].lo + pad, _nodes[0].hi - pad) <= _pad * kPadSlack) return false;
  Refit(boxes);
  return true;
}

double Bvh::Weighted(const BvhNode& node) const {
  const double area = Aabb{node.lo, node.hi}.HalfArea();
  return area * (node.count > 0 ? static_cast<double>(node.count) : kTraversalCost);
}

double Bvh::FullCost() const {
  double sum = 0.0;
  for (size_t i = 0; i < _nodes.size(); ++i) {
    if (i != 1) sum += Weighted(_nodes[i]);
  }
  return sum;
}

double Bvh::Cost() const {
  if (_nodes.empty()) return 0.0;
  const double root = Aabb{_nodes[0].lo, _nodes[0].hi}.HalfArea();
  return root > 0.0 ? _areaSum / root : 0.0;
}

float Bvh::PadFor(const Vector3& lo, const Vector3& hi) const {
  float scale = 0.0f;
  for (int axis = 0; axis < 3; ++axis) {
    scale = std::max(scale, hi[axis] - lo[axis]);
    scale = std::max(scale, std::max(std::abs(lo[axis]), std::abs(hi[axis])));
  }
  return scale * 4e-6f;
}

void Bvh::Pad() {
  if (_nodes.empty()) return;
  // Widen every node a little: a query lying exactly on a primitive's face
  // plane must not fall through a node plane by rounding. The padding goes on
  // after all bounds are known, so parents do not add up their children's.
  _pad = PadFor(_nodes[0].lo, _nodes[0].hi);
  const Vector3 pad{_pad, _pad, _pad};
  for (BvhNode& node : _nodes) {
    node.lo -= pad;
    node.hi += pad;
  }
}

}  // namespace engine
