#pragma once
// Physics: colliders, rigid bodies, and queries against the colliders.
//
// Colliders are components: a box, a sphere or a triangle mesh, each solid or
// a trigger. They follow their object's placement, scale included. Colliders
// that are disabled, or on inactive objects, take no part in anything.
//
// Queries (Physics::Raycast and the rest) see the colliders where they are:
// before answering, the module catches up with every transform moved, every
// collider added, enabled, disabled or reshaped and every rigid body moved
// since its last query. Physics::SyncTransforms() forces a catch-up.
//
// Rules of every query:
//   - a ray does not report a collider whose volume contains its start point;
//     a mesh is a surface seen from its front (the side its normal points to):
//     a ray reports front faces only, so from inside a closed mesh it leaves
//     through back faces without a hit;
//   - a box sweep does not report a collider that already overlaps the box
//     where it starts; it meets a mesh's triangles from their front only;
//   - touching counts: a ray grazing an edge or running along a face hits,
//     and a hit exactly at the maximum distance is reported;
//   - trigger colliders are hit like solid ones;
//   - bad input (NaN, infinite or zero-length directions, negative maximum
//     distances, degenerate boxes and triangles) gives no hit;
//   - nothing allocates per call.
//
// Lifetimes: a hit's collider pointer is valid until the end of the frame;
// keep a Ref<Collider> to hold on to it longer.
//
// Threading: main thread only.

#include <cstdint>
#include <span>

#include "platform/component.h"
#include "platform/layers.h"
#include "platform/math.h"
#include "platform/mesh.h"
#include "platform/reflection.h"

namespace platform {

class Rigidbody;
struct ColliderAccess;

/// A volume or surface that queries and triggers see. Abstract: use a box,
/// a sphere or a mesh collider.
class Collider : public Component {
  DUOSCOPE_COMPONENT(Collider, Component)
 public:
  /// The kind of shape, fixed at construction.
  enum class Shape : int32_t { Box, Sphere, Mesh };

  Shape GetShape() const { return _shape; }
  /// A trigger reports contacts instead of being solid; queries still hit it.
  bool IsTrigger() const { return _isTrigger; }
  void SetIsTrigger(bool isTrigger);
  /// The world-space box around the collider, from its current placement;
  /// empty at the object's position when the shape has no extent.
  Bounds WorldBounds() const;
  /// The rigid body on this object or the nearest ancestor that has one, or null.
  Rigidbody* AttachedRigidbody() const;

 protected:
  explicit Collider(Shape shape) : _shape(shape) {}
  /// Shape setters call this so that queries see the new shape.
  void ShapeChanged();

 private:
  friend struct ColliderAccess;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  Shape _shape;
  bool _isTrigger = false;
  // Slot in the physics module's collider table; -1 when not registered.
  int32_t _slot = -1;
  uint32_t _shapeVersion = 0;
};

/// A box given by its centre and full size in the object's own space.
class BoxCollider final : public Collider {
  DUOSCOPE_COMPONENT(BoxCollider, Collider)
 public:
  BoxCollider() : Collider(Shape::Box) {}
  Vector3 Center() const { return _center; }
  void SetCenter(const Vector3& center);
  /// Full size on each axis (1, 1, 1 by default); negative sizes count as positive.
  Vector3 Size() const { return _size; }
  void SetSize(const Vector3& size);

 private:
  Vector3 _center;
  Vector3 _size = Vector3::One();
};

/// A sphere given by its centre and radius in the object's own space. Under
/// non-uniform scale the radius grows with the largest axis of the scale.
class SphereCollider final : public Collider {
  DUOSCOPE_COMPONENT(SphereCollider, Collider)
 public:
  SphereCollider() : Collider(Shape::Sphere) {}
  Vector3 Center() const { return _center; }
  void SetCenter(const Vector3& center);
  /// Radius (0.5 by default); a negative radius counts as positive.
  float Radius() const { return _radius; }
  void SetRadius(float radius);

 private:
  Vector3 _center;
  float _radius = 0.5f;
};

/// The triangles of a mesh, seen from their front faces. The search tree over
/// the triangles is built once per version of the mesh and shared by every
/// collider of that mesh; changing the mesh rebuilds it. Zero-area triangles
/// and triangles with non-finite vertices are left out.
class MeshCollider final : public Collider {
  DUOSCOPE_COMPONENT(MeshCollider, Collider)
 public:
  MeshCollider() : Collider(Shape::Mesh) {}
  /// The mesh; an absent mesh collides with nothing.
  Ref<Mesh> SharedMesh() const { return _sharedMesh; }
  void SetSharedMesh(Ref<Mesh> mesh);

