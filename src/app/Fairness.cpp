/*
 * Measures what each camera really shows and turns that into reasons why a difference is unfair,
 * an empty string meaning fair. The enabled meshes are flattened once into world-space triangles,
 * a tree over them answers nearest-hit queries, and a grid of rays per camera adds up samples and
 * depths per object. CheckFairness groups parts with their counterparts, judges them on those
 * sums, then adds the tap and colour checks. Triangles refer to objects by index into the gathered
 * owner list, and results hold object pointers, so the scene must not move or lose objects while a
 * check runs.
 */
#include "app/Fairness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

#include "app/Autoplay.h"
#include "app/Session.h"
#include "camera/CameraHolder.h"
#include "platform/layers.h"

namespace app {
namespace {

using platform::Vector3;

// Kept as edges because the ray test works on them directly; the other corners are a + e1 and a +
// e2. The owner is an index into SceneMeshes::owners.
struct Triangle {
  Vector3 a, e1, e2;  // a corner and the two edges from it
  int owner = 0;
};

// Starts inside out, min at the largest float and max at the lowest, so that the first point added
// sets both corners without a special case.
struct Box {
  Vector3 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  Vector3 max{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
              -std::numeric_limits<float>::max()};
  void Add(const Vector3& p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
  }
  void Add(const Box& b) {
    Add(b.min);
    Add(b.max);
  }
};

float Axis(const Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// A bounding-volume hierarchy over the scene's triangles, so that a model of
// a hundred thousand triangles costs a few dozen box tests per ray.
class TriangleTree {
 public:
  // The triangles never move: only _order is permuted, and a leaf names a range of it. An empty
  // scene leaves _nodes empty, which Nearest tests before it touches the root.
  explicit TriangleTree(std::vector<Triangle> triangles) : _triangles(std::move(triangles)) {
    _order.resize(_triangles.size());
    for (size_t i = 0; i < _order.size(); ++i) _order[i] = static_cast<int>(i);
    _centres.reserve(_triangles.size());
    // The mean of the three corners, written with edges: a = (0,0,0), e1 = (3,0,0), e2 = (0,3,0)
    // gives (1,1,0).
    for (const Triangle& t : _triangles) _centres.push_back(t.a + (t.e1 + t.e2) * (1.0f / 3.0f));
    if (_triangles.empty()) return;
    _nodes.reserve(_triangles.size() / 2 + 1);
    // The root must exist at slot 0 before Build runs, since Build fills a slot that its caller
    // has made.
    _nodes.emplace_back();
    Build(0, 0, static_cast<int>(_order.size()));
  }

  // The nearest triangle along the ray whose owner `sees` accepts: its owner and distance, or -1.
  template <class Sees>
  std::pair<int, float> Nearest(const platform::Ray& ray, const Sees& sees) const {
    int owner = -1;
    float best = std::numeric_limits<float>::max();
    if (_nodes.empty()) return {owner, best};
    // A direction component of zero becomes an infinity here, which Hits relies on for rays
    // parallel to an axis plane.
    const Vector3 inverse{1.0f / ray.direction.x, 1.0f / ray.direction.y, 1.0f / ray.direction.z};
    // Popping an inner node pushes two, so the stack grows by at most one entry per level. Halving
    // even 2^31 triangles down to leaves of 4 takes 29 levels, well within 64.
    std::array<int, 64> stack{};
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const Node& node = _nodes[static_cast<size_t>(stack[--top])];
      // Passing the best distance so far drops boxes that begin beyond it, so a near hit found
      // early saves most of the remaining work.
      if (!Hits(node.box, ray.origin, inverse, best)) continue;
      if (node.count > 0) {
        for (int i = node.first; i < node.first + node.count; ++i) {
          const Triangle& t = _triangles[static_cast<size_t>(_order[static_cast<size_t>(i)])];
          const float d = Intersect(t, ray);
          // A miss comes back as the largest float, which is never below best, so it needs no test
          // of its own. A triangle whose owner is refused does not block the ray: whatever lies
          // behind it can still be hit.
          if (d < best && sees(t.owner)) {
            best = d;
            owner = t.owner;
          }
        }
        continue;
      }
      if (top + 2 > static_cast<int>(stack.size())) continue;  // deeper than a balanced tree ever gets
      stack[top++] = node.first;
      stack[top++] = node.first + 1;
    }
    return {owner, best};
  }

 private:
  struct Node {
    Box box;
    int first = 0;  // a leaf's first index into _order, or the left child (the right follows)
    int count = 0;  // triangles of a leaf; 0 for an inner node
  };
  // Only ranges above this size are split, so each half keeps at least two triangles (5 becomes 2
  // and 3). A leaf's count is therefore never 0, the value that marks an inner node.
  static constexpr int kLeafSize = 4;

  // Fills the node at `slot` for _order[begin, end), which must not be empty. Two boxes are
  // gathered: one round all corners, for the ray test, and one round the centres, for choosing the
  // split.
  void Build(int slot, int begin, int end) {
    Box box;
    Box centres;
    for (int i = begin; i < end; ++i) {
      const size_t at = static_cast<size_t>(_order[static_cast<size_t>(i)]);
      const Triangle& t = _triangles[at];
      box.Add(t.a);
      box.Add(t.a + t.e1);
      box.Add(t.a + t.e2);
      centres.Add(_centres[at]);
    }
    _nodes[static_cast<size_t>(slot)].box = box;
    const Vector3 size = centres.max - centres.min;
    // The axis along which the centres spread widest; ties go to x, then y, so a size of (2, 5, 5)
    // picks y.
    const int axis = size.x >= size.y && size.x >= size.z ? 0 : size.y >= size.z ? 1 : 2;
    // A spread of zero means that all centres coincide and no split could separate them, so such a
    // range becomes one leaf however many triangles it has.
    if (end - begin <= kLeafSize || Axis(size, axis) <= 0.0f) {
      _nodes[static_cast<size_t>(slot)].first = begin;
      _nodes[static_cast<size_t>(slot)].count = end - begin;
      return;
    }
    const int middle = begin + (end - begin) / 2;
    // Splits at the median without a full sort. Breaking ties by index makes the order strict and
    // total, so which triangles land in each half is fixed even when centres are equal.
    std::nth_element(_order.begin() + begin, _order.begin() + middle, _order.begin() + end, [&](int a, int b) {
      const float ca = Axis(_centres[static_cast<size_t>(a)], axis);
      const float cb = Axis(_centres[static_cast<size_t>(b)], axis);
      return ca < cb || (ca == cb && a < b);
    });
    // Children side by side, so that an inner node names only the first.
    const int left = static_cast<int>(_nodes.size());
    // Both children are made before either is built: the recursion appends nodes of its own, which
    // would otherwise come between them.
    _nodes.emplace_back();
    _nodes.emplace_back();
    // Looked up again by slot rather than through a kept reference, because the appends above may
    // have moved the vector's storage.
    _nodes[static_cast<size_t>(slot)].first = left;
    Build(left, begin, middle);
    Build(left + 1, middle, end);
  }

  // Narrows the ray's interval [0, limit] by each pair of box planes in turn; the box is missed
  // once the interval is empty. For a box from x = 2 to 4, a ray from 0 along +x gives 2 to 4, so
  // a limit of 1.5 rejects it.
  static bool Hits(const Box& box, const Vector3& origin, const Vector3& inverse, float limit) {
    float near = 0.0f;
    float far = limit;
    for (int axis = 0; axis < 3; ++axis) {
      const float o = Axis(origin, axis);
      const float inv = Axis(inverse, axis);
      float t0 = (Axis(box.min, axis) - o) * inv;
      float t1 = (Axis(box.max, axis) - o) * inv;
      // Zero times infinity: the ray runs parallel to the planes and starts exactly on one. Off
      // the planes the products are infinities, which the comparisons below handle: of equal sign
      // outside the slab, of opposite sign inside.
      if (std::isnan(t0) || std::isnan(t1)) {  // along the slab's plane
        if (o < Axis(box.min, axis) || o > Axis(box.max, axis)) return false;
        continue;
      }
      // A ray running towards the negative side meets the max plane first.
      if (t0 > t1) std::swap(t0, t1);
      near = std::max(near, t0);
      far = std::min(far, t1);
      if (near > far) return false;
    }
    return true;
  }

  // Distance along the ray to the triangle, either face; max when missed.
  static float Intersect(const Triangle& t, const platform::Ray& ray) {
    // The Möller–Trumbore test: u and v are the hit's weights along e1 and e2, and the hit is
    // inside when both are at least 0 and their sum is at most 1.
    constexpr float kMiss = std::numeric_limits<float>::max();
    const Vector3 p = Vector3::Cross(ray.direction, t.e2);
    const float det = Vector3::Dot(t.e1, p);
    // Near zero when the ray runs parallel to the triangle's plane or the triangle has no area;
    // dividing by it would give meaningless weights. Taking the absolute value lets back faces
    // count too.
    if (std::fabs(det) < 1e-12f) return kMiss;
    const float inv = 1.0f / det;
    const Vector3 s = ray.origin - t.a;
    const float u = Vector3::Dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f) return kMiss;
    const Vector3 q = Vector3::Cross(s, t.e1);
    const float v = Vector3::Dot(ray.direction, q) * inv;
    if (v < 0.0f || u + v > 1.0f) return kMiss;
    const float d = Vector3::Dot(t.e2, q) * inv;
    // Measured in lengths of the ray's direction, the same unit as the limit in Hits. Hits at or
    // behind the origin are misses.
    return d > 0.0f ? d : kMiss;
  }

