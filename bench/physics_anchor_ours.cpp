// ray_anchor contender "ours" (compiled into that harness, not built here):
// the project's physics API (src/platform/physics.h)
// on a world of the project's engine (src/engine/core/World.h).
//
// Build (see run.sh / README.md): compile this file into ray_anchor with the
// project's src/ as include dir and link its release static libraries:
//   EXTRA_SOURCES=<this file> EXTRA_INCLUDE_DIRS=<project>/src
//   EXTRA_LIBS="<build>/src/libduoscope_engine.a;SDL2;epoxy;spng;tinygltf"
//
// How the harness's scene is fed to the engine:
//  * one scene object per box (BoxCollider, size = 2 * half extents, object
//    rotation = box rotation) and per sphere (SphereCollider); one object with
//    a MeshCollider whose Mesh holds the harness's world-space vertices.
//  * layers: harness bit k (k = 0..31) -> engine layer kLayerBase + k, masks
//    shifted the same way (engine layer 2, "ignore raycast", is never used).
//  * queries go through the public static API: Physics::Raycast,
//    Physics::RaycastAll (into a 512-entry buffer; the engine sorts it nearest
//    first, the harness does not need that) and Physics::BoxCast.
//  * hit -> harness id through the collider's slot in the physics module's
//    table (ColliderAccess::Slot), a vector lookup.
//
// Two-sidedness. The harness says triangles are two-sided; the engine's mesh
// queries see front faces only (det > 0 test in MeshBvh.cpp PacketCandidates /
// RayTriangleFront, the `front` test in MeshBvh's sweep). The harness's knot
// is a closed tube and its generator never starts a ray or a sweep inside the
// tube, so the first contact with the mesh from outside is always on a face
// seen from its outer side. Fed OUTWARD-wound, front-only therefore gives the
// same answers as two-sided for every query the harness makes. The harness's
// winding is inward in the engine's convention (cross(b-a, c-a) points into the
// tube), so by default the indices are flipped when the mesh's signed volume
// says it is inward-wound. RAY_ANCHOR_OURS_WINDING selects:
//   auto (default)  flip if the signed volume is negative (outward-wound)
//   asis            the harness's indices unchanged (shows what front-only does)
//   both            every triangle twice, once per winding: truly two-sided,
//                   twice the triangles (the cost of two-sidedness here)
//
// One context per contender: each instance owns an engine context with its
// world in it, and makes that context current before every call (one
// compare when it already is).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "contender.h"
#include "engine/core/Context.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/tween/TweenSystem.h"
#include "platform/engine.h"
#include "platform/mesh.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace {

using platform::Vector3;
constexpr int32_t kLayerBase = 11;  // harness bits 0..3 -> engine layers 11..14 (unnamed)

