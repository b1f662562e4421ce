/*
 * Keeps a world-space copy of each registered collider's shape in a proxy, found by slot, and
 * answers ray, sweep and overlap queries and trigger notices from these copies. Changes to the
 * scene mark slots or raise flags; the next query or step syncs first, which recomputes the marked
 * proxies and refits or rebuilds the trees over their bounds. Rays walk a wide tree made from the
 * first one and read compact shapes kept in leaf order, while sweeps and overlaps walk the first
 * tree and read the proxies. The physics step moves the bodies, syncs, then compares the trigger
 * pairs it finds with those of the step before and calls the hooks.
 */
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Access.h"
#include "engine/core/Context.h"
#include "engine/physics/WideBvhAvx2.h"

namespace engine {

using platform::Collider;
using platform::ColliderAccess;
using platform::ComponentAccess;
using platform::RaycastHit;

namespace {
// The current context's system.
struct CurrentPhysicsSystem {
  // Null until a system is made in this context, and again after that system is destroyed.
  PhysicsSystem* system = nullptr;
};
// The context last asked and its system, for queries that follow one another
// in one context; forgotten whenever a system comes or goes.
Context* g_askedContext = nullptr;
PhysicsSystem* g_askedSystem = nullptr;

PhysicsSystem*& CurrentSystemOf(Context& context) {
  // The caller may write through the returned reference, so the remembered answer is dropped
  // first. Otherwise Current() could go on returning a destroyed system.
  g_askedContext = nullptr;
  return context.State<CurrentPhysicsSystem>().system;
}

// Apart, so that the common case saves no registers.
__attribute__((noinline)) PhysicsSystem* AskContext(Context& context) {
  // A null answer is remembered too. That holds because a new system registers itself through
  // CurrentSystemOf, which forgets it.
  g_askedSystem = context.State<CurrentPhysicsSystem>().system;
  g_askedContext = &context;
  return g_askedSystem;
}
}  // namespace

PhysicsSystem* PhysicsSystem::Current() {
  Context& context = Context::Current();
  return &context == g_askedContext ? g_askedSystem : AskContext(context);
}

std::unique_ptr<WorldSystem> MakePhysicsSystem() { return std::make_unique<PhysicsSystem>(); }

namespace {

// Fewer movers than one in this many refit their paths alone...
constexpr size_t kPathRefitShare = 16;
// ...until the tree costs rays this much more than when it was built.
constexpr double kLooserCost = 1.25;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
Vector3 Abs(const Vector3& v) { return {std::abs(v.x), std::abs(v.y), std::abs(v.z)}; }
// The index goes in the high half and the generation in the low half: index 2 with generation 5
// gives 0x0000000200000005. An index used again under another generation therefore gets another
// key.
uint64_t Key(platform::ObjectId id) { return (static_cast<uint64_t>(id.index) << 32) | id.generation; }

Aabb BoundsOf(const Obb& box) {
  Vector3 extent;
  // Each axis adds its reach along x, y and z. With half extents 2 and 1 along axes turned 45
  // degrees in the xy plane, x gets 2 * 0.707 + 1 * 0.707, about 2.12, and y the same.
  for (int i = 0; i < 3; ++i) extent += Abs(box.axis[i]) * box.half[i];
  return {box.center - extent, box.center + extent};
}

bool ShapesTouch(const WorldShape& a, const WorldShape& b) {
  using K = ShapeKind;
  // The cheap test comes first. It relies on bounds that enclose the shape, so a query shape made
  // by hand needs its bounds filled in as well.
  if (!a.bounds.Overlaps(b.bounds)) return false;
  switch (a.kind) {
    case K::Box:
      if (b.kind == K::Box) return OverlapObbObb(a.box, b.box);
      if (b.kind == K::Sphere) return OverlapObbSphere(a.box, b.sphere);
      if (b.kind == K::Mesh) return b.mesh->Overlaps(a.box, b.toWorld, b.toLocal);
      return false;
    case K::Sphere:
      // The box and sphere test takes the box first, so the two sides change places here; touching
      // does not depend on the order.
      if (b.kind == K::Box) return OverlapObbSphere(b.box, a.sphere);
      if (b.kind == K::Sphere) return OverlapSphereSphere(a.sphere, b.sphere);
      if (b.kind == K::Mesh) return b.mesh->Overlaps(a.sphere, b.toWorld, b.toLocal);
      return false;
    case K::Mesh:
      // Two triangle soups: not supported, as in most engines; they never touch.
      if (b.kind == K::Box) return a.mesh->Overlaps(b.box, a.toWorld, a.toLocal);
      if (b.kind == K::Sphere) return a.mesh->Overlaps(b.sphere, a.toWorld, a.toLocal);
      return false;
    case K::None:
      return false;
  }
  return false;
}

}  // namespace

// >>shapes

void ComputeWorldShape(const Collider& collider, const platform::Matrix4x4& m, WorldShape& shape) {
  // Each early return below leaves the kind at None, which keeps a shape with unusable numbers out
  // of the tree. The real kind is set last, once the bounds are filled.
  shape.kind = ShapeKind::None;
  const Affine placement = Affine::From(m);
  if (!Finite(placement.column[0]) || !Finite(placement.column[1]) || !Finite(placement.column[2]) ||
      !Finite(placement.translation)) {
    return;
  }
  // The column lengths are the scale along the local axes. They are never negative, so mirroring
  // does not show in them.
  const Vector3 scale{placement.column[0].Magnitude(), placement.column[1].Magnitude(),
                      placement.column[2].Magnitude()};
  switch (collider.GetShape()) {
    case Collider::Shape::Box: {
      const auto& box = static_cast<const platform::BoxCollider&>(collider);
      const platform::Quaternion rotation = collider.GetTransform().Rotation();
      shape.box.center = placement.Point(box.Center());
      // A size of (2, -4, 2) under a scale of (1, 1, 3) gives half extents (1, 2, 3): the sign is
      // dropped before the scale is applied.
      shape.box.half = Vector3::Scale(Abs(box.Size()) * 0.5f, scale);
      // The axes come from the rotation and not from the matrix columns, which shrink to nothing
      // under a zero scale and lean under shear. The box tests need unit axes at right angles.
      shape.box.axis[0] = rotation * Vector3::Right();
      shape.box.axis[1] = rotation * Vector3::Up();
      shape.box.axis[2] = rotation * Vector3::Forward();
      const Vector3 h = shape.box.half;
      if (!Finite(h) || !Finite(shape.box.center) || !(h.x > 0.0f || h.y > 0.0f || h.z > 0.0f)) return;
      shape.bounds = BoundsOf(shape.box);
      shape.kind = ShapeKind::Box;
      return;
    }
    case Collider::Shape::Sphere: {
      const auto& sphere = static_cast<const platform::SphereCollider&>(collider);
      // Non-uniform scale: the sphere stays a sphere, sized by the largest axis.
      shape.sphere.center = placement.Point(sphere.Center());
      // A radius of 0.5 under a scale of (1, 3, 2) becomes 1.5.
      shape.sphere.radius = std::abs(sphere.Radius()) * std::max(scale.x, std::max(scale.y, scale.z));
      const float r = shape.sphere.radius;
      if (!(r > 0.0f) || !std::isfinite(r) || !Finite(shape.sphere.center)) return;
      shape.bounds = {shape.sphere.center - Vector3{r, r, r}, shape.sphere.center + Vector3{r, r, r}};
      shape.kind = ShapeKind::Sphere;
      return;
    }
    case Collider::Shape::Mesh: {
      const platform::Mesh* mesh = static_cast<const platform::MeshCollider&>(collider).SharedMesh().Get();
      if (!mesh) return;
      shape.mesh = MeshBvh::Acquire(*mesh);
      shape.toWorld = placement;
      // Queries against a mesh run in its own space, so a placement without an inverse, such as
      // one flattened along an axis, leaves the shape at None. So does a mesh without triangles.
      if (shape.mesh->Empty() || !placement.Inverse(shape.toLocal)) return;
      const Aabb local = shape.mesh->Bounds();
      const Vector3 center = local.Center();
      const Vector3 extent = (local.hi - local.lo) * 0.5f;
      Vector3 worldExtent;
      // The box around the turned local box, found without visiting its eight corners. A first
      // column of (0, 0, 2) with a local half size of 3 along x adds (0, 0, 6).
      for (int i = 0; i < 3; ++i) worldExtent += Abs(placement.column[i]) * extent[i];
      const Vector3 worldCenter = placement.Point(center);
      shape.bounds = {worldCenter - worldExtent, worldCenter + worldExtent};
      shape.kind = ShapeKind::Mesh;
      return;
    }
  }
}

// >>life

PhysicsSystem::PhysicsSystem() { CurrentSystemOf(Context::Current()) = this; }

PhysicsSystem::~PhysicsSystem() {
  for (Proxy& proxy : _proxies) {
    if (!proxy.collider) continue;
    // Colliders may outlive the system. AddCollider ignores one whose slot is not negative, so the
    // slot goes back to -1, and the watcher that AddCollider counted is taken off again.
    ColliderAccess::Slot(*proxy.collider) = -1;
    --platform::TransformAccess::PlacementWatchers(proxy.collider->GetTransform());
  }
  PhysicsSystem*& current = CurrentSystemOf(Context::Current());
  // A system made later in the same context has already taken this entry, and must keep it.
  if (current == this) current = nullptr;
}

void PhysicsSystem::SceneUnloading() {
  // The scene is going away as a whole: its contacts end without notices.
  _unloading = true;
  _contacts.clear();
}

void PhysicsSystem::AddCollider(Collider& collider) {
  // A reference to the number kept in the collider itself, so assigning to it below registers the
  // collider. A second call finds it set and does nothing.
  int32_t& slot = ColliderAccess::Slot(collider);
  if (slot >= 0) return;
  if (!_freeSlots.empty()) {
    slot = _freeSlots.back();
    _freeSlots.pop_back();
  } else {
    slot = static_cast<int32_t>(_proxies.size());
    _proxies.emplace_back();
  }
  Proxy& proxy = _proxies[slot];
  proxy = Proxy{};
  proxy.collider = &collider;
  proxy.object = &collider.GetSceneObject();
  ++platform::TransformAccess::PlacementWatchers(collider.GetTransform());
  if (collider.GetShape() == Collider::Shape::Mesh) _meshSlots.push_back(slot);
  _membershipChanged = true;
  // The shape is not computed here but in the next sync, so adding many colliders in a row costs a
  // single rebuild.
  Mark(slot);
}

void PhysicsSystem::RemoveCollider(Collider& collider) {
  int32_t& slot = ColliderAccess::Slot(collider);
  if (slot < 0 || slot >= static_cast<int32_t>(_proxies.size())) return;
  // A stale entry in _marked is skipped: the proxy is no longer marked.
  if (_proxies[slot].trigger) _triggersChanged = true;
  if (collider.GetShape() == Collider::Shape::Mesh) std::erase(_meshSlots, slot);
  --platform::TransformAccess::PlacementWatchers(collider.GetTransform());
  // The trees still hold this slot for now. The membership flag set below makes the next sync
  // rebuild them before a query reads the empty proxy.
  _proxies[slot] = Proxy{};
  // The number must go to the free list before the next line overwrites it, since slot refers to
  // the collider's own copy.
  _freeSlots.push_back(slot);
  slot = -1;
  _membershipChanged = true;
}

void PhysicsSystem::ColliderDisabled(Collider& collider) {
  _membershipChanged = true;
  Mark(ColliderAccess::Slot(collider));
  if (_unloading) return;
  // Take the pairs out first: the exit hooks may touch the contact list.
  const uint64_t key = Key(collider.Id());
  std::vector<Contact> ended;
  // Erasing this way keeps the remaining contacts in order, which the binary search in
  // StillInContact and the merge in FindContacts both need.
  std::erase_if(_contacts, [&](const Contact& c) {
    if (c.keyA != key && c.keyB != key) return false;
    ended.push_back(c);
    return true;
  });
  for (const Contact& contact : ended) Send(contact, Notice::Exit);
}

void PhysicsSystem::PlacementChanged(platform::Transform& transform) {
  // An object may carry several colliders, each with a slot of its own, so all of them are marked.
  for (const auto& component : transform.GetSceneObject().Components()) {
    if (auto* collider = dynamic_cast<Collider*>(component.get())) Mark(ColliderAccess::Slot(*collider));
  }
}

void PhysicsSystem::AddBody(platform::Rigidbody& body) {
  _bodies.Add(body);
  // No shape changes when a body comes or goes, but the body a collider belongs to may. The flag
  // makes the next sync look it up again for the active proxies, without touching the tree.
  _bodiesChanged = true;
}

void PhysicsSystem::RemoveBody(platform::Rigidbody& body) {
  _bodies.Remove(body);
  _bodiesChanged = true;
}

// >>keeping up with the scene

void PhysicsSystem::SyncNow(bool force) {
  // Marking does not mean recomputing: Update still compares the matrix and the versions with the
  // stored ones, so a forced sync of a still scene costs one comparison per collider and leaves
  // the tree alone.
  if (force) {
    for (size_t slot = 0; slot < _proxies.size(); ++slot) {
      if (_proxies[slot].collider) Mark(static_cast<int32_t>(slot));
    }
  }
  // A mesh may have been edited, destroyed or replaced in its place: only
  // then, or when an object was freed, has the count grown.
  _objectChanges = ObjectChanges();
  for (int32_t slot : _meshSlots) {
    const Proxy& proxy = _proxies[slot];
    if (!proxy.active || proxy.marked) continue;
    const platform::Mesh* mesh = static_cast<platform::MeshCollider*>(proxy.collider)->SharedMesh().Get();
    // No mesh counts as a default id with version 0, so a mesh that has gone away differs from the
    // stored id and is noticed like a replaced one.
    if ((mesh ? mesh->Id() : platform::ObjectId{}) != proxy.meshId || (mesh ? mesh->Version() : 0) != proxy.meshVersion) {
      Mark(slot);
    }
  }
  // The refit count is part of the test, so a rebuild that has fallen due happens even in a sync
  // where nothing moved.
  if (_marked.empty() && !_membershipChanged && !_bodiesChanged && _refits < kRefitsPerRebuild) return;
  // Update raises this local copy when a collider enters or leaves the tree, or has a new shape
  // without being in it. When it stays false, the moved proxies all have valid places in the tree,
  // which the refits below depend on.
  bool membership = _membershipChanged;
  _moved.clear();
  // By index: nothing here marks, but the list is the one Mark appends to.
  for (size_t i = 0; i < _marked.size(); ++i) {
    Proxy& proxy = _proxies[_marked[i]];
    if (!proxy.marked) continue;
    proxy.marked = false;
    if (Update(proxy, membership)) _moved.push_back(_marked[i]);
  }
  _marked.clear();
  if (_bodiesChanged) {
    for (Proxy& proxy : _proxies) {
      if (proxy.collider && proxy.active) proxy.body = proxy.collider->AttachedRigidbody();
    }
    _bodiesChanged = false;
  }
  if (membership || _refits >= kRefitsPerRebuild) {
    RebuildTree();
  } else if (!_moved.empty()) {
    // Only the moved shapes differ from what the tree and the ray shapes hold.
    for (const int32_t slot : _moved) {
      const Proxy& proxy = _proxies[slot];
      // The two indices differ: treeIndex is the place in _treeBoxes, in the order the boxes were
      // handed to the build, while leafIndex is the place in the order the tree gave them.
      _treeBoxes[proxy.treeIndex] = proxy.shape.bounds;
      UpdateRayShape(proxy.leafIndex);
    }
    // With 100 boxes in the tree, 7 movers give 112 and take the single pass, while 6 give 96 and
    // refit their paths alone.
    if (_moved.size() * kPathRefitShare >= _treeBoxes.size()) {
      // Much of the scene moved (the model turning): one pass over the tree.
      _tree.Refit(_treeBoxes);
      _rayTree.Build(_tree);
      // Only whole passes count towards the next rebuild. Path refits are judged by the tree's
      // cost below.
      ++_refits;
    } else {
      // A few movers: only their paths to the root, in both trees.
      bool whole = false;
      _refitted.clear();
      // The operator |= makes the call for every mover. With || the calls would stop at the first
      // true, and the remaining paths would keep their old boxes.
      for (const int32_t slot : _moved) whole |= _tree.RefitPath(_proxies[slot].leafIndex, _treeBoxes, _refitted);
      if (whole) {
        _rayTree.Build(_tree);
      } else {
        _rayTree.Refit(_tree, _refitted);
      }
      // Refits loosen the tree: rebuilt once rays would meet a fair share more boxes.
      if (_tree.Cost() > _tree.BuiltCost() * kLooserCost) RebuildTree();
    }
  }
}

bool PhysicsSystem::Update(Proxy& proxy, bool& membership) {
  Collider* collider = proxy.collider;
  if (!collider) return false;
  if (collider->IsTrigger() != proxy.trigger) {
    proxy.trigger = collider->IsTrigger();
    _triggersChanged = true;
  }
  const bool active = collider->IsActiveAndEnabled();
  if (active != proxy.active) {
    proxy.active = active;
    // Makes the recompute below unconditional after the collider is switched on, even if its
    // matrix equals the stored one.
    proxy.fresh = true;
    membership = true;
  }
  // A disabled collider keeps its old shape and matrix. The rebuild asked for above leaves it out
  // of the tree, so queries do not read them.
  if (!active) return false;
  const platform::Matrix4x4 m = collider->GetTransform().LocalToWorldMatrix();
  bool changed = proxy.fresh || !(m == proxy.matrix) || proxy.shapeVersion != ColliderAccess::ShapeVersion(*collider);
  if (collider->GetShape() == Collider::Shape::Mesh) {
    const platform::Mesh* mesh = static_cast<platform::MeshCollider*>(collider)->SharedMesh().Get();
    const platform::ObjectId meshId = mesh ? mesh->Id() : platform::ObjectId{};
    const uint64_t version = mesh ? mesh->Version() : 0;
    if (meshId != proxy.meshId || version != proxy.meshVersion) {
      proxy.meshId = meshId;
      proxy.meshVersion = version;
      changed = true;
    }
  }
  if (!changed) return false;
  const bool wasValid = proxy.shape.kind != ShapeKind::None;
  ComputeWorldShape(*collider, m, proxy.shape);
  proxy.matrix = m;
  proxy.shapeVersion = ColliderAccess::ShapeVersion(*collider);
  proxy.fresh = false;
  // A shape that turned valid or invalid, say a sphere whose radius became 0, has to enter or
  // leave the tree, and only a rebuild can do that.
  if (wasValid != (proxy.shape.kind != ShapeKind::None) || !proxy.inTree) membership = true;
  proxy.body = collider->AttachedRigidbody();
  return true;
}

void PhysicsSystem::RebuildTree() {
  // Both are reset here and not in SyncNow, so a rebuild made because of the tree's cost starts a
  // new count as well.
  _membershipChanged = false;
  _refits = 0;
  _treeSlots.clear();
  _treeBoxes.clear();
  for (size_t slot = 0; slot < _proxies.size(); ++slot) {
    Proxy& proxy = _proxies[slot];
    // Renewed for every proxy, also the ones left out. OverlapCollider, Touching and FindContacts
    // check it before they use a shape, so an old true would let a disabled collider take part.
    proxy.inTree = proxy.collider && proxy.active && proxy.shape.kind != ShapeKind::None;
    if (!proxy.inTree) continue;
    proxy.treeIndex = static_cast<uint32_t>(_treeSlots.size());
    _treeSlots.push_back(static_cast<uint32_t>(slot));
    _treeBoxes.push_back(proxy.shape.bounds);
  }
  _tree.Build(_treeBoxes, 2);
  _leafSlots.resize(_treeSlots.size());
  for (size_t i = 0; i < _leafSlots.size(); ++i) {
    // Order()[i] tells which box landed at leaf position i. Tree slots {4, 7, 9} with the order
    // {2, 0, 1} give leaf slots {9, 4, 7}, and proxy 9 gets leafIndex 0.
    _leafSlots[i] = _treeSlots[_tree.Order()[i]];
    _proxies[_leafSlots[i]].leafIndex = static_cast<uint32_t>(i);
  }
  // Made from the finished tree, so a leaf position means the same collider in both trees, and
  // _leafSlots, _leafObjects and _rayShapes serve either.
  _rayTree.Build(_tree);
  _leafObjects.resize(_leafSlots.size());
  for (size_t i = 0; i < _leafSlots.size(); ++i) _leafObjects[i] = _proxies[_leafSlots[i]].object;
  UpdateRayShapes();
}

void PhysicsSystem::UpdateRayShapes() {
  _rayShapes.resize(_leafSlots.size());
  for (size_t i = 0; i < _leafSlots.size(); ++i) UpdateRayShape(i);
}

void PhysicsSystem::UpdateRayShape(size_t leaf) {
  const WorldShape& shape = _proxies[_leafSlots[leaf]].shape;
  RayShape& ray = _rayShapes[leaf];
  ray.kind = shape.kind;
  if (shape.kind == ShapeKind::Box) {
    ray.box = shape.box;
  } else if (shape.kind == ShapeKind::Sphere) {
    // A sphere borrows the box's fields: its centre goes in center and its radius in half.x, where
    // RayAgainst reads them back. A mesh stores only its kind here, and is reached through its
    // proxy.
    ray.box.center = shape.sphere.center;
    ray.box.half.x = shape.sphere.radius;
  }
}

// >>queries

namespace {

// A ray in a mesh's own space: Affine's products and sums in its order, the
// three coordinates side by side where SSE is at hand (the fourth lane is
// unused), which takes half the steps of one coordinate at a time.
inline void RayToLocal(const Affine& a, const Vector3& origin, const Vector3& direction, Vector3& localOrigin,
                       Vector3& localDirection) {
#if defined(__SSE2__)
  // Each load reads a column and the next number of the map, read in place:
  // a copy to the stack first made the loads wait for its stores.
  static_assert(sizeof(Affine) == 12 * sizeof(float));
  const __m128 c0 = _mm_loadu_ps(&a.column[0].x), c1 = _mm_loadu_ps(&a.column[1].x);
  const __m128 c2 = _mm_loadu_ps(&a.column[2].x);
  // The four floats read here are the last of the map's twelve. A load that began at the
  // translation itself would run one float past the end.
  const __m128 t = _mm_loadu_ps(&a.column[2].z);  // column 2's z, then the translation
  const auto map = [&](const Vector3& v) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, _mm_set1_ps(v.x)), _mm_mul_ps(c1, _mm_set1_ps(v.y))),
                      _mm_mul_ps(c2, _mm_set1_ps(v.z)));
  };
  alignas(16) float o[4], d[4];
  // Here t is (column 2's z, tx, ty, tz), and the shuffle picks lanes 1, 2, 3 and 3 to give (tx,
  // ty, tz, tz). Only the origin gets the translation; a direction has no place to move.
  _mm_store_ps(o, _mm_add_ps(map(origin), _mm_shuffle_ps(t, t, _MM_SHUFFLE(3, 3, 2, 1))));
  _mm_store_ps(d, map(direction));
  localOrigin = {o[0], o[1], o[2]};
  localDirection = {d[0], d[1], d[2]};