  std::vector<Triangle> _triangles;
  std::vector<Vector3> _centres;
  std::vector<int> _order;
  std::vector<Node> _nodes;
};

// The drawn meshes of the current world: their triangles in world space, and their objects.
struct SceneMeshes {
  std::vector<const platform::SceneObject*> owners;
  std::vector<Triangle> triangles;
};

// Takes the meshes whatever camera sees them, so that one tree serves all cameras; Cover filters
// by camera.
SceneMeshes GatherMeshes(const engine::World& world) {
  SceneMeshes scene;
  std::set<const platform::SceneObject*> seen;
  for (platform::Component* component : world.AllComponents()) {
    auto* meshRenderer = dynamic_cast<platform::MeshRenderer*>(component);
    if (!meshRenderer || !meshRenderer->IsActiveAndEnabled()) continue;
    const platform::SceneObject& object = meshRenderer->GetSceneObject();
    const auto* filter = object.GetComponent<platform::MeshFilter>();
    const platform::Mesh* mesh = filter ? filter->SharedMesh() : nullptr;
    // An object is entered once even if the world lists several renderers on it, since a second
    // copy of its triangles would carry another owner index and split its samples.
    if (!mesh || !seen.insert(&object).second) continue;
    const int owner = static_cast<int>(scene.owners.size());
    scene.owners.push_back(&object);
    const platform::Matrix4x4 toWorld = object.GetTransform().LocalToWorldMatrix();
    const std::vector<Vector3>& vertices = mesh->Vertices();
    std::vector<Vector3> world(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) world[i] = toWorld.MultiplyPoint3x4(vertices[i]);
    const std::vector<int32_t>& indices = mesh->Triangles();
    // One or two indices left over at the end make no triangle and are dropped.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
      const auto at = [&](size_t k) { return static_cast<size_t>(indices[i + k]); };
      // A negative index becomes a huge size_t, so this one comparison rejects both ends of the
      // range.
      if (at(0) >= world.size() || at(1) >= world.size() || at(2) >= world.size()) continue;
      scene.triangles.push_back({world[at(0)], world[at(1)] - world[at(0)], world[at(2)] - world[at(0)], owner});
    }
  }
  return scene;
}

