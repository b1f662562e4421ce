#pragma once
// The search tree over one version of a mesh's triangles, in the mesh's own
// space. Built once per mesh version and shared by every collider of it.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/Affine.h"
#include "engine/physics/Bvh.h"
#include "engine/physics/Narrowphase.h"
#include "engine/physics/WideBvh.h"
#include "platform/mesh.h"

namespace engine {

/// Four triangles side by side (coordinate by coordinate), for testing a ray
/// against them at once. Lanes past a leaf's end have NaN corners, which no
/// ray meets, and index -1. The indices in the mesh share the corners' last
/// cache line: apart, reading the hit's index missed the cache on most rays.
struct alignas(16) TrianglePacket {
  float v[3][3][4];  // corner, axis, lane
  int32_t index[4];
};

/// The triangle a ray met: its index in the mesh, and cross(e1, e2) in mesh
/// space, the normal of its front side (not of unit length).
struct MeshRayHit {
  int32_t index = -1;
  Vector3 normal;
};

class MeshBvh {
 public:
  /// Builds the tree of a mesh now. Triangles with an index outside the
  /// vertices, a non-finite vertex or no area are left out.
  static std::shared_ptr<const MeshBvh> Build(const platform::Mesh& mesh);
  /// The shared tree of the mesh's current version, built on first use.
  static std::shared_ptr<const MeshBvh> Acquire(const platform::Mesh& mesh);

  bool Empty() const { return _triangles.empty(); }
  /// Bounds of the kept triangles in mesh space.
  Aabb Bounds() const { return _bounds; }
  size_t TriangleCount() const { return _triangles.size(); }
  /// Triangles in leaf order.
  const std::vector<Triangle>& Triangles() const { return _triangles; }

  /// The nearest front face along a mesh-space ray (any direction length;
  /// distances in units of it) within maxDistance. On a hit lowers
  /// maxDistance and describes the triangle.
  bool Raycast(const Vector3& origin, const Vector3& direction, float& maxDistance, MeshRayHit& hit) const;

  /// Sweeps a world box along a unit world direction against the triangles
  /// placed by toWorld. Triangles are met from their front only; any triangle
  /// overlapping the box at the start makes the whole mesh StartsOverlapping.
  SweepResult Sweep(const Obb& box, const Vector3& direction, float maxDistance, const Affine& toWorld,
                    const Affine& toLocal, SweepHit& hit, int32_t& triangleIndex) const;

  /// Whether a world box or sphere overlaps any placed triangle.
  bool Overlaps(const Obb& box, const Affine& toWorld, const Affine& toLocal) const;
  bool Overlaps(const Sphere& sphere, const Affine& toWorld, const Affine& toLocal) const;

 private:
  /// Raycast with the given node test, and triangles eight at a time or four.
  template <class NodeTest, bool kPairs>
  bool RaycastWith(const Vector3& origin, const Vector3& direction, float& maxDistance, MeshRayHit& hit) const;
  bool RaycastAvx2(const Vector3& origin, const Vector3& direction, float& maxDistance, MeshRayHit& hit) const;
  bool RaycastSse(const Vector3& origin, const Vector3& direction, float& maxDistance, MeshRayHit& hit) const;
  /// Whether `touches(a, b, c)` holds for a triangle, in world space, whose
  /// mesh-space bounds meet `localBox`.
  template <class Touches>
  bool AnyTriangleTouches(const Aabb& localBox, const Affine& toWorld, Touches touches) const;

  WideBvh _bvh;
  std::vector<Triangle> _triangles;
  // Each leaf's triangles, from the packet its tag names.
  std::vector<TrianglePacket, CacheLineAllocator<TrianglePacket>> _packets;
  Aabb _bounds;
};

}  // namespace engine