#else
  localOrigin = a.Point(origin);
  localDirection = a.Vector(direction);
#endif
}

#if DUOSCOPE_AVX2_RAYS
// The scene tree's walk with its nodes tested eight lanes wide, and all that
// it inlines built for AVX2: no fused multiply-add there, so the same numbers.
template <class Leaf>
__attribute__((target("avx2"), flatten)) void TraverseAvx2(const WideBvh& tree, const Vector3& origin,
                                                           const Vector3& direction, float maxDistance, Leaf& leaf) {
  tree.Traverse<false>(origin, direction, maxDistance, Vector3{}, leaf, Avx2Entries{});
}
#endif

}  // namespace

inline bool PhysicsSystem::RayAgainstMesh(uint32_t k, const Vector3& origin, const Vector3& direction, float limit,
                                          int32_t mask, float& distance, Vector3& normal, int32_t& triangle) const {
  // Masking with 31 keeps the shift inside the 32 bits of the mask: layer 3 tests the bit of value
  // 8.
  if ((mask & (1 << (_leafObjects[k]->Layer() & 31))) == 0) return false;
  const WorldShape& shape = _proxies[_leafSlots[k]].shape;
  // Same parameter in both spaces: the direction is mapped, not normalised.
  Vector3 localOrigin, localDirection;
  RayToLocal(shape.toLocal, origin, direction, localOrigin, localDirection);
  MeshRayHit meshHit;
  if (!shape.mesh->Raycast(localOrigin, localDirection, limit, meshHit)) return false;
  distance = limit;
  // The inverse transpose keeps the front side in front under mirroring.
  normal = shape.toLocal.TransposedVector(meshHit.normal).Normalized();
  triangle = meshHit.index;
  return true;
}