ViewCoverage Cover(const platform::Camera& camera, const SceneMeshes& scene, const TriangleTree& tree) {
  ViewCoverage coverage;
  const platform::Rect pixels = camera.PixelRect();
  // Rounded up, so a part-step at the edge still gets a ray: 1080 x 1170 pixels give 270 columns
  // and 293 rows (292.5). At least 1, because both are divisors below.
  coverage.columns = std::max(1, static_cast<int>(std::ceil(pixels.width / FairnessRules::kSampleStep)));
  coverage.rows = std::max(1, static_cast<int>(std::ceil(pixels.height / FairnessRules::kSampleStep)));
  std::vector<char> sees(scene.owners.size());
  // Asked once per object and kept, as the rays put the question far more often.
  for (size_t i = 0; i < scene.owners.size(); ++i) sees[i] = camera.Sees(*scene.owners[i]) ? 1 : 0;
  const auto visible = [&](int owner) { return sees[static_cast<size_t>(owner)] != 0; };
  const Vector3 forward = camera.Forward();
  std::vector<ViewCoverage::Piece> pieces(scene.owners.size());
  for (int row = 0; row < coverage.rows; ++row) {
    for (int column = 0; column < coverage.columns; ++column) {
      // Rays go through the middle of their cells: with 270 columns the first is at 0.5 / 270 and
      // the last at 269.5 / 270, none on the border.
      const Vector3 viewport{(static_cast<float>(column) + 0.5f) / static_cast<float>(coverage.columns),
                             (static_cast<float>(row) + 0.5f) / static_cast<float>(coverage.rows), 0.0f};
      const platform::Ray ray = camera.ViewportPointToRay(viewport);
      const auto [owner, distance] = tree.Nearest(ray, visible);
      // A ray that hits nothing still counts in Total(), so areas are shares of the whole view,
      // not of the part covered by meshes.
      if (owner < 0) continue;
      ViewCoverage::Piece& piece = pieces[static_cast<size_t>(owner)];
      ++piece.samples;
      const Vector3 hit = ray.origin + ray.direction * distance;
      // Depth along the camera's forward axis, not distance along the ray, which grows towards the
      // corners for the same depth. The blur formula in ShownUnfairly compares it with the focus
      // distance.
      piece.depthSum += Vector3::Dot(hit - camera.GetTransform().Position(), forward);
    }
  }
  for (size_t i = 0; i < pieces.size(); ++i) {
    // Objects without a sample are left out, so a missing entry means that no ray reached the
    // object.
    if (pieces[i].samples > 0) coverage.pieces[scene.owners[i]] = pieces[i];
  }
  return coverage;
}

