#pragma once
// The physics module of a world: the collider table, the scene-level tree over
// collider bounds, the queries, rigid-body integration and trigger contacts.
//
// Colliders register when created and leave when destroyed. A collider is
// marked for an update when its transform (or a parent's) moves, when it is
// enabled, disabled or reshaped; before a query the marked ones, and only
// they, get their world shapes again (see platform/physics.h). Queries then
// search the scene tree, and mesh colliders their own trees.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/ComponentList.h"
#include "engine/core/ObjectTable.h"
#include "engine/core/World.h"
#include "engine/physics/Affine.h"
#include "engine/physics/Bvh.h"
#include "engine/physics/MeshBvh.h"
#include "engine/physics/Narrowphase.h"
#include "engine/physics/WideBvh.h"
#include "platform/engine.h"
#include "platform/physics.h"

namespace platform {
/// The engine's way into a collider's private state.
struct ColliderAccess {
  static int32_t& Slot(Collider& c) { return c._slot; }
  static uint32_t ShapeVersion(const Collider& c) { return c._shapeVersion; }
};
}  // namespace platform

namespace engine {

enum class ShapeKind : uint8_t { None, Box, Sphere, Mesh };

/// A collider's shape placed in the world.
struct WorldShape {
  ShapeKind kind = ShapeKind::None;
  Obb box;
  Sphere sphere;
  Affine toWorld;
  Affine toLocal;
  std::shared_ptr<const MeshBvh> mesh;
  Aabb bounds;
};

/// Places a collider's shape by the placement matrix `m`. Shapes with no
/// extent or non-finite numbers come out as ShapeKind::None.
void ComputeWorldShape(const platform::Collider& collider, const platform::Matrix4x4& m, WorldShape& shape);

class PhysicsSystem final : public WorldSystem {
 public:
  PhysicsSystem();
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  /// The running world's physics module, or null.
  static PhysicsSystem* Current();

  void PhysicsStep(float stepDuration) override;
  void SceneUnloading() override;
  /// Marks the colliders on the transform's object for an update.
  void PlacementChanged(platform::Transform& transform) override;

  // >>registration, from the components
  void AddCollider(platform::Collider& collider);
  void RemoveCollider(platform::Collider& collider);
  /// The collider stopped being active and enabled: its contacts end now,
  /// while both colliders can still be read.
  void ColliderDisabled(platform::Collider& collider);
  /// The collider was enabled or reshaped: the next query updates it.
  void ColliderChanged(platform::Collider& collider) { Mark(platform::ColliderAccess::Slot(collider)); }
  void AddBody(platform::Rigidbody& body);
  void RemoveBody(platform::Rigidbody& body);