inline bool PhysicsSystem::RayAgainst(uint32_t k, const Vector3& origin, const Vector3& direction, float limit,
                               int32_t mask, float& distance, Vector3& normal, int32_t& triangle) const {
  // The layer is read only for a hit, except before a mesh's search.
  auto matches = [&] { return (mask & (1 << (_leafObjects[k]->Layer() & 31))) != 0; };
  const RayShape& ray = _rayShapes[k];
  switch (ray.kind) {
    case ShapeKind::Box:
      // The shape test may have written distance and normal before the layer turns the hit down,
      // so the outputs mean nothing when the result is false.
      if (!RayObb(origin, direction, ray.box, limit, distance, normal) || !matches()) return false;
      triangle = -1;
      return true;
    case ShapeKind::Sphere: {
      const Sphere sphere{ray.box.center, ray.box.half.x};
      if (!RaySphere(origin, direction, sphere, limit, distance) || !matches()) return false;
      // From the centre to the hit point is one radius long, so dividing by the radius gives a
      // unit normal. ComputeWorldShape lets only positive radii into the tree.
      normal = (origin + direction * distance - sphere.center) / sphere.radius;
      triangle = -1;
      return true;
    }
    case ShapeKind::Mesh:
      return RayAgainstMesh(k, origin, direction, limit, mask, distance, normal, triangle);
    case ShapeKind::None:
      break;
  }
  return false;
}