std::string Percent(double fraction) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f %%", fraction * 100.0);
  return text;
}

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Whether two placements are the same, to a hair.
bool SamePlace(const platform::Transform& a, const platform::Transform& b) {
  const platform::Matrix4x4 ma = a.LocalToWorldMatrix();
  const platform::Matrix4x4 mb = b.LocalToWorldMatrix();
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      if (std::fabs(ma(row, column) - mb(row, column)) > 1e-4f) return false;
    }
  }
  return true;
}

// Why a pair is a difference of colour alone that colour-blind players may
// miss, or empty.
std::string ColourOnly(const platform::SceneObject& a, const platform::SceneObject& b, const FairnessRules& rules) {
  const auto* filterA = a.GetComponent<platform::MeshFilter>();
  const auto* filterB = b.GetComponent<platform::MeshFilter>();
  const auto* rendererA = a.GetComponent<platform::MeshRenderer>();
  const auto* rendererB = b.GetComponent<platform::MeshRenderer>();
  if (!filterA || !filterB || !rendererA || !rendererB) return {};
  // Another mesh or placement is a difference that does not rest on colour, so the lightness rule
  // does not apply.
  if (filterA->SharedMesh() != filterB->SharedMesh() || !SamePlace(a.GetTransform(), b.GetTransform())) return {};
  const auto materialsA = rendererA->SharedMaterials();
  const auto materialsB = rendererB->SharedMaterials();
  if (materialsA.size() != materialsB.size()) return {};
  // Stays at -1 when no slot holds two different materials, which tells "nothing compared" from
  // "compared and equal" (0).
  double widest = -1.0;
  double lightA = 0.0;
  double lightB = 0.0;
  for (size_t i = 0; i < materialsA.size(); ++i) {
    const platform::Material* ma = materialsA[i].Get();
    const platform::Material* mb = materialsB[i].Get();
    if (!ma || !mb || ma == mb) continue;
    if (ma->MainTexture() != mb->MainTexture()) return {};  // a pattern of its own
    const double la = Lightness(ma->Color());
    const double lb = Lightness(mb->Color());
    if (std::fabs(la - lb) > widest) {
      widest = std::fabs(la - lb);
      lightA = la;
      lightB = lb;
    }
  }
  // The widest gap decides, so one clearly lighter or darker slot is enough: with a minimum of 15,
  // gaps of 3 and 20 pass, while 3 and 9 are reported with the lightnesses of the 9.
  if (widest < 0.0 || widest >= rules.minLightness) return {};
  return "differs in colour alone: CIE L* " + Fixed(lightA, 1) + " against " + Fixed(lightB, 1) +
         ", too close for colour-blind players (at least " + Fixed(rules.minLightness, 0) +
         " apart, or a change of shape)";
}

}  // namespace