  // >>queries (arguments already checked by platform::Physics)
  /// Updates the marked colliders (with `force`, every collider).
  void Sync(bool force) {
    // Most queries follow one another with nothing changed in between.
    if (force || !_marked.empty() || _membershipChanged || _bodiesChanged || _refits >= kRefitsPerRebuild ||
        _objectChanges != ObjectChanges()) {
      SyncNow(force);
    }
  }
  bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int32_t mask,
               platform::RaycastHit& hit);
  int RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, int32_t mask,
                 std::span<platform::RaycastHit> hits);
  bool BoxCast(const Obb& box, const Vector3& direction, float maxDistance, int32_t mask, platform::RaycastHit& hit);
  int Overlap(const WorldShape& shape, const platform::Collider* self, int32_t mask,
              std::span<platform::Collider*> results);
  int OverlapCollider(const platform::Collider& collider, int32_t mask, std::span<platform::Collider*> results);
  bool Touching(const platform::Collider& a, const platform::Collider& b);

  /// Contacts between a trigger and another collider, for tests.
  size_t ContactCount() const { return _contacts.size(); }

 private:
  struct Proxy {
    platform::Collider* collider = nullptr;
    platform::SceneObject* object = nullptr;
    WorldShape shape;
    platform::Matrix4x4 matrix;
    uint32_t shapeVersion = 0;
    platform::ObjectId meshId;
    uint64_t meshVersion = 0;
    platform::Rigidbody* body = nullptr;
    bool fresh = true;
    bool active = false;
    bool inTree = false;
    bool marked = false;
    bool trigger = false;
    // Where the proxy sits in _treeBoxes and in leaf order, while in the tree.
    uint32_t treeIndex = 0;
    uint32_t leafIndex = 0;
  };
  struct Contact {
    uint64_t keyA;
    uint64_t keyB;
    platform::Ref<platform::Collider> a;  // the trigger (the lower key when both are)
    platform::Ref<platform::Collider> b;
    friend bool operator<(const Contact& x, const Contact& y) {
      return x.keyA != y.keyA ? x.keyA < y.keyA : x.keyB < y.keyB;
    }
  };
  enum class Notice { Enter, Stay, Exit };
  /// What a ray tests in one leaf entry of the scene tree, on one cache line:
  /// a box, or a sphere (centre, and the radius in half.x); a mesh's shape
  /// stays in its proxy, as its own tree costs far more than the lookup.
  struct alignas(64) RayShape {
    Obb box;
    ShapeKind kind = ShapeKind::None;
  };

  // The scene tree is rebuilt after this many whole refits, which loosen it.
  static constexpr int kRefitsPerRebuild = 64;

  void SyncNow(bool force);
  void Mark(int32_t slot) {
    if (slot < 0 || _proxies[slot].marked) return;
    _proxies[slot].marked = true;
    _marked.push_back(slot);
  }
  /// Brings one proxy in line with its collider; `membership` when the tree
  /// must be rebuilt. True when its world shape changed.
  bool Update(Proxy& proxy, bool& membership);
  bool Matches(const Proxy& proxy, int32_t mask) const {
    return (mask & (1 << (proxy.object->Layer() & 31))) != 0;
  }
  void RebuildTree();
  void UpdateRayShapes();
  void UpdateRayShape(size_t leaf);
  /// The ray against leaf entry k of the scene tree within `limit`; on a
  /// hit, its distance, normal and triangle (-1 unless a mesh).
  bool RayAgainst(uint32_t k, const Vector3& origin, const Vector3& direction, float limit, int32_t mask,
                  float& distance, Vector3& normal, int32_t& triangle) const;
  /// RayAgainst for a leaf entry known to be a mesh.
  bool RayAgainstMesh(uint32_t k, const Vector3& origin, const Vector3& direction, float limit, int32_t mask,
                      float& distance, Vector3& normal, int32_t& triangle) const;
  struct ClosestHit;
  struct AllHits;
  /// The one ray cast: the scene tree, then each mesh's tree, handing every
  /// hit within the collector's limit to it.
  template <class Collector>
  void CastRay(const Vector3& origin, const Vector3& direction, float maxDistance, int32_t mask,
               Collector& collector) const;
  void IntegrateBodies(float dt);
  void FindContacts();
  bool StillInContact(const Contact& contact) const;
  void Send(const Contact& contact, Notice notice);
  void SendTo(platform::Collider& self, platform::Collider& other, Notice notice);

  std::vector<Proxy> _proxies;
  std::vector<int32_t> _freeSlots;
  ComponentList<platform::Rigidbody> _bodies;
  // Slots to update at the next query, each once (Proxy::marked).
  std::vector<int32_t> _marked;
  // Slots whose world shape changed in this update.
  std::vector<int32_t> _moved;
  // Mesh colliders, whose mesh may change without telling them.
  std::vector<int32_t> _meshSlots;
  // Slots of trigger colliders in slot order, remade when one changes.
  std::vector<uint32_t> _triggerSlots;
  bool _triggersChanged = false;
  bool _membershipChanged = true;
  bool _bodiesChanged = true;
  int _refits = 0;
  // ObjectChanges() when the mesh colliders' meshes were last looked at.
  uint64_t _objectChanges = 0;

  // The scene tree: boxes of the proxies in the tree, and proxy slots in leaf order.
  Bvh _tree;
  std::vector<Aabb> _treeBoxes;
  std::vector<uint32_t> _treeSlots;
  std::vector<uint32_t> _leafSlots;
  // Nodes of the scene tree whose bounds the last path refits changed.
  std::vector<uint32_t> _refitted;
  // Rays search the scene tree collapsed eight-wide, and test the shapes
  // packed in leaf order; layers are read from the objects as rays go, since
  // a layer may change at any time.
  WideBvh _rayTree;
  std::vector<RayShape> _rayShapes;
  std::vector<platform::SceneObject*> _leafObjects;

  std::vector<Contact> _contacts;
  std::vector<Contact> _found;
  std::vector<Contact> _exits;
  std::vector<Contact> _enters;
  std::vector<Contact> _stays;
  // Hooks may disable colliders, which sends notices from inside a notice.
  std::vector<std::vector<platform::Component*>> _recipients;
  int _sendDepth = 0;
  bool _unloading = false;
};

}  // namespace engine