// What a ray cast keeps of the leaf entries it meets. A collector takes each
// hit within the current limit, in the order the tree gives them, and may
// lower the limit: the nearest, or the farthest it still keeps once full.
struct PhysicsSystem::ClosestHit {
  // Negative while nothing has been met. The wider type holds every 32-bit leaf position beside
  // that marker.
  int64_t leaf = -1;
  float distance = 0.0f;
  Vector3 normal;
  int32_t triangle = -1;

  void Add(uint32_t k, float t, const Vector3& n, int32_t tri, float& limit) {
    // No comparison is needed: a hit is only passed on when it lies within the limit, and the
    // limit is brought down to the hit kept last.
    limit = distance = t;
    normal = n;
    triangle = tri;
    leaf = k;
  }
};

struct PhysicsSystem::AllHits {
  const PhysicsSystem& physics;
  const Vector3& origin;
  const Vector3& direction;
  std::span<RaycastHit> hits;
  int count = 0;

  void Add(uint32_t k, float t, const Vector3& n, int32_t tri, float& limit) {
    const int capacity = static_cast<int>(hits.size());
    RaycastHit hit;
    hit.distance = t;
    hit.normal = n;
    hit.triangleIndex = tri;
    hit.collider = physics._proxies[physics._leafSlots[k]].collider;
    hit.point = origin + direction * t;
    // Sorted insertion; a full buffer drops its farthest hit.
    int at = count < capacity ? count++ : capacity - 1;
    // With room for three and distances 1, 4, 6 held, a new 3 starts at the last place and
    // overwrites the 6: 4 moves up, 1 stays, and the result is 1, 3, 4. The limit then drops to 4,
    // so the rest of the walk can skip what lies farther.
    while (at > 0 && hits[at - 1].distance > hit.distance) {
      hits[at] = hits[at - 1];
      --at;
    }
    hits[at] = hit;
    if (count == capacity) limit = hits[capacity - 1].distance;
  }
};