inline Vector3 V(const ray_anchor::Vec3& v) { return {v.x, v.y, v.z}; }
inline platform::Quaternion Q(const ray_anchor::Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline int32_t LayerOf(uint32_t bit) { return kLayerBase + __builtin_ctz(bit); }
inline int32_t MaskOf(uint32_t mask) { return static_cast<int32_t>((mask & 0xFu) << kLayerBase); }

enum class Winding { Auto, AsIs, Both };
Winding WindingFromEnv() {
  const char* w = std::getenv("RAY_ANCHOR_OURS_WINDING");
  if (!w || !*w || !std::strcmp(w, "auto")) return Winding::Auto;
  if (!std::strcmp(w, "asis")) return Winding::AsIs;
  if (!std::strcmp(w, "both")) return Winding::Both;
  std::fprintf(stderr, "RAY_ANCHOR_OURS_WINDING=%s: expected auto, asis or both\n", w);
  std::exit(2);
}

// The harness keeps its contenders in a function-local static that is
// destroyed at exit after the engine's own statics (its free queue among
// them), so at exit the worlds are left to the operating system.
bool g_exiting = false;

class Ours final : public ray_anchor::Contender {
 public:
  Ours() {
    static const bool registered = (std::atexit([] { g_exiting = true; }), true);
    (void)registered;
  }
  ~Ours() override {
    if (!_world) return;
    if (g_exiting) {
      (void)_world.release();
      (void)_context.release();
      return;
    }
    {
      engine::ContextScope scope(*_context);
      for (platform::Mesh* m : _meshes) platform::Destroy(*m);
      _world.reset();
    }
    _context.reset();
  }

  void build(const ray_anchor::Scene& s) override {
    _context = std::make_unique<engine::Context>();
    engine::ContextScope scope(*_context);
    _world = std::make_unique<engine::World>();
    const size_t n = s.collider_count();
    for (size_t i = 0; i < s.boxes.size(); ++i) {
      const auto& b = s.boxes[i];
      auto& o = platform::SceneObject::Create("box");
      o.SetLayer(LayerOf(b.layer));
      o.GetTransform().SetPosition(V(b.center));
      o.GetTransform().SetRotation(Q(b.rotation));
      auto& c = o.AddComponent<platform::BoxCollider>();
      c.SetSize(V(b.half_extents) * 2.0f);
      Map(c, s.box_id(i), n);
    }
    for (size_t i = 0; i < s.spheres.size(); ++i) {
      const auto& sp = s.spheres[i];
      auto& o = platform::SceneObject::Create("sphere");
      o.SetLayer(LayerOf(sp.layer));
      o.GetTransform().SetPosition(V(sp.center));
      auto& c = o.AddComponent<platform::SphereCollider>();
      c.SetRadius(sp.radius);
      Map(c, s.sphere_id(i), n);
    }
    const Winding winding = WindingFromEnv();
    for (size_t i = 0; i < s.meshes.size(); ++i) {
      const auto& m = s.meshes[i];
      std::vector<Vector3> vertices(m.mesh.vertices.size());
      for (size_t k = 0; k < vertices.size(); ++k) vertices[k] = V(m.mesh.vertices[k]);
      std::vector<int32_t> tris(m.mesh.indices.begin(), m.mesh.indices.end());
      // Signed volume: positive when cross(b-a, c-a) points out of the solid.
      double volume = 0;
      for (size_t k = 0; k + 2 < tris.size(); k += 3) {
        const Vector3 a = vertices[tris[k]], b = vertices[tris[k + 1]], c = vertices[tris[k + 2]];
        volume += Vector3::Dot(a, Vector3::Cross(b, c));
      }
      if (winding == Winding::Auto && volume < 0) {
        for (size_t k = 0; k + 2 < tris.size(); k += 3) std::swap(tris[k + 1], tris[k + 2]);
      } else if (winding == Winding::Both) {
        const size_t count = tris.size();
        tris.reserve(2 * count);
        for (size_t k = 0; k + 2 < count; k += 3) tris.insert(tris.end(), {tris[k], tris[k + 2], tris[k + 1]});
      }
      if (_first_build_report) {
        std::fprintf(stderr, "ours: mesh %zu signed volume %.3f (%s-wound as given), winding mode %s\n", i,
                     volume / 6.0, volume < 0 ? "inward" : "outward",
                     winding == Winding::Auto ? "auto" : winding == Winding::AsIs ? "asis" : "both");
      }
      auto& mesh = platform::Mesh::Create("mesh");
      mesh.SetVertices(std::move(vertices));
      mesh.SetTriangles(std::move(tris));
      _meshes.push_back(&mesh);
      auto& o = platform::SceneObject::Create("mesh");
      o.SetLayer(LayerOf(m.layer));
      auto& c = o.AddComponent<platform::MeshCollider>();
      c.SetSharedMesh(&mesh);
      Map(c, s.mesh_id(i), n);
    }
    platform::Physics::SyncTransforms();  // build the scene tree and the mesh trees now
    // Slots are assigned on registration; read them after the catch-up.
    _slotToId.clear();
    for (auto& [collider, id] : _pending) {
      const int32_t slot = platform::ColliderAccess::Slot(*collider);
      if (slot < 0) {
        std::fprintf(stderr, "ours: collider %d has no slot\n", id);
        std::exit(2);
      }
      if (static_cast<size_t>(slot) >= _slotToId.size()) _slotToId.resize(slot + 1, -1);
      _slotToId[slot] = id;
    }
    _pending.clear();
    _first_build_report = false;
  }

  bool raycast_nearest(const ray_anchor::Ray& r, ray_anchor::Hit& out) override {
    MakeCurrent();
    platform::RaycastHit hit;
    if (!platform::Physics::Raycast(V(r.origin), V(r.dir), hit, r.max_dist, MaskOf(r.mask))) return false;
    out.distance = hit.distance;
    out.collider = IdOf(hit.collider);
    return true;
  }

  void raycast_all(const ray_anchor::Ray& r, std::vector<ray_anchor::Hit>& out) override {
    MakeCurrent();
    const int n = platform::Physics::RaycastAll(V(r.origin), V(r.dir), _hits, r.max_dist, MaskOf(r.mask));
    for (int i = 0; i < n; ++i) out.push_back({_hits[i].distance, IdOf(_hits[i].collider)});
  }

  bool supports_sweep() const override { return true; }
  bool sweep_box(const ray_anchor::BoxSweep& s, ray_anchor::Hit& out) override {
    MakeCurrent();
    platform::RaycastHit hit;
    if (!platform::Physics::BoxCast(V(s.origin), V(s.half_extents), Q(s.rotation), V(s.dir), hit, s.length,
                                    MaskOf(s.mask))) {
      return false;
    }
    out.distance = hit.distance;
    out.collider = IdOf(hit.collider);
    return true;
  }

 private:
  void Map(platform::Collider& c, int id, size_t n) {
    if (_pending.capacity() < n) _pending.reserve(n);
    _pending.emplace_back(&c, id);
  }
  int IdOf(platform::Collider* c) const {
    const int32_t slot = platform::ColliderAccess::Slot(*c);
    return slot >= 0 && static_cast<size_t>(slot) < _slotToId.size() ? _slotToId[slot] : -1;
  }
  void MakeCurrent() const {
    if (&engine::Context::Current() != _context.get()) engine::Context::MakeCurrent(_context.get());
  }

  std::unique_ptr<engine::Context> _context;
  std::unique_ptr<engine::World> _world;
  std::vector<platform::Mesh*> _meshes;
  std::vector<std::pair<platform::Collider*, int>> _pending;
  std::vector<int> _slotToId;
  platform::RaycastHit _hits[512];
  static inline bool _first_build_report = true;
};

}  // namespace

RAY_ANCHOR_REGISTER(ours, "ours", 100, std::make_unique<Ours>());
