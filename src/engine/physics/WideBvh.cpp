/*
 * Collapses a binary tree into nodes of up to kWidth children, their bounds laid out by axis and
 * lane. Build records in _laneOf where each binary node's box went; Refit uses that map to copy
 * changed bounds in place, so it needs the tree layout that Build last saw.
 */
#include "engine/physics/WideBvh.h"

#include <limits>
#include <stdexcept>

namespace engine {

void WideBvh::Build(const Bvh& binary, const LeafTagger& tagLeaf) {
  _nodes.clear();
  _laneOf.assign(binary.Nodes().size(), WideBvhNode::kEmpty);
  _rootLeafFirst = _rootLeafCount = _rootLeafTag = 0;
  if (binary.Empty()) return;
  const BvhNode& root = binary.Nodes()[0];
  // A lone leaf gets no wide node: its range and tag stay in the root fields, and _laneOf stays
  // all kEmpty.
  if (root.count > 0) {
    _rootLeafFirst = root.first;
    _rootLeafCount = root.count;
    _rootLeafTag = tagLeaf ? tagLeaf(root.first, root.count) : 0;
    return;
  }
  _nodes.reserve(binary.Nodes().size() / 4 + 1);
  Collapse(binary, 0, tagLeaf);
}

void WideBvh::Refit(const Bvh& binary, std::span<const uint32_t> changed) {
  constexpr uint32_t kWidth = WideBvhNode::kWidth;
  const auto& nodes = binary.Nodes();
  for (const uint32_t i : changed) {
    const uint32_t lane = _laneOf[i];
    // The root and the interior nodes opened by Collapse have no lane, as their children took
    // their place.
    if (lane == WideBvhNode::kEmpty) continue;
    // With a width of 8, lane 19 means node 2, lane 3.
    WideBvhNode& wide = _nodes[lane / kWidth];
    for (int axis = 0; axis < 3; ++axis) {
      wide.plane[0][axis][lane % kWidth] = nodes[i].lo[axis];
      wide.plane[1][axis][lane % kWidth] = nodes[i].hi[axis];
    }
  }
}

uint32_t WideBvh::Collapse(const Bvh& binary, uint32_t node, const LeafTagger& tagLeaf) {
  constexpr int kWidth = WideBvhNode::kWidth;
  const auto& nodes = binary.Nodes();
  auto area = [&](uint32_t i) { return Aabb{nodes[i].lo, nodes[i].hi}.HalfArea(); };
  // Open the largest interior child until there are kWidth.
  uint32_t children[kWidth] = {nodes[node].first, nodes[node].first + 1};
  int count = 2;
  // Each opening swaps one child for two, so the count grows by one; it stops early once only
  // leaves remain.
  while (count < kWidth) {
    int widest = -1;
    for (int i = 0; i < count; ++i) {
      if (nodes[children[i]].count == 0 && (widest < 0 || area(children[i]) > area(children[widest]))) widest = i;
    }
    if (widest < 0) break;
    const uint32_t opened = children[widest];
    children[widest] = nodes[opened].first;
    children[count++] = nodes[opened].first + 1;
  }
  // The slot is taken before the recursion, so a parent precedes its children and the root is node
  // 0.
  const uint32_t index = static_cast<uint32_t>(_nodes.size());
  _nodes.emplace_back();
  uint32_t refs[kWidth];
  uint32_t tags[kWidth];
  for (int i = 0; i < kWidth; ++i) {
    refs[i] = WideBvhNode::kEmpty;
    tags[i] = 0;
  }
  // The leaves of one node first, so that their data lies together.
  for (int i = 0; i < count; ++i) {
    const BvhNode& child = nodes[children[i]];
    if (child.count > 0 && tagLeaf) tags[i] = tagLeaf(child.first, child.count);
  }
  for (int i = 0; i < count; ++i) {
    const BvhNode& child = nodes[children[i]];
    const uint32_t ref = child.count > 0 ? child.first : Collapse(binary, children[i], tagLeaf);
    // Index and count share 32 bits, so both must fit; a zero count marks an interior child.
    if (ref > WideBvhNode::kIndexMask || child.count >= (1u << (32 - WideBvhNode::kCountShift))) {
      throw std::length_error("mesh too large for the physics tree");
    }
    refs[i] = ref | (child.count << WideBvhNode::kCountShift);
  }
  // After the recursion, which may have moved the nodes.
  WideBvhNode& wide = _nodes[index];
  for (int i = 0; i < count; ++i) _laneOf[children[i]] = index * static_cast<uint32_t>(kWidth) + static_cast<uint32_t>(i);
  for (int i = 0; i < kWidth; ++i) {
    wide.child[i] = refs[i];
    wide.tag[i] = tags[i];
    for (int axis = 0; axis < 3; ++axis) {
      if (i < count) {
        wide.plane[0][axis][i] = nodes[children[i]].lo[axis];
        wide.plane[1][axis][i] = nodes[children[i]].hi[axis];
      } else {
        // Ordered comparisons with NaN are false, so an unused lane cannot satisfy one.
        wide.plane[0][axis][i] = wide.plane[1][axis][i] = std::numeric_limits<float>::quiet_NaN();
      }
    }
  }
  return index;
}

}  // namespace engine