template <class Collector>
void PhysicsSystem::CastRay(const Vector3& origin, const Vector3& direction, float maxDistance, int32_t mask,
                            Collector& collector) const {
  // The limit is the walk's own, passed by reference, so a hit on one collider of the leaf already
  // shortens the test of the next.
  const auto leaf = [&](uint32_t first, uint32_t count, uint32_t, float& limit) {
    for (uint32_t k = first; k < first + count; ++k) {
      float t;
      Vector3 normal;
      int32_t triangle;
      if (!RayAgainst(k, origin, direction, limit, mask, t, normal, triangle)) continue;
      collector.Add(k, t, normal, triangle, limit);
    }
  };
  uint32_t first, count, tag;
  if (_rayTree.LoneLeaf(first, count, tag)) {
    // A scene of a collider or two: the walk would hand its leaf on as it
    // is, after a set-up of its own.
    float limit = maxDistance;
    if (count > 0) leaf(first, count, tag, limit);
    return;
  }
#if DUOSCOPE_AVX2_RAYS
  if (kAvx2Rays) return TraverseAvx2(_rayTree, origin, direction, maxDistance, leaf);
#endif
  _rayTree.Traverse<false>(origin, direction, maxDistance, Vector3{}, leaf);
}

bool PhysicsSystem::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int32_t mask,
                            RaycastHit& hit) {
  // Must come before the trees are read, as it applies pending moves and removals. A leaf position
  // is also only good until the next sync, which may reorder the leaves, so it is turned into a
  // collider before returning.
  Sync(false);
  ClosestHit closest;
  CastRay(origin, direction, maxDistance, mask, closest);
  if (closest.leaf < 0) return false;
  hit.collider = _proxies[_leafSlots[closest.leaf]].collider;
  hit.distance = closest.distance;
  hit.point = origin + direction * closest.distance;
  hit.normal = closest.normal;
  hit.triangleIndex = closest.triangle;
  return true;
}