// Gathers the scene and builds a tree for this one call; CheckFairness shares one tree among its
// cameras instead.
ViewCoverage CoverView(const engine::World& world, const platform::Camera& camera) {
  SceneMeshes scene = GatherMeshes(world);
  const TriangleTree tree(scene.triangles);
  return Cover(camera, scene, tree);
}

// Tests visibility, then area, then blur, and returns the first reason found. `coverage` must have
// been made from this same camera, as its samples are combined with the camera's focus and pixel
// size.
std::string ShownUnfairly(const platform::Camera& camera, const ViewCoverage& coverage,
                          const platform::SceneObject& object, const FairnessRules& rules) {
  const auto it = coverage.pieces.find(&object);
  const int samples = it == coverage.pieces.end() ? 0 : it->second.samples;
  // On a grid of 270 x 293 = 79,110 rays, a minimum of 0.0005 asks for 39.6 samples: 40 pass and
  // 39 do not.
  const double area = static_cast<double>(samples) / std::max(1, coverage.Total());
  if (samples == 0) {
    const auto* renderer = object.GetComponent<platform::MeshRenderer>();
    const Vector3 centre = renderer ? renderer->Bounds().center : object.GetTransform().Position();
    const Vector3 at = camera.WorldToViewportPoint(centre);
    // Chooses only the wording, by the centre alone; either way the object has no sample and is
    // unfair.
    const bool inView = at.z > 0.0f && at.x >= 0.0f && at.x <= 1.0f && at.y >= 0.0f && at.y <= 1.0f;
    return inView ? "hidden behind other pieces in the starting view" : "outside the starting view";
  }
  if (area < rules.minArea) {
    return "covers " + Percent(area) + " of the starting view, less than " + Percent(rules.minArea);
  }
  if (camera.DepthOfFieldEnabled()) {
    const double depth = it->second.depthSum / samples;
    const double fNumber = camera.Aperture();
    // Blur grows as the f-number falls: a strength of 2.5 at f/5.6 becomes 5 at f/2.8. An f-number
    // that is zero, negative or not finite gives no blur.
    const double strength = fNumber > 0.0 && std::isfinite(fNumber) ? rules.blurStrength * 5.6 / fNumber : 0.0;
    const double focus = std::max(static_cast<double>(camera.FocusDistance()), 1e-3);
    // At f/5.6 with focus 8 and depth 10 this is 2.5 * 2 / 10 = 0.5. In a view 1170 px high the
    // radius is then 0.5 * 0.012 * 1170 = 7 px, which a limit of 0.04 allows only on pieces about
    // 176 px across or more.
    const double coc = std::clamp(strength * std::fabs(depth - focus) / std::max(depth, 1e-3), 0.0, 1.0);
    const platform::Rect pixels = camera.PixelRect();
    const double radius = coc * rules.blurMaxRadius * pixels.height;
    const double size = std::sqrt(area * pixels.width * pixels.height);
    if (radius > rules.maxBlurToSize * size) {
      return "lost in the depth-of-field blur: a blur of " + Fixed(radius, 1) + " px at depth " + Fixed(depth, 2) +
             " (focus " + Fixed(focus, 2) + ") on a piece " + Fixed(size, 1) + " px across";
    }
  }
  return {};
}