 private:
  Ref<Mesh> _sharedMesh;
};

/// Makes its object move under gravity and velocity in each physics step, or,
/// when kinematic, only when code moves it. No contact solving. A rigid body
/// makes the colliders on its object and below report trigger contacts.
class Rigidbody final : public Component {
  DUOSCOPE_COMPONENT(Rigidbody, Component)
 public:
  Rigidbody() = default;
  /// Kinematic bodies are moved only by code.
  bool IsKinematic() const { return _isKinematic; }
  void SetIsKinematic(bool kinematic) { _isKinematic = kinematic; }
  /// Whether a simulated body accelerates by gravity (true by default).
  bool UseGravity() const { return _useGravity; }
  void SetUseGravity(bool useGravity) { _useGravity = useGravity; }
  /// World position: the transform's position.
  Vector3 Position() const;
  /// Moves the object there at once; trigger contacts follow in the next
  /// physics step and queries see the move straight away.
  void SetPosition(const Vector3& position);
  /// World velocity in units per second; integrated for simulated bodies only.
  Vector3 Velocity() const { return _velocity; }
  void SetVelocity(const Vector3& velocity) { _velocity = velocity; }

 private:
  void OnCreate() override;
  void OnDestroy() override;

  bool _isKinematic = false;
  bool _useGravity = true;
  Vector3 _velocity;
};

/// What a query hit.
struct RaycastHit {
  /// The collider hit; valid until the end of the frame.
  Collider* collider = nullptr;
  /// World point of contact.
  Vector3 point;
  /// Unit surface normal of the collider at the point, facing the query.
  Vector3 normal;
  /// Distance along the query's direction from its start to the contact.
  float distance = 0.0f;
  /// The mesh triangle hit (index into Mesh::Triangles() / 3), or -1.
  int32_t triangleIndex = -1;

  /// The collider's transform, or null without a hit.
  Transform* GetTransform() const;
};

/// Queries against every collider of the running world.
class Physics {
 public:
  /// Gravity applied to simulated rigid bodies, in units per second squared.
  static constexpr Vector3 kGravity{0.0f, -9.81f, 0.0f};

  /// The nearest collider along the ray within maxDistance whose layer is in
  /// layerMask. The direction need not be unit length.
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = Mathf::Infinity, int32_t layerMask = Layers::kDefaultQueryMask);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                      int32_t layerMask = Layers::kDefaultQueryMask) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask);
  }

  /// Every collider along the ray, one hit each (its nearest), nearest
  /// first. Returns how many were written; when `hits` is too small it holds
  /// the nearest ones.
  static int RaycastAll(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> hits,
                        float maxDistance = Mathf::Infinity, int32_t layerMask = Layers::kDefaultQueryMask);
  static int RaycastAll(const Ray& ray, std::span<RaycastHit> hits, float maxDistance = Mathf::Infinity,
                        int32_t layerMask = Layers::kDefaultQueryMask) {
    return RaycastAll(ray.origin, ray.direction, hits, maxDistance, layerMask);
  }

  /// Sweeps an oriented box (centre, half extents, orientation) along the
  /// direction and reports the first collider it would touch within
  /// maxDistance. hit.point is a point where the two touch.
  static bool BoxCast(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                      const Vector3& direction, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                      int32_t layerMask = Layers::kDefaultQueryMask);

  /// Colliders that overlap or touch the oriented box. Returns how many were
  /// written, at most results.size(). A mesh overlaps only through its triangles.
  static int OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                        std::span<Collider*> results, int32_t layerMask = Layers::kDefaultQueryMask);
  /// Colliders that overlap or touch the sphere.
  static int OverlapSphere(const Vector3& center, float radius, std::span<Collider*> results,
                           int32_t layerMask = Layers::kDefaultQueryMask);
  /// Other colliders that overlap or touch `collider`, as trigger contacts
  /// see them. Two meshes never touch each other.
  static int OverlapCollider(const Collider& collider, std::span<Collider*> results,
                             int32_t layerMask = Layers::kDefaultQueryMask);
  /// Whether two colliders overlap or touch now.
  static bool Touching(const Collider& a, const Collider& b);

  /// Brings the colliders up to date with the transforms now.
  static void SyncTransforms();
};

}  // namespace platform