int PhysicsSystem::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, int32_t mask,
                              std::span<RaycastHit> hits) {
  Sync(false);
  // With no room at all, Add would write to entry -1, so an empty buffer has to stop here.
  if (hits.empty()) return 0;
  AllHits all{*this, origin, direction, hits};
  CastRay(origin, direction, maxDistance, mask, all);
  return all.count;
}

bool PhysicsSystem::BoxCast(const Obb& box, const Vector3& direction, float maxDistance, int32_t mask,
                            RaycastHit& hit) {
  Sync(false);
  // For the walk the moving box becomes a ray from its centre, with half of its world bounds
  // passed along as the margin for the tree's boxes. That choice is coarse; the sweeps in the leaf
  // decide exactly.
  const Aabb own = BoundsOf(box);
  const Vector3 grow = (own.hi - own.lo) * 0.5f;
  const Proxy* best = nullptr;
  SweepHit bestHit;
  int32_t bestTriangle = -1;
  _tree.Traverse<true>(box.center, direction, maxDistance, grow, [&](uint32_t first, uint32_t count, float& limit) {
    for (uint32_t k = first; k < first + count; ++k) {
      const Proxy& proxy = _proxies[_leafSlots[k]];
      if (!Matches(proxy, mask)) continue;
      const WorldShape& shape = proxy.shape;
      SweepHit candidate;
      SweepResult result = SweepResult::Miss;
      int32_t triangle = -1;
      switch (shape.kind) {
        case ShapeKind::Box:
          result = SweepObbObb(box, direction, limit, shape.box, candidate);
          break;
        case ShapeKind::Sphere:
          result = SweepObbSphere(box, direction, limit, shape.sphere, candidate);
          break;
        case ShapeKind::Mesh:
          result = shape.mesh->Sweep(box, direction, limit, shape.toWorld, shape.toLocal, candidate, triangle);
          break;
        case ShapeKind::None:
          break;
      }
      // An overlap at the start is skipped like a miss, so a box resting on the floor can still
      // find the wall ahead. A real hit lowers the limit, and later sweeps can then only report
      // something at least as near.
      if (result != SweepResult::Hit) continue;
      limit = candidate.distance;
      bestHit = candidate;
      bestTriangle = triangle;
      best = &proxy;
    }
  });
  if (!best) return false;
  hit.collider = best->collider;
  hit.distance = bestHit.distance;
  hit.point = bestHit.point;
  hit.normal = bestHit.normal;
  hit.triangleIndex = bestTriangle;
  return true;
}