// Undoes the sRGB curve, weights the channels into luminance, then applies the CIE curve with its
// straight stretch near black. Black gives 0, white 100, and a grey of 0.5 has luminance 0.214 and
// so about 53.4, not 50.
double Lightness(const platform::Color& color) {
  const auto linear = [](double c) {
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const double y = 0.2126 * linear(color.r) + 0.7152 * linear(color.g) + 0.0722 * linear(color.b);
  const double f = y > 216.0 / 24389.0 ? std::cbrt(y) : (24389.0 / 27.0 * y + 16.0) / 116.0;
  return 116.0 * f - 16.0;
}

// Each difference can add up to two entries under one path: one for being unseen or out of reach
// of a tap, one for colour. A session without a rig gives an empty list.
std::vector<UnfairDifference> CheckFairness(Session& session, const FairnessRules& rules) {
  std::vector<UnfairDifference> unfair;
  const Duoscope::CameraHolder* rig = session.Rig();
  if (!rig) return unfair;
  std::vector<platform::Camera*> cameras;
  rig->GetSceneObject().GetComponentsInChildren(cameras);
  SceneMeshes scene = GatherMeshes(session.World());
  const TriangleTree tree(scene.triangles);
  std::vector<ViewCoverage> coverages;
  for (const platform::Camera* camera : cameras) coverages.push_back(Cover(*camera, scene, tree));

  // A difference is a part and its counterpart, either way round.
  std::set<const Duoscope::DifferentPart*> done;
  for (const auto& ref : session.Parts()) {
    const Duoscope::DifferentPart* part = ref.Get();
    // A pair is judged once, under the path of whichever member comes first in the session's
    // parts.
    if (!part || done.contains(part)) continue;
    std::vector<const Duoscope::DifferentPart*> members{part};
    if (const Duoscope::DifferentPart* other = part->counterpart.Get()) members.push_back(other);
    // The link may be set on one side only, so parts that name this one are collected too: if A
    // names B and C names A, the members of A are A, B and C.
    for (const auto& otherRef : session.Parts()) {
      const Duoscope::DifferentPart* other = otherRef.Get();
      if (other && other != part && other->counterpart.Get() == part &&
          std::find(members.begin(), members.end(), other) == members.end()) {
        members.push_back(other);
      }
    }
    for (const auto* member : members) done.insert(member);

    // Fair when some member is shown fairly in a camera that sees it.
    std::string why;
    bool shown = false;
    for (const auto* member : members) {
      const platform::SceneObject& object = member->GetSceneObject();
      for (size_t c = 0; c < cameras.size() && !shown; ++c) {
        if (!cameras[c]->Sees(object)) continue;
        const std::string reason = ShownUnfairly(*cameras[c], coverages[c], object, rules);
        if (reason.empty()) {
          shown = true;
        } else if (why.empty()) {
          // Keeps the first reason met; it is used only if no other member or camera shows the
          // difference fairly.
          why = reason;
        }
      }
    }
    const std::string path = Session::PathOf(part->GetSceneObject());
    if (!shown) unfair.push_back({path, why.empty() ? "seen by none of the rig's cameras" : why});
    // Seen is not enough: a tap must reach it past the other parts' colliders.
    if (shown && std::none_of(members.begin(), members.end(), [&](const Duoscope::DifferentPart* member) {
          return Autoplay::TapPoint(session, const_cast<Duoscope::DifferentPart&>(*member)).has_value();
        })) {
      unfair.push_back({path, "cannot be tapped in the starting view: other parts' colliders are in the way"});
    }
    // Compared only for exactly two members, whether or not they are shown, since a lone part has
    // nothing to be compared with.
    if (members.size() == 2) {
      const std::string colour = ColourOnly(members[0]->GetSceneObject(), members[1]->GetSceneObject(), rules);
      if (!colour.empty()) unfair.push_back({path, colour});
    }
  }
  return unfair;
}

}  // namespace app
