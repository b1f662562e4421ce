// Physics queries in two scenes, single-threaded:
//   M: one closed mesh of 100,000 triangles, a (2,3) torus-knot tube of
//      1000 x 50 quads whose radius ripples by 18 %;
//   S: 200 oriented boxes and 200 spheres (half sizes 0.25 to 2) in a 50-unit
//      cube on four layers, with a half-size copy of that mesh at the centre.
// Each has 100,000 nearest-hit rays and 10,000 box sweeps (half extents 0.5,
// 0.5, 0.35, random orientation, length 10, starting clear). Before timing,
// the set-up checks hits against a brute-force loop over every collider and
// triangle and aborts on a mismatch. Reports queries per second, the hit
// fraction and heap allocations per query (the goal is none).

#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/MeshBvh.h"
#include "engine/physics/PhysicsSystem.h"
#include "platform/engine.h"
#include "platform/physics.h"

namespace {

using platform::Physics;
using platform::Quaternion;
using platform::RaycastHit;
using platform::Vector3;

// SceneM and SceneS fill rays to exactly this size, and AddSweeps does the same for sweeps with
// kSweeps. Verify's modulo and the query counters rely on it instead of reading the vectors'
// sizes.
constexpr int kRays = 100000;
constexpr int kSweeps = 10000;
constexpr Vector3 kSweepHalf{0.5f, 0.5f, 0.35f};
constexpr float kSweepLength = 10.0f;

// >>the mesh

platform::Mesh& TorusKnot(int segments, int sides) {
  auto& mesh = platform::Mesh::Create("knot");
  const float pi2 = 2 * platform::Mathf::PI;
  // Centre line of the tube, periodic over 2 pi. It circles the z axis twice while its radius
  // swings between 3 and 9 after scaling; at t = 0 it is at (9, 0, 0).
  auto curve = [](float t) {
    const float r = 2 + std::cos(3 * t);
    return Vector3{r * std::cos(2 * t), r * std::sin(2 * t), -std::sin(3 * t)} * 3.0f;
  };
  std::vector<Vector3> vertices;
  vertices.reserve(static_cast<size_t>(segments) * sides);
  for (int i = 0; i < segments; ++i) {
    const float t = pi2 * i / segments;
    const Vector3 c = curve(t);
    // A central difference stands in for the derivative. As the curve is periodic, the first and
    // last rings need no special case.
    const Vector3 tangent = (curve(t + 1e-3f) - curve(t - 1e-3f)).Normalized();
    // The ring's frame depends on the tangent alone and is not carried over from the previous
    // ring, so the last ring meets the first without a twist. The curve always moves around the z
    // axis, so the cross product does not vanish.
    const Vector3 n1 = Vector3::Cross(tangent, Vector3::Forward()).Normalized();
    const Vector3 n2 = Vector3::Cross(n1, tangent).Normalized();
    // Runs from 0.738 to 1.062. Seventeen is a whole number of ripples per turn, so the radius
    // also matches at the seam.
    const float radius = 0.9f * (1 + 0.18f * std::sin(17 * t));
    for (int j = 0; j < sides; ++j) {
      const float a = pi2 * j / sides;
      vertices.push_back(c + (n1 * std::cos(a) + n2 * std::sin(a)) * radius);
    }
  }
  std::vector<int32_t> triangles;
  triangles.reserve(static_cast<size_t>(segments) * sides * 6);
  for (int i = 0; i < segments; ++i) {
    for (int j = 0; j < sides; ++j) {
      // The modulos close the tube in both directions by reusing vertices instead of repeating
      // them. With 1000 x 50, the last quad (i = 999, j = 49) has p = 49999, q = 49, p1 = 49950
      // and q1 = 0.
      const int p = i * sides + j, q = ((i + 1) % segments) * sides + j;
      const int p1 = i * sides + (j + 1) % sides, q1 = ((i + 1) % segments) * sides + (j + 1) % sides;
      // The two triangles run along the shared diagonal p-q1 in opposite directions, so the
      // winding is consistent over the whole mesh. That is why testing one triangle below is
      // enough.
      triangles.insert(triangles.end(), {p, q1, q, p, p1, q1});
    }
  }
  // Face outward: the first triangle's normal must point away from the
  // centre line; flip the winding of all of them if it does not.
  {
    const Vector3 a = vertices[triangles[0]], b = vertices[triangles[1]], c = vertices[triangles[2]];
    const Vector3 normal = Vector3::Cross(b - a, c - a);
    // Vertex a is on ring 0, whose centre is curve(0), so a - curve(0) points outward.
    if (Vector3::Dot(normal, a - curve(0)) < 0) {
      for (size_t k = 0; k < triangles.size(); k += 3) std::swap(triangles[k + 1], triangles[k + 2]);
    }
  }
  mesh.SetVertices(std::move(vertices));
  mesh.SetTriangles(std::move(triangles));
  return mesh;
}

// >>scenes

struct Ray {
  Vector3 origin;
  Vector3 direction;
  float maxDistance;
  // Bit n admits colliders on layer n.
  int32_t mask;
};
struct SweepQuery {
  Vector3 center;
  Quaternion orientation;
  // Stays zero until AddSweeps has accepted the start pose.
  Vector3 direction;
};

// Benchmarks share one of these through Get and only read the queries. The colliders are plain
// pointers that are not deleted here; they serve the brute-force loops and must not be used after
// the world is gone.
struct Scene {
  std::unique_ptr<engine::World> world;
  std::vector<Ray> rays;
  std::vector<SweepQuery> sweeps;
  std::vector<platform::Collider*> colliders;
};

Quaternion RandomRotation(std::mt19937& random) {
  std::uniform_real_distribution<float> angle(0, 360);
  return Quaternion::Euler(angle(random), angle(random), angle(random));
}

Vector3 RandomIn(std::mt19937& random, float half) {
  std::uniform_real_distribution<float> u(-half, half);
  // Braces evaluate left to right, so the draws go to x, y and z in that order.
  return {u(random), u(random), u(random)};
}

// Draws start poses until kSweeps of them are free, so it would not return if the colliders left
// no room. Rejected poses use up random numbers too: changing a collider changes the sweeps that
// follow. Collider transforms must be synced first, because the overlap query decides what is
// kept.
void AddSweeps(Scene& scene, std::mt19937& random, float spread) {
  // One slot is enough, as only the presence of an overlap matters.
  std::array<platform::Collider*, 1> overlap;
  while (static_cast<int>(scene.sweeps.size()) < kSweeps) {
    SweepQuery q{RandomIn(random, spread), RandomRotation(random), {}};
    if (Physics::OverlapBox(q.center, kSweepHalf, q.orientation, overlap, ~0) > 0) continue;  // start clear
    // Aims at a point in a smaller central cube, so that many sweeps head for the crowded middle:
    // a spread of 12 gives targets within 3.6 of the centre on each axis.
    q.direction = (RandomIn(random, spread * 0.3f) - q.center).Normalized();
    scene.sweeps.push_back(q);
  }
}

std::unique_ptr<Scene> SceneM() {
  auto scene = std::make_unique<Scene>();
  scene->world = std::make_unique<engine::World>();
  auto& object = platform::SceneObject::Create("knot");
  auto& collider = object.AddComponent<platform::MeshCollider>();
  collider.SetSharedMesh(&TorusKnot(1000, 50));
  scene->colliders.push_back(&collider);
  // No frame is stepped during set-up, so the transforms are synced by hand before AddSweeps
  // queries them.
  Physics::SyncTransforms();
  // The fixed seed repeats the same queries on each run, which keeps timings comparable.
  std::mt19937 random(1);
  std::uniform_real_distribution<float> u(0, 1);
  for (int i = 0; i < kRays; ++i) {
    Ray ray;
    // A third start among the strands; the rest around the knot, aimed near it.
    ray.origin = i % 3 == 0 ? RandomIn(random, 6) : RandomIn(random, 14);
    ray.direction = (RandomIn(random, 4) - ray.origin).Normalized();
    // Every fifth ray is short, 0.5 to 3.5 units, so that the distance limit matters. As 3 and 5
    // share no factor, short rays fall in both origin groups.
    ray.maxDistance = i % 5 == 0 ? 0.5f + 3 * u(random) : 100.0f;
    ray.mask = platform::Layers::kDefaultQueryMask;
    scene->rays.push_back(ray);
  }
  AddSweeps(*scene, random, 12);
  return scene;
}

std::unique_ptr<Scene> SceneS() {
  auto scene = std::make_unique<Scene>();
  scene->world = std::make_unique<engine::World>();
  std::mt19937 random(2);
  std::uniform_real_distribution<float> half(0.25f, 2.0f);
  const int32_t layers[4] = {0, 8, 9, 10};
  for (int i = 0; i < 400; ++i) {
    auto& object = platform::SceneObject::Create("c");
    // Layers go by i % 4 and shapes by i % 2, so boxes land on layers 0 and 9 and spheres on 8 and
    // 10. The narrow ray mask below therefore admits none of the spheres.
    object.SetLayer(layers[i % 4]);
    object.GetTransform().SetPosition(RandomIn(random, 25));
    object.GetTransform().SetRotation(RandomRotation(random));
    if (i % 2 == 0) {
      auto& box = object.AddComponent<platform::BoxCollider>();
      // Doubled because the draws are half sizes, giving edges of 0.5 to 4.
      box.SetSize(Vector3{half(random), half(random), half(random)} * 2);
      scene->colliders.push_back(&box);
    } else {
      auto& sphere = object.AddComponent<platform::SphereCollider>();
      sphere.SetRadius(half(random));
      scene->colliders.push_back(&sphere);
    }
  }
  auto& knot = platform::SceneObject::Create("knot");
  knot.GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
  auto& mesh = knot.AddComponent<platform::MeshCollider>();
  mesh.SetSharedMesh(&TorusKnot(1000, 50));
  scene->colliders.push_back(&mesh);
  Physics::SyncTransforms();
  for (int i = 0; i < kRays; ++i) {
    Ray ray;
    ray.origin = RandomIn(random, 25);
    ray.direction = RandomIn(random, 1).Normalized();
    ray.maxDistance = 100.0f;
    // A quarter see two of the four layers.
    ray.mask = i % 4 == 0 ? (1 << 0) | (1 << 9) : platform::Layers::kDefaultQueryMask;
    scene->rays.push_back(ray);
  }
  AddSweeps(*scene, random, 25);
  return scene;
}

// >>brute force

engine::WorldShape ShapeOf(const platform::Collider& c) {
  // Computed afresh from the collider's current transform, so the reference loops do not depend on
  // shapes or trees kept by the physics system.
  engine::WorldShape shape;
  engine::ComputeWorldShape(c, c.GetTransform().LocalToWorldMatrix(), shape);
  return shape;
}

bool BruteRay(const Scene& scene, const Ray& query, float& best, const platform::Collider*& hit) {
  // Normalised as the query normalises it: near a tangent the distance is
  // sensitive to the last bit of the direction.
  Ray ray = query;
  ray.direction = ray.direction / ray.direction.Magnitude();
  // Serves as both result and search limit: each accepted hit shortens the reach for later shapes.
  // On a miss it still holds the maximum distance.
  best = ray.maxDistance;
  hit = nullptr;
  for (const platform::Collider* c : scene.colliders) {
    if (!(ray.mask & (1 << c->GetSceneObject().Layer()))) continue;
    const engine::WorldShape s = ShapeOf(*c);
    float t;
    Vector3 n;
    if (s.kind == engine::ShapeKind::Box && engine::RayObb(ray.origin, ray.direction, s.box, best, t, n)) {
      best = t, hit = c;
    } else if (s.kind == engine::ShapeKind::Sphere && engine::RaySphere(ray.origin, ray.direction, s.sphere, best, t)) {
      best = t, hit = c;
    } else if (s.kind == engine::ShapeKind::Mesh) {
      for (const engine::Triangle& tri : s.mesh->Triangles()) {
        // The corner is transformed as a point and the edges as vectors, so translation is applied
        // once. This matters for the scaled knot in scene S.
        const Vector3 a = s.toWorld.Point(tri.v0);
        const engine::Triangle world{a, a + s.toWorld.Vector(tri.E1()), a + s.toWorld.Vector(tri.E2()), tri.index};
        // The strict comparison keeps the earlier triangle when two are equally far.
        if (engine::RayTriangleFront(ray.origin, ray.direction, world, best, t) && t < best) best = t, hit = c;
      }
    }
  }
  return hit != nullptr;
}

// Takes no layer mask and tries every collider, so Verify passes ~0 to the query it is compared
// with.
bool BruteSweep(const Scene& scene, const SweepQuery& query, float& best, const platform::Collider*& hit) {
  SweepQuery q = query;
  q.direction = q.direction / q.direction.Magnitude();
  engine::Obb box;
  box.center = q.center;
  box.half = kSweepHalf;
  // The axes must have unit length, since the extents are held separately in box.half.
  const Quaternion orientation = q.orientation.Normalized();
  box.axis[0] = orientation * Vector3::Right();
  box.axis[1] = orientation * Vector3::Up();
  box.axis[2] = orientation * Vector3::Forward();
  best = kSweepLength;
  hit = nullptr;
  for (const platform::Collider* c : scene.colliders) {
    const engine::WorldShape s = ShapeOf(*c);
    engine::SweepHit h;
    engine::SweepResult r = engine::SweepResult::Miss;
    if (s.kind == engine::ShapeKind::Box) r = engine::SweepObbObb(box, q.direction, best, s.box, h);
    if (s.kind == engine::ShapeKind::Sphere) r = engine::SweepObbSphere(box, q.direction, best, s.sphere, h);
    if (s.kind == engine::ShapeKind::Mesh) {
      // Facing is tested in mesh space, with the local normal and the local direction. The sign is
      // the same as in world space as long as the transform does not mirror.
      const Vector3 local = s.toLocal.Vector(q.direction);
      // Kept apart from best so that the whole mesh can still be discarded if a later triangle
      // turns out to overlap the start pose.
      float meshBest = best;
      bool overlapping = false, found = false;
      for (const engine::Triangle& tri : s.mesh->Triangles()) {
        const Vector3 a = s.toWorld.Point(tri.v0);
        const auto rt = engine::SweepObbTriangle(box, q.direction, meshBest, a, a + s.toWorld.Vector(tri.E1()),
                                                 a + s.toWorld.Vector(tri.E2()), h);
        if (rt == engine::SweepResult::StartsOverlapping) overlapping = true;
        // Only triangles facing against the motion count; back faces neither hit nor shorten the
        // sweep.
        if (rt == engine::SweepResult::Hit && Vector3::Dot(Vector3::Cross(tri.E1(), tri.E2()), local) < 0) {
          meshBest = h.distance, found = true;
        }
      }
      if (found && !overlapping) best = meshBest, hit = c;
      continue;
    }
    if (r == engine::SweepResult::Hit) best = h.distance, hit = c;
  }
  return hit != nullptr;
}

void Verify(const Scene& scene, const char* name, int rayChecks, int sweepChecks) {
  int mismatches = 0, hits = 0;
  for (int i = 0; i < rayChecks; ++i) {
    // The stride 7919 shares no factor with the array size, so the samples are distinct and spread
    // out: indices 0, 7919, 15838 and so on, with i = 13 wrapping to 2947. The product fits an int
    // for i up to 271181.
    const Ray& ray = scene.rays[(i * 7919) % kRays];
    float best;
    const platform::Collider* expected;
    const bool brute = BruteRay(scene, ray, best, expected);
    RaycastHit hit;
    const bool found = Physics::Raycast(ray.origin, ray.direction, hit, ray.maxDistance, ray.mask);
    hits += found;
    // The collider must match as well as the distance, within 1e-4 units. These are compared only
    // when both sides found a hit, as a miss has no collider to read.
    if (found != brute || (found && (hit.collider != expected || std::abs(hit.distance - best) > 1e-4f))) {
      ++mismatches;
      // Prints the first four mismatches only; the rest are just counted.
      if (mismatches < 5) {
        std::fprintf(stderr, "ray %d same=%d: found %d (%.7g, %s) brute %d (%.7g, %s)\n", i, hit.collider == expected, found, found ? hit.distance : 0.0f,
                     found ? std::string(hit.collider->TypeName()).c_str() : "-", brute, best,
                     expected ? std::string(expected->TypeName()).c_str() : "-");
      }
    }
  }
  int sweepMismatches = 0, sweepHits = 0;
  for (int i = 0; i < sweepChecks; ++i) {
    const SweepQuery& q = scene.sweeps[(i * 7919) % kSweeps];
    float best;
    const platform::Collider* expected;
    const bool brute = BruteSweep(scene, q, best, expected);
    RaycastHit hit;
    const bool found = Physics::BoxCast(q.center, kSweepHalf, q.orientation, q.direction, hit, kSweepLength, ~0);
    sweepHits += found;
    if (found != brute || (found && (hit.collider != expected || std::abs(hit.distance - best) > 1e-4f))) {
      ++sweepMismatches;
    }
  }
  // Goes to stderr, which keeps the benchmark report on stdout clear of it.
  std::fprintf(stderr, "%s: brute force agrees on %d/%d rays (%d hit) and %d/%d sweeps (%d hit)\n", name,
               rayChecks - mismatches, rayChecks, hits, sweepChecks - sweepMismatches, sweepChecks, sweepHits);
  if (mismatches || sweepMismatches) std::abort();
}

// The benchmark library may call a benchmark function several times to settle its iteration count,
// so scenes are cached here instead of being rebuilt and verified each time. Asking for the other
// scene destroys the current one, so a reference from an earlier call must not be kept.
Scene& Get(char which) {
  static std::unique_ptr<Scene> m, s;
  // One world at a time: build each scene when first asked for, drop the other.
  if (which == 'M' && !m) {
    // Must come before SceneM, which creates a new world; resetting afterwards would leave two
    // alive at once.
    s.reset();
    m = SceneM();
    Verify(*m, "scene M", 2000, 200);
  }
  if (which == 'S' && !s) {
    m.reset();
    s = SceneS();
    Verify(*s, "scene S", 4000, 200);
  }
  return which == 'M' ? *m : *s;
}

// >>benchmarks

void Rays(benchmark::State& state, char which) {
  Scene& scene = Get(which);
  long hits = 0, queries = 0;
  // Read after Get, so that building and verifying the scene do not count as query allocations.
  const long before = bench::AllocationCount();
  for (auto _ : state) {
    // One iteration is the whole batch, so the reported time is for 100,000 rays, not one.
    for (const Ray& ray : scene.rays) {
      RaycastHit hit;
      hits += Physics::Raycast(ray.origin, ray.direction, hit, ray.maxDistance, ray.mask);
      // Makes the compiler treat the hit as used, so the work of filling it in is not removed.
      benchmark::DoNotOptimize(hit);
    }
    queries += kRays;
  }
  state.counters["allocs_per_query"] = static_cast<double>(bench::AllocationCount() - before) / queries;
  state.counters["hit_fraction"] = static_cast<double>(hits) / queries;
  state.counters["rays_per_s"] = benchmark::Counter(static_cast<double>(queries), benchmark::Counter::kIsRate);
}

void Sweeps(benchmark::State& state, char which) {
  Scene& scene = Get(which);
  long hits = 0, queries = 0;
  const long before = bench::AllocationCount();
  for (auto _ : state) {
    for (const SweepQuery& q : scene.sweeps) {
      RaycastHit hit;
      hits += Physics::BoxCast(q.center, kSweepHalf, q.orientation, q.direction, hit, kSweepLength);
      benchmark::DoNotOptimize(hit);
    }
    queries += kSweeps;
  }
  state.counters["allocs_per_query"] = static_cast<double>(bench::AllocationCount() - before) / queries;
  state.counters["hit_fraction"] = static_cast<double>(hits) / queries;
  state.counters["sweeps_per_s"] = benchmark::Counter(static_cast<double>(queries), benchmark::Counter::kIsRate);
}

void RaysAll(benchmark::State& state) {
  Scene& scene = Get('S');
  // One stack buffer is reused by all rays, which overwrite each other's results; it has room for
  // 16 hits per ray.
  std::array<RaycastHit, 16> hits;
  long total = 0, queries = 0;
  const long before = bench::AllocationCount();
  for (auto _ : state) {
    for (const Ray& ray : scene.rays) total += Physics::RaycastAll(ray.origin, ray.direction, hits, ray.maxDistance, ray.mask);
    queries += kRays;
  }
  state.counters["allocs_per_query"] = static_cast<double>(bench::AllocationCount() - before) / queries;
  // An average count, not a fraction: it can exceed 1, as a ray may pass through several
  // colliders.
  state.counters["hits_per_ray"] = static_cast<double>(total) / queries;
  state.counters["rays_per_s"] = benchmark::Counter(static_cast<double>(queries), benchmark::Counter::kIsRate);
}

void BuildMeshTree(benchmark::State& state) {
  // Local to this benchmark, so it is gone before Get builds a scene world.
  engine::World world;
  auto& mesh = TorusKnot(1000, 50);
  for (auto _ : state) benchmark::DoNotOptimize(engine::MeshBvh::Build(mesh));
  // 1000 x 50 quads of two triangles give 100,000.
  state.counters["triangles"] = mesh.TriangleCount();
}

BENCHMARK(BuildMeshTree)->Unit(benchmark::kMillisecond);
// Both M benchmarks come before the S ones, so in registration order each scene is built and
// verified only once.
BENCHMARK_CAPTURE(Rays, M, 'M')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sweeps, M, 'M')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Rays, S, 'S')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sweeps, S, 'S')->Unit(benchmark::kMillisecond);
BENCHMARK(RaysAll)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