int PhysicsSystem::Overlap(const WorldShape& shape, const Collider* self, int32_t mask,
                           std::span<Collider*> results) {
  Sync(false);
  int count = 0;
  if (results.empty() || shape.kind == ShapeKind::None) return 0;
  _tree.Overlap(shape.bounds, [&](uint32_t first, uint32_t n) {
    for (uint32_t k = first; k < first + n; ++k) {
      const Proxy& proxy = _proxies[_leafSlots[k]];
      if (proxy.collider == self || !Matches(proxy, mask)) continue;
      if (!ShapesTouch(shape, proxy.shape)) continue;
      results[count++] = proxy.collider;
      // True ends the walk. The results come in tree order and not by distance, so which colliders
      // are left out of a full buffer depends on the tree.
      if (count == static_cast<int>(results.size())) return true;
    }
    return false;
  });
  return count;
}

int PhysicsSystem::OverlapCollider(const Collider& collider, int32_t mask, std::span<Collider*> results) {
  Sync(false);
  const int32_t slot = ColliderAccess::Slot(const_cast<Collider&>(collider));
  // A collider that is disabled or has no usable shape keeps a slot but is not in the tree, and
  // its stored shape may be out of date.
  if (slot < 0 || !_proxies[slot].inTree) return 0;
  return Overlap(_proxies[slot].shape, &collider, mask, results);
}

bool PhysicsSystem::Touching(const Collider& a, const Collider& b) {
  Sync(false);
  const int32_t slotA = ColliderAccess::Slot(const_cast<Collider&>(a));
  const int32_t slotB = ColliderAccess::Slot(const_cast<Collider&>(b));
  if (slotA < 0 || slotB < 0 || slotA == slotB) return false;
  const Proxy& pa = _proxies[slotA];
  const Proxy& pb = _proxies[slotB];
  // The pair is tested straight from the two proxies, without a tree search and without regard to
  // layers.
  return pa.inTree && pb.inTree && ShapesTouch(pa.shape, pb.shape);
}

// >>the physics step

void PhysicsSystem::PhysicsStep(float stepDuration) {
  // A step means that a scene is running again, so ColliderDisabled goes back to sending exit
  // notices after an unload.
  _unloading = false;
  // Bodies move before the sync, so that the trees and the contacts are computed for the places
  // the bodies reach in this step.
  IntegrateBodies(stepDuration);
  Sync(false);
  FindContacts();
}

void PhysicsSystem::IntegrateBodies(float dt) {
  _bodies.ForEach([&](platform::Rigidbody& body) {
    if (body.IsKinematic() || !body.IsActiveAndEnabled()) return;
    Vector3 velocity = body.Velocity();
    // The velocity changes before the position, and the move uses the new value. From rest with dt
    // 0.5, a gravity of size g gives the speed g / 2 and a move of g / 4 in the first step.
    if (body.UseGravity()) velocity += platform::Physics::kGravity * dt;
    body.SetVelocity(velocity);
    if (velocity == Vector3::Zero()) return;
    platform::Transform& transform = body.GetTransform();
    transform.SetPosition(transform.Position() + velocity * dt);
  });
}

void PhysicsSystem::FindContacts() {
  _found.clear();
  if (_triggersChanged) {
    _triggersChanged = false;
    _triggerSlots.clear();
    for (size_t slot = 0; slot < _proxies.size(); ++slot) {
      if (_proxies[slot].trigger) _triggerSlots.push_back(static_cast<uint32_t>(slot));
    }
  }
  for (const uint32_t slot : _triggerSlots) {
    const Proxy& trigger = _proxies[slot];
    // The list is gathered again only when a trigger flag changed, so it may name colliders that
    // are not in the tree. The tree check comes first because an emptied proxy has no collider to
    // ask.
    if (!trigger.inTree || !trigger.collider->IsTrigger()) continue;
    const uint64_t triggerKey = Key(trigger.collider->Id());
    _tree.Overlap(trigger.shape.bounds, [&](uint32_t first, uint32_t n) {
      for (uint32_t k = first; k < first + n; ++k) {
        const Proxy& other = _proxies[_leafSlots[k]];
        if (&other == &trigger) continue;
        // Two triggers meet once, from the one in the lower slot.
        if (other.collider->IsTrigger() && _leafSlots[k] < slot) continue;
        // At least one side needs a body, so two colliders without one never give notices however
        // they overlap.
        if (!trigger.body && !other.body) continue;
        if (trigger.body == other.body) continue;  // parts of one body
        if (!ShapesTouch(trigger.shape, other.shape)) continue;
        const uint64_t otherKey = Key(other.collider->Id());
        _found.push_back({triggerKey, otherKey, trigger.collider, other.collider});
      }
      return false;
    });
  }
  std::sort(_found.begin(), _found.end());

  _exits.clear();
  _enters.clear();
  _stays.clear();
  size_t i = 0;
  size_t j = 0;
  // Both lists are sorted, so one walk over the two sorts the pairs into three groups. With old
  // contacts {A, C} and found {B, C}, A is smaller than B and exits, B is smaller than C and
  // enters, and C is in both and stays.
  while (i < _contacts.size() || j < _found.size()) {
    if (j == _found.size() || (i < _contacts.size() && _contacts[i] < _found[j])) {
      _exits.push_back(_contacts[i++]);
    } else if (i == _contacts.size() || _found[j] < _contacts[i]) {
      _enters.push_back(_found[j++]);
    } else {
      _stays.push_back(_found[j++]);
      ++i;
    }
  }
  // Swapped before the first hook runs: a hook that disables a collider then edits the new list,
  // and StillInContact sees the change. The notices go out from separate lists, which such an edit
  // leaves alone.
  _contacts.swap(_found);
  for (const Contact& contact : _exits) Send(contact, Notice::Exit);
  for (const Contact& contact : _enters) Send(contact, Notice::Enter);
  for (const Contact& contact : _stays) Send(contact, Notice::Stay);
}

bool PhysicsSystem::StillInContact(const Contact& contact) const {
  // A hook earlier in this step may have ended the contact already.
  return std::binary_search(_contacts.begin(), _contacts.end(), contact);
}

void PhysicsSystem::Send(const Contact& contact, Notice notice) {
  // A hook may end the contact (or destroy a collider) between the two sides.
  const bool ongoing = notice != Notice::Exit;
  for (int side = 0; side < 2; ++side) {
    Collider* a = contact.a.Get();
    Collider* b = contact.b.Get();
    // An exit is not looked up in _contacts, because its pair has already been taken off the list
    // and the check would silence it. Both handles are resolved again for the second side, after
    // the first side's hooks have run.
    if (!a || !b || (ongoing && !StillInContact(contact))) return;
    if (side == 0) {
      SendTo(*a, *b, notice);
    } else {
      SendTo(*b, *a, notice);
    }
  }
}

void PhysicsSystem::SendTo(Collider& self, Collider& other, Notice notice) {
  const platform::HookMask bit = notice == Notice::Enter  ? platform::hooks::kTriggerEnter
                                 : notice == Notice::Stay ? platform::hooks::kTriggerStay
                                                          : platform::hooks::kTriggerExit;
  platform::SceneObject& object = self.GetSceneObject();
  if (object.IsDestroyed()) return;
  // Each level of nesting has its own list. A hook that disables a collider comes back here
  // through ColliderDisabled one level deeper, and must not clear the list that the outer loop is
  // still reading.
  const int depth = _sendDepth;
  if (static_cast<int>(_recipients.size()) <= depth) _recipients.resize(depth + 1);
  _recipients[depth].clear();
  // The recipients are collected before any hook runs, since a hook may add or remove components
  // and upset a loop over them.
  for (const auto& component : object.Components()) {
    if (!component->IsDestroyed() && (ComponentAccess::Hooks(*component) & bit)) {
      _recipients[depth].push_back(component.get());
    }
  }
  ++_sendDepth;
  // By index: a nested notice may grow _recipients and move its elements.
  for (size_t r = 0; r < _recipients[depth].size(); ++r) {
    platform::Component* component = _recipients[depth][r];
    // Freed only at the end of the frame, so the pointer is still good here.
    if (component->IsDestroyed() || !component->IsActiveAndEnabled()) continue;
    switch (notice) {
      case Notice::Enter:
        World::Guard(*component, "trigger enter", [&] { ComponentAccess::TriggerEnter(*component, other); });
        break;
      case Notice::Stay:
        World::Guard(*component, "trigger stay", [&] { ComponentAccess::TriggerStay(*component, other); });
        break;
      case Notice::Exit:
        World::Guard(*component, "trigger exit", [&] { ComponentAccess::TriggerExit(*component, other); });
        break;
    }
  }
  // Gives this level's list back. The next notice at the same depth clears it and fills it anew.
  --_sendDepth;
}

}  // namespace engine
