/*
 * Turns a glTF model into a playable spot-the-difference level. The model's mesh nodes are
 * gathered as pieces, a draft without differences shows which of them the starting view presents
 * fairly, and a seeded generator picks pieces and kinds of difference from those. Each choice is
 * written as a draft and judged; failing differences are replaced or dropped until a draft passes,
 * and that very text becomes the output. The pieces, their node paths and the name suffixes are
 * shared between writing and judging, so the two must agree on them.
 */
#include "app/MakeLevel.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include "app/AppError.h"
#include "app/DemoScene.h"
#include "app/FileChecks.h"
#include "app/LevelSupport.h"
#include "app/Session.h"
#include "engine/level/GltfModel.h"
#include "engine/level/JsonDocument.h"
#include "engine/level/LevelPlan.h"
#include "input/DuoscopeUIHandler.h"
#include "platform/enum.h"
#include "platform/image.h"
#include "platform/screen.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using engine::level::GltfModel;
using platform::Matrix4x4;
using platform::Quaternion;
using platform::Vector3;

// >>json: an ordered document, written the same way every time.

class Json {
 public:
  // Holds no value at all, not even null, and Write throws on it. It has to be assigned before it
  // goes into a document.
  Json() = default;
  Json(double number) : _value(number) {}                    // NOLINT: numbers read as JSON numbers
  Json(int number) : _value(static_cast<double>(number)) {}  // NOLINT
  Json(bool flag) : _value(flag) {}                          // NOLINT
  // Without this overload a literal such as "cube" would pick the bool constructor, because a
  // pointer converts to bool before it converts to a string.
  Json(const char* text) : _value(std::string(text)) {}      // NOLINT
  Json(std::string text) : _value(std::move(text)) {}        // NOLINT
  static Json Object() {
    Json json;
    json._value = Members{};
    return json;
  }
  static Json Array(std::vector<Json> items = {}) {
    Json json;
    json._value = std::move(items);
    return json;
  }
  static Json Numbers(std::initializer_list<double> values) {
    std::vector<Json> items;
    for (double value : values) items.emplace_back(value);
    return Array(std::move(items));
  }
  static Json Vector(const Vector3& v) { return Numbers({v.x, v.y, v.z}); }
  static Json Ref(const std::string& id) { return Object().Set("ref", id); }

  // Appends without looking for the key, so setting one twice writes it twice, and members keep
  // the order of the calls. The value must be an object, or std::get throws. A chain begun on a
  // temporary has to be copied or used within the same expression, since the returned reference
  // points into that temporary.
  Json& Set(const std::string& key, Json value) {
    std::get<Members>(_value).emplace_back(key, std::move(value));
    return *this;
  }
  Json& Push(Json value) {
    std::get<std::vector<Json>>(_value).push_back(std::move(value));
    return *this;
  }
  /// Appends the items of another array.
  Json& Extend(Json other) {
    auto& items = std::get<std::vector<Json>>(_value);
    for (Json& item : std::get<std::vector<Json>>(other._value)) items.push_back(std::move(item));
    return *this;
  }
  bool Empty() const {
    if (const auto* items = std::get_if<std::vector<Json>>(&_value)) return items->empty();
    if (const auto* members = std::get_if<Members>(&_value)) return members->empty();
    return false;
  }

  // Arrays of plain values and objects without nested objects stay on one line.
  void Write(std::string& out, int indent) const {
    if (const auto* number = std::get_if<double>(&_value)) {
      // Rounding noise and negative zero become a plain 0, so a rotation term of 1e-17 does not
      // clutter the file.
      engine::level::JsonWriter(out).Number(std::fabs(*number) < 5e-10 ? 0.0 : *number, 7);
    } else if (const auto* flag = std::get_if<bool>(&_value)) {
      out += *flag ? "true" : "false";
    } else if (const auto* text = std::get_if<std::string>(&_value)) {
      engine::level::JsonWriter(out).String(*text);
    } else if (const auto* items = std::get_if<std::vector<Json>>(&_value)) {
      // Looser than Flat(): items may themselves be flat objects or arrays, so a list of refs such
      // as [{"ref": "a"}, {"ref": "b"}] stays on one line.
      const bool flat = std::all_of(items->begin(), items->end(), [](const Json& j) { return j.Flat(); });
      out += '[';
      for (size_t i = 0; i < items->size(); ++i) {
        if (i) out += flat ? ", " : ",";
        if (!flat) Break(out, indent + 2);
        (*items)[i].Write(out, indent + 2);
      }
      if (!flat && !items->empty()) Break(out, indent);
      out += ']';
    } else {
      const auto& members = std::get<Members>(_value);
      const bool flat = Flat();
      out += '{';
      for (size_t i = 0; i < members.size(); ++i) {
        if (i) out += flat ? ", " : ",";
        if (!flat) Break(out, indent + 2);
        engine::level::JsonWriter(out).String(members[i].first);
        out += ": ";
        members[i].second.Write(out, indent + 2);
      }
      if (!flat && !members.empty()) Break(out, indent);
      out += '}';
    }
  }

 private:
  using Members = std::vector<std::pair<std::string, Json>>;

  bool Plain() const {
    return !std::holds_alternative<Members>(_value) && !std::holds_alternative<std::vector<Json>>(_value);
  }
  // Plain, an array of plain values, or an object of those.
  bool Flat() const {
    if (Plain()) return true;
    if (const auto* items = std::get_if<std::vector<Json>>(&_value)) {
      return std::all_of(items->begin(), items->end(), [](const Json& j) { return j.Plain(); });
    }
    const auto& members = std::get<Members>(_value);
    // {"_Color": [1, 1, 1, 1]} is flat, but an object that holds it as a member is not, and
    // neither is one with five members.
    return members.size() <= 4 && std::all_of(members.begin(), members.end(), [](const auto& m) {
             return m.second.Plain() || (std::holds_alternative<std::vector<Json>>(m.second._value) && m.second.Flat());
           });
  }
  static void Break(std::string& out, int indent) {
    out += '\n';
    out.append(static_cast<size_t>(indent), ' ');
  }

  std::variant<std::monostate, double, bool, std::string, std::vector<Json>, Members> _value;
};

// >>generator: the same numbers for the same seed on every platform.

class Generator {
 public:
  explicit Generator(uint32_t seed) : _state(0x9E3779B97F4A7C15ull ^ seed) {}
  // Unsigned 64-bit arithmetic wraps the same way everywhere, which keeps the sequence equal
  // across platforms. A change to a constant or a shift gives every seed a different level.
  uint64_t Next() {
    uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  /// 0 to n - 1.
  size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
  // Written out because the order std::shuffle gives is left to each standard library. It goes
  // from the back: three items draw Below(3), then Below(2).
  template <class T>
  void Shuffle(std::vector<T>& items) {
    for (size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[Below(i)]);
  }

 private:
  uint64_t _state;
};

// >>pieces

struct Box {
  // The corners start inside out, so the first point added becomes both of them, and Valid() is
  // false until then.
  Vector3 min{1e30f, 1e30f, 1e30f};
  Vector3 max{-1e30f, -1e30f, -1e30f};
  bool Valid() const { return min.x <= max.x; }
  void Add(const Vector3& p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
  }
  Vector3 Centre() const { return (min + max) * 0.5f; }
  Vector3 Size() const { return max - min; }
};

// One node that has a mesh. The index of a piece in the vector is its identity from here on:
// Difference, the candidates and the writer all refer to pieces by it.
struct Piece {
  int node = -1;
  std::string path;         // node names from the root, joined by '/'
  std::string parentPath;   // empty for a root node
  bool addressable = true;  // a "node" path finds this very node
  // A node's position is given in its parent's space; a move measured in the model's space goes
  // back through the inverse of this.
  Matrix4x4 parentToModel = Matrix4x4::Identity();
  Box local;  // the mesh's bounds in the node's own space
  Box model;  // in the model's space
};

std::string Name(const GltfModel::Node& node) { return node.name; }

// Walks the tree depth first and adds a piece for each node with a mesh, the parent before its
// children. The seeded choice starts from this order, so changing it changes the level a seed
// gives. A mesh without usable geometry ends the walk with InputError.
void GatherPieces(const GltfModel& model, int index, const Matrix4x4& parent, const std::string& parentPath,
                  bool addressable, std::set<int>& visiting, std::vector<Piece>& pieces, const std::string& file) {
  // The set holds the nodes on the way down to this one, not all those seen: a loop in the tree
  // ends here, while a node reached through two parents gives two pieces.
  if (index < 0 || static_cast<size_t>(index) >= model.nodes.size() || !visiting.insert(index).second) return;
  const GltfModel::Node& node = model.nodes[static_cast<size_t>(index)];
  const Matrix4x4 toModel = parent * Matrix4x4::TRS(node.position, node.rotation, node.scale);
  const std::string path = parentPath.empty() ? Name(node) : parentPath + "/" + Name(node);
  if (node.mesh >= 0 && static_cast<size_t>(node.mesh) < model.meshes.size()) {
    const GltfModel::Mesh& mesh = model.meshes[static_cast<size_t>(node.mesh)];
    Piece piece;
    piece.node = index;
    piece.path = path;
    piece.parentPath = parentPath;
    piece.addressable = addressable;
    piece.parentToModel = parent;
    double area = 0.0;
    for (const Vector3& v : mesh.vertices) {
      // Has to be tested apart: std::min and std::max keep their first argument against a NaN, so
      // the boxes below would silently pass over it.
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
        throw InputError(file + ": degenerate geometry: mesh \"" + mesh.name + "\" of node \"" + path +
                         "\" has a position that is not a finite number");
      }
    }
    for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
      // The reader checks indices; a bad one here is skipped rather than read past the end.
      const auto index = [&](size_t k) { return static_cast<size_t>(mesh.triangles[i + k]); };
      if (index(0) >= mesh.vertices.size() || index(1) >= mesh.vertices.size() || index(2) >= mesh.vertices.size()) {
        continue;
      }
      const auto at = [&](size_t k) { return mesh.vertices[index(k)]; };
      const Vector3 a = toModel.MultiplyPoint3x4(at(0));
      const Vector3 b = toModel.MultiplyPoint3x4(at(1));
      const Vector3 c = toModel.MultiplyPoint3x4(at(2));
      // Half the length of the cross product: edges of 2 and 3 at a right angle give 6 * 0.5 = 3.
      area += Vector3::Cross(b - a, c - a).Magnitude() * 0.5;
      // The boxes grow by the corners of triangles, so a vertex that no triangle uses does not
      // stretch them.
      for (const Vector3& p : {a, b, c}) piece.model.Add(p);
      for (size_t k = 0; k < 3; ++k) piece.local.Add(at(k));
    }
    const Vector3 size = piece.model.Size();
    const double scale = std::max({size.x, size.y, size.z});
    // The bound follows the piece's size: one 10 units across needs an area above 1e-8. The
    // negated comparison also catches a NaN.
    if (mesh.triangles.empty() || !(area > 1e-10 * scale * scale) || !std::isfinite(area)) {
      throw InputError(file + ": degenerate geometry: the triangles of node \"" + path + "\" (mesh \"" + mesh.name +
                       "\") have no area");
    }
    pieces.push_back(std::move(piece));
  }
  // A "node" path names the first child of each name; a name with '/' cannot be named at all.
  std::set<std::string> names;
  // Being addressable is handed down, so nothing below a second "Leg" can be named either. Such
  // nodes still become pieces, but ShownPieces passes them over. A child without a mesh takes up
  // its name all the same.
  for (int child : node.children) {
    if (child < 0 || static_cast<size_t>(child) >= model.nodes.size()) continue;
    const std::string& name = model.nodes[static_cast<size_t>(child)].name;
    const bool first = names.insert(name).second;
    GatherPieces(model, child, toModel, path, addressable && first && name.find('/') == std::string::npos, visiting,
                 pieces, file);
  }
  // Leaves the way down again, so that another parent may still reach this node.
  visiting.erase(index);
}

// >>differences

enum class Kind { OneViewOnly, Recolour, Swap, Rescale, Move };
// Indexed by the value of Kind, as kSuffixes is: a new kind needs its entry at the same place in
// both.
constexpr std::array<const char*, 5> kKindNames{"present in one view only", "recoloured", "swapped", "rescaled",
                                                "moved"};
// Counterpart names its object with these, and Make builds the same name again to find which
// difference was judged unfair.
constexpr std::array<const char*, 5> kSuffixes{"", "Recoloured", "Swapped", "Rescaled", "Moved"};

// One chosen change: which piece, what kind, and which camera keeps the original. The choices
// below are all filled in whatever the kind is, and Counterpart reads the one it needs.
struct Difference {
  size_t piece = 0;
  Kind kind = Kind::OneViewOnly;
  bool originalInCam1 = true;
  // Kind's choices, drawn when it is made.
  float factor = 1.0f;
  // Index into kShapes: 0 cube, 1 sphere, 2 cylinder.
  int shape = 0;
  // Index into kDirections: 0 and 1 are +x and -x, 2 and 3 are +y and -y.
  int direction = 0;
};

// Gives an opaque colour whatever the alpha of the base. A grey has no hue to turn, so for it the
// lightness step alone makes the difference.
platform::Color Recoloured(const platform::Color& base, double minLightness) {
  // Another hue (the channels turned round), then a lightness step at least
  // the fairness rule's, away from the original's side of mid-grey.
  platform::Color c{base.g, base.b, base.r, 1.0f};
  const double original = Lightness(base);
  // A minLightness of 10 gives a step of 30, one of 20 gives 40.
  const double step = std::max(30.0, minLightness * 2.0);
  const bool darker = original > 50.0;
  // Starts at 0, so the turned hue is used unmixed when it is already far enough away; otherwise
  // the first of the blends towards black or white that reaches the step is taken.
  for (int i = 0; i <= 100; ++i) {
    const float t = static_cast<float>(i) / 100.0f;
    const platform::Color mixed =
        darker ? platform::Color{c.r * (1 - t), c.g * (1 - t), c.b * (1 - t), 1.0f}
               : platform::Color{c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, 1.0f};
    if (std::fabs(Lightness(mixed) - original) >= step) return mixed;
  }
  // Reached when no blend gets as far as the step, as a large minLightness can cause.
  return darker ? platform::Color{0.02f, 0.02f, 0.02f, 1.0f} : platform::Color{1.0f, 1.0f, 1.0f, 1.0f};
}

Json Colour(const platform::Color& c) { return Json::Numbers({c.r, c.g, c.b, c.a}); }

// The model's file name in the words-run-together form of the demo levels'
// targets ("tea-table.glb": "TeaTable"), which cards show as "Tea Table".
std::string NameOf(const std::string& modelPath) {
  std::string name;
  bool wordStart = true;
  for (const char c : fs::path(modelPath).stem().string()) {
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      wordStart = true;
      continue;
    }
    // Just the first letter of a word is raised and the others stay: "old_teaTable-2.glb" gives
    // "OldTeaTable2".
    name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    wordStart = false;
  }
  return name.empty() ? "Model" : name;
}

// Writes the whole level text for a list of differences, as often as asked. It keeps references to
// the model, the pieces and the options, so these must outlive it and the pieces must not be
// reordered.
class LevelWriter {
 public:
  LevelWriter(const GltfModel& model, std::string modelPath, const std::vector<Piece>& pieces,
              const MakeLevelOptions& options)
      : _model(model), _modelPath(std::move(modelPath)), _pieces(pieces), _options(options) {
    Box box;
    for (const Piece& piece : pieces) {
      box.Add(piece.model.min);
      box.Add(piece.model.max);
    }
    _centre = box.Centre();
    const float radius = box.Size().Magnitude() * 0.5f;
    // Scales the model so that the sphere around its box has kModelRadius: sides of 2, 4 and 4
    // have a diagonal of 6, so a radius of 3 and a scale of 4/3. Make refuses a model without
    // extent first, which keeps the radius above zero.
    _scale = kModelRadius / radius;
  }

  static constexpr float kModelRadius = 4.0f;

  // The level's text with these differences.
  std::string Write(const std::vector<Difference>& differences) {
    // A call moves these tables into its text and leaves nothing usable behind, so each call
    // builds them anew; the level then declares what its own differences need and nothing from an
    // earlier draft.
    _materials = Json::Object();
    _meshes = Json::Object();
    _usedMeshes.clear();
    _usedMaterials.clear();
    _meshes.Set("cube", Json::Object().Set("primitive", "cube"));
    _meshes.Set("sphere", Json::Object().Set("primitive", "sphere"));
    _meshes.Set("cylinder", Json::Object().Set("primitive", "cylinder"));

    // Overrides of the model's nodes, and the counterparts beside them, by parent.
    Json pieces = Json::Array();
    std::map<std::string, Json> counterparts;  // by parent path ("" for the model's roots)
    for (size_t i = 0; i < differences.size(); ++i) {
      const Difference& difference = differences[i];
      const Piece& piece = _pieces[difference.piece];
      // The original of the first difference is "d0" and its counterpart "d0b".
      const std::string id = std::string("d").append(std::to_string(i));
      const bool hasCounterpart = difference.kind != Kind::OneViewOnly;
      Json part = Json::Object().Set("type", "DifferentPart").Set("id", id);
      // The link goes one way, from the original to the counterpart. A piece present in one view
      // only has no link.
      if (hasCounterpart) part.Set("counterpart", Json::Ref(id + "b"));
      const GltfModel::Node& node = _model.nodes[static_cast<size_t>(piece.node)];
      pieces.Push(Json::Object()
                      .Set("node", piece.path)
                      .Set("layer", difference.originalInCam1 ? "Cam1" : "Cam2")
                      .Set("components", Json::Array({BoxCollider(piece.local), std::move(part)})));
      if (!hasCounterpart) continue;
      Json other = Counterpart(difference, piece, node, id + "b");
      // A counterpart hangs from the same parent as its original, so the position, rotation and
      // scale it takes over from the node mean the same there. All those of one parent share a
      // single entry.
      auto it = counterparts.find(piece.parentPath);
      if (it == counterparts.end()) it = counterparts.emplace(piece.parentPath, Json::Array()).first;
      it->second.Push(std::move(other));
    }
    for (auto& [parent, list] : counterparts) {
      if (parent.empty()) continue;
      pieces.Push(Json::Object().Set("node", parent).Set("children", std::move(list)));
    }
    // New objects follow the model's nodes, so a "node" path still finds the model's own node first.
    if (auto roots = counterparts.find(""); roots != counterparts.end()) pieces.Extend(std::move(roots->second));

    Json assets = Json::Object();
    assets.Set("meshes", std::move(_meshes));
    if (!_materials.Empty()) assets.Set("materials", std::move(_materials));
    assets.Set("models", Json::Object().Set("piece", Json::Object().Set("gltf", _modelPath)));

    // Brings the middle of the model to the origin: a point p lands at p * scale + offset. With
    // the centre at x = 3 and a scale of 2 the offset is -6, and 3 * 2 - 6 = 0.
    const Vector3 offset = _centre * -_scale;
    Json wrapper = Json::Object()
                       .Set("name", "Pieces")
                       .Set("position", Json::Vector(offset))
                       .Set("scale", Json::Numbers({_scale, _scale, _scale}))
                       .Set("model", "piece");
    if (!pieces.Empty()) wrapper.Set("children", std::move(pieces));
    Json target = Json::Object()
                      .Set("id", "model")
                      .Set("name", NameOf(_modelPath))
                      .Set("position", Json::Numbers({0, 0, 0}))
                      .Set("children", Json::Array({std::move(wrapper)}));

    // The outer braces are written by hand because WritePlayScreen appends text, not a Json. The
    // indents passed to Write must match the spaces typed here.
    std::string out = "{\n  \"format\": 1,\n  \"assets\": ";
    assets.Write(out, 2);
    out += ",\n  \"objects\": [\n    ";
    target.Write(out, 4);
    out += ",\n";
    PlayScreenOptions screen;
    // An empty mode leaves the default of PlayScreenOptions in place.
    if (!_options.mode.empty()) screen.mode = _options.mode;
    FitDistances(screen);
    WritePlayScreen(out, screen, 4);
    out += "\n  ]\n}\n";
    return out;
  }

 private:
  // Both views hold the model's bounding sphere: its distance from the
  // horizontal field of view, the narrower on a phone's half screen.
  static void FitDistances(PlayScreenOptions& screen) {
    // The two views share the height, so each is as wide as the screen and half as high. A 400 by
    // 800 screen would give an aspect of 1 and the same angle both ways.
    const double aspect = static_cast<double>(FairnessRules::kScreenWidth) / (FairnessRules::kScreenHeight / 2.0);
    const double halfVertical = 25.0 * platform::Mathf::Deg2Rad;  // the rig's cameras see 50 degrees
    const double halfHorizontal = std::atan(std::tan(halfVertical) * aspect);
    // A sphere just touches the edges of a view at radius / sin(half angle); the narrower angle
    // decides, and 5 % is added as a margin. At 25 degrees that is 4 / 0.4226 * 1.05, about 9.94.
    const double fit = kModelRadius / std::sin(std::min(halfVertical, halfHorizontal)) * 1.05;
    // As the demo levels: the start at 55 % of the zoom between 45 % and 145 % of it.
    screen.zoom = 0.55f;
    // With these factors the starting distance is (0.45 + 1.00 * 0.55) * fit, which is fit itself.
    // Changing one of the three numbers alone moves the opening view.
    screen.minDistance = static_cast<float>(fit * 0.45);
    screen.maxDistance = static_cast<float>(fit * 1.45);
  }

  Json BoxCollider(const Box& local) const {
    return Json::Object()
        .Set("type", "BoxCollider")
        .Set("center", Json::Vector(local.Centre()))
        .Set("size", Json::Vector(Positive(local.Size(), local)));
  }

  // Sizes of a flat piece get a little depth, so a box or a shape can stand for it.
  static Vector3 Positive(Vector3 size, const Box& box) {
    const Vector3 full = box.Size();
    // A twentieth of the longest side: a sheet of 2 by 0 by 1 becomes 2 by 0.1 by 1.
    const float floor = std::max({full.x, full.y, full.z}) * 0.05f;
    return {std::max(size.x, floor), std::max(size.y, floor), std::max(size.z, floor)};
  }

  // Returns the id and declares the mesh on its first use, so that two counterparts with one mesh
  // share the entry.
  std::string ModelMesh(int mesh) {
    const std::string id = "mesh" + std::to_string(mesh);
    if (_usedMeshes.insert(id).second) {
      _meshes.Set(id, Json::Object().Set("gltf", _modelPath).Set("mesh", mesh));
    }
    return id;
  }

  std::string ModelMaterial(const GltfModel::SubMesh& subMesh) {
    // The "v" keeps the variant with vertex colours apart: "material2" and "material2v" can stand
    // in one level. A submesh without a material gets "plain", a white one.
    const std::string id = subMesh.material < 0
                               ? "plain"
                               : "material" + std::to_string(subMesh.material) + (subMesh.vertexColors ? "v" : "");
    if (!_usedMaterials.insert(id).second) return id;
    if (subMesh.material < 0) {
      _materials.Set(id, Json::Object()
                             .Set("shader", "Duoscope/Lit")
                             .Set("colors", Json::Object().Set("_Color", Json::Numbers({1, 1, 1, 1}))));
    } else {
      Json material = Json::Object().Set("gltf", _modelPath).Set("material", subMesh.material);
      if (subMesh.vertexColors) material.Set("floats", Json::Object().Set("_VertexColors", 1));
      _materials.Set(id, std::move(material));
    }
    return id;
  }

  std::string RecolourMaterial(const GltfModel::SubMesh& subMesh) {
    const std::string id = "recolour" + std::to_string(subMesh.material < 0 ? -1 : subMesh.material);
    if (!_usedMaterials.insert(id).second) return id;
    platform::Color base{1, 1, 1, 1};
    float gloss = 0.0f;
    // An index outside the model's materials, or none, leaves white without gloss as the colour to
    // change.
    if (subMesh.material >= 0 && static_cast<size_t>(subMesh.material) < _model.materials.size()) {
      const GltfModel::Material& material = _model.materials[static_cast<size_t>(subMesh.material)];
      base = material.baseColor;
      gloss = 1.0f - material.roughness;
    }
    Json floats = Json::Object().Set("_Glossiness", static_cast<double>(gloss));
    if (subMesh.vertexColors) floats.Set("_VertexColors", 1);
    _materials.Set(
        id, Json::Object()
                .Set("shader", "Duoscope/Lit")
                .Set("floats", std::move(floats))
                .Set("colors", Json::Object().Set("_Color", Colour(Recoloured(base, _options.rules.minLightness)))));
    return id;
  }

  Json Renderer(const GltfModel::Mesh& mesh, bool recolour) {
    std::vector<GltfModel::SubMesh> subMeshes = mesh.subMeshes;
    // A mesh without submeshes still needs one material, so a default submesh stands in for it.
    if (subMeshes.empty()) subMeshes.push_back({});
    std::vector<Json> refs;
    for (const GltfModel::SubMesh& subMesh : subMeshes) {
      // The materials keep the order of the submeshes, which is how each finds its own.
      refs.push_back(Json::Ref(recolour ? RecolourMaterial(subMesh) : ModelMaterial(subMesh)));
    }
    Json renderer = Json::Object().Set("type", "MeshRenderer");
    if (refs.size() == 1) {
      renderer.Set("sharedMaterial", std::move(refs[0]));
    } else {
      renderer.Set("sharedMaterials", Json::Array(std::move(refs)));
    }
    return renderer;
  }

  // Builds the object shown in the other view. It starts from the node's own transform, mesh and
  // collider, and each kind changes just what makes it differ. The layer is the one the original
  // does not have.
  Json Counterpart(const Difference& difference, const Piece& piece, const GltfModel::Node& node,
                   const std::string& id) {
    const GltfModel::Mesh& mesh = _model.meshes[static_cast<size_t>(node.mesh)];
    Vector3 position = node.position;
    Quaternion rotation = node.rotation;
    Vector3 scale = node.scale;
    const Vector3 centre = piece.local.Centre();
    std::string meshId = ModelMesh(node.mesh);
    Json renderer;
    Json collider = BoxCollider(piece.local);
    switch (difference.kind) {
      case Kind::Recolour:
        renderer = Renderer(mesh, true);
        break;
      case Kind::Rescale: {
        // About the piece's middle, so that it grows or shrinks in place.
        const Vector3 scaledCentre{scale.x * centre.x, scale.y * centre.y, scale.z * centre.z};
        // The middle lies at position + rotation * scaledCentre, and the shift makes up for the
        // new factor. With the middle 2 along x and a factor of 1.5, the shift is 2 * (1 - 1.5) =
        // -1, and -1 + 3 is 2 again.
        position = position + (rotation * scaledCentre) * (1.0f - difference.factor);
        scale = scale * difference.factor;
        renderer = Renderer(mesh, false);
        break;
      }
      case Kind::Swap: {
        // A simple shape in the piece's box, in the piece's first colour.
        static constexpr std::array<const char*, 3> kShapes{"cube", "sphere", "cylinder"};
        const Vector3 size = Positive(piece.local.Size(), piece.local);
        const Vector3 scaledCentre{scale.x * centre.x, scale.y * centre.y, scale.z * centre.z};
        // The shapes are centred on their own origin, while the piece's mesh may lie away from its
        // node, so the object moves to the middle of the piece.
        position = position + rotation * scaledCentre;
        const bool cylinder = difference.shape == 2;
        // The cylinder counts as 2 units high and the other shapes as 1: a piece 3 high needs a y
        // scale of 1.5 for a cylinder and 3 for a cube. The collider below allows for the same
        // height.
        scale = {scale.x * size.x, scale.y * size.y * (cylinder ? 0.5f : 1.0f), scale.z * size.z};
        meshId = kShapes[static_cast<size_t>(difference.shape)];
        GltfModel::SubMesh first = mesh.subMeshes.empty() ? GltfModel::SubMesh{} : mesh.subMeshes[0];
        // The shape does not have the vertices of the model, so the variant of the material that
        // reads their colours is not wanted.
        first.vertexColors = false;
        renderer = Json::Object().Set("type", "MeshRenderer").Set("sharedMaterial", Json::Ref(ModelMaterial(first)));
        collider = Json::Object().Set("type", "BoxCollider").Set("size", Json::Numbers({1, cylinder ? 2.0 : 1.0, 1}));
        break;
      }
      case Kind::Move: {
        // Along the screen's axes (the rig looks along +z at the start), by the
        // piece's own size that way and never less than a step of the model's.
        const Vector3 size = piece.model.Size();
        // 8 % of the scaled model's diameter of 8, turned back into the model's units: at a scale
        // of 2 it is 0.64 / 2 = 0.32.
        const float modelStep = 0.08f * kModelRadius * 2.0f / _scale;
        static constexpr std::array<Vector3, 4> kDirections{Vector3{1, 0, 0}, Vector3{-1, 0, 0}, Vector3{0, 1, 0},
                                                            Vector3{0, -1, 0}};
        const Vector3 along = kDirections[static_cast<size_t>(difference.direction)];
        // The dot product picks the size along the chosen axis, and fabs is there for the negative
        // directions: a size of (3, 1, 2) moved to the left gives 3.
        const float distance = std::max(std::fabs(Vector3::Dot(size, along)), modelStep);
        // The step is measured in the model's space but the position belongs to the parent's:
        // under a parent scaled by 2, a step of 3 becomes 1.5.
        const Vector3 inParent = piece.parentToModel.Inverse().MultiplyVector(along * distance);
        position = position + inParent;
        renderer = Renderer(mesh, false);
        break;
      }
      // Write skips this kind before it gets here. The renderer would stay without a value, which
      // Json cannot write.
      case Kind::OneViewOnly:
        break;
    }
    // The same rule as in Make, down to "Piece" for a node without a name. If the two differ, an
    // unfair counterpart is no longer traced to its difference.
    const std::string name =
        (node.name.empty() ? std::string("Piece") : node.name) + kSuffixes[static_cast<size_t>(difference.kind)];
    return Json::Object()
        .Set("name", name)
        .Set("layer", difference.originalInCam1 ? "Cam2" : "Cam1")
        .Set("position", Json::Vector(position))
        .Set("rotation", Json::Numbers({rotation.x, rotation.y, rotation.z, rotation.w}))
        .Set("scale", Json::Vector(scale))
        .Set("components", Json::Array({Json::Object().Set("type", "MeshFilter").Set("sharedMesh", Json::Ref(meshId)),
                                        std::move(renderer), std::move(collider),
                                        Json::Object().Set("type", "DifferentPart").Set("id", id)}));
  }

  const GltfModel& _model;
  std::string _modelPath;
  const std::vector<Piece>& _pieces;
  const MakeLevelOptions& _options;
  Vector3 _centre;
  float _scale = 1.0f;
  Json _meshes;
  Json _materials;
  // The ids already declared in _meshes, and below it those in _materials. They are cleared
  // together with the tables, or a later draft would refer to entries it does not declare.
  std::set<std::string> _usedMeshes;
  std::set<std::string> _usedMaterials;
};

// A level file beside the output, for the sessions that judge a draft; gone
// when the command ends, however it ends.
class Draft {
 public:
  explicit Draft(const fs::path& output)
      : _path(output.parent_path() / ("." + output.filename().string() + ".draft.level.json")) {}
  ~Draft() {
    // A destructor may run while an exception is on its way and must not throw, so a failed
    // removal is let go.
    std::error_code ignored;
    fs::remove(_path, ignored);
  }
  // A copy would remove the file while the other one still needs it.
  Draft(const Draft&) = delete;
  Draft& operator=(const Draft&) = delete;

  const std::string& Write(const std::string& text) {
    std::ofstream file(_path, std::ios::binary | std::ios::trunc);
    file << text;
    // Closed before the test, so that a failure to flush the last bytes shows too.
    file.close();
    if (!file) throw InputError(_path.string() + ": cannot write a draft of the level beside the output");
    _name = _path.string();
    // The reference stays good as long as the Draft does; the next Write replaces the contents
    // under the same name.
    return _name;
  }

 private:
  fs::path _path;
  std::string _name;
};

// The pieces each shown fairly by camera 1 when the views share them all.
std::vector<size_t> ShownPieces(const std::string& draft, const std::string& piecesPath,
                                const std::vector<Piece>& pieces, const FairnessRules& rules) {
  // Holds indices into the pieces, in rising order. The session ends with the callback, so
  // pointers into its scene must not leave it.
  std::vector<size_t> shown;
  JudgeStartingView(draft, [&](Session& session) {
    const platform::Camera* camera = nullptr;
    if (const Duoscope::CameraHolder* rig = session.Rig()) {
      std::vector<platform::Camera*> cameras;
      rig->GetSceneObject().GetComponentsInChildren(cameras);
      for (const platform::Camera* candidate : cameras) {
        if (candidate->GetSceneObject().Layer() == platform::Layers::NameToLayer("Cam1")) camera = candidate;
      }
    }
    if (!camera) throw InputError(draft + ": the draft level has no camera on \"Cam1\"");
    // Worked out once for the whole view and then used for each piece.
    const ViewCoverage coverage = CoverView(session.World(), *camera);
    std::map<std::string, const platform::SceneObject*> byPath;
    for (platform::Component* component : session.World().AllComponents()) {
      if (auto* renderer = dynamic_cast<platform::MeshRenderer*>(component)) {
        // emplace keeps the first object at a path, in step with the rule that a "node" path finds
        // the first of a name.
        byPath.emplace(Session::PathOf(renderer->GetSceneObject()), &renderer->GetSceneObject());
      }
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
      // The path of such a piece leads to another node, or to none.
      if (!pieces[i].addressable) continue;
      const auto it = byPath.find(piecesPath + pieces[i].path);
      // An empty answer means that there is no reason against the piece.
      if (it != byPath.end() && ShownUnfairly(*camera, coverage, *it->second, rules).empty()) shown.push_back(i);
    }
  });
  return shown;
}

// Checks the options and paths first, then reads the model, then chooses, judges and writes.
// Faults leave as InputError or as platform::FileError, which MakeLevel turns into a message.
int Make(const MakeLevelOptions& options, std::ostream& out, std::ostream& err) {
  using Mode = Duoscope::DuoscopeUIHandler::CameraMovementMode;
  if (options.differences < 1 || options.differences > kMaxMadeDifferences) {
    throw InputError("--differences: " + std::to_string(options.differences) + " is outside 1 to " +
                     std::to_string(kMaxMadeDifferences));
  }
  if (!options.mode.empty() && !platform::EnumFromName<Mode>(options.mode)) {
    throw InputError("--mode: unknown camera-movement mode \"" + options.mode + "\"");
  }
  if (options.output.empty()) throw InputError("-o: the level file to write is missing");
  RequireRegularFile(options.model, "model file");
  // Refused before anything is opened, since the level would be written over its own model.
  CheckOutputs({{"-o", options.output}}, {{"model file", options.model}});

  // The level names the model by its path inside the level's content folder.
  std::error_code error;
  const fs::path root = fs::weakly_canonical(engine::level::ContentRootFor(options.output, {}), error);
  const fs::path model = fs::weakly_canonical(fs::absolute(options.model), error);
  const fs::path relative = model.lexically_relative(root);
  // A model outside the root gives a path that starts with "..", such as "../models/x.glb". An
  // empty one means that no relative path exists, as between two drives.
  if (relative.empty() || *relative.begin() == "..") {
    throw InputError(options.model + ": the model must lie inside the level's content folder " + root.string() +
                     " (the output's folder, or its parent when that is named \"levels\")");
  }
  platform::ReplacingFile file(options.output);  // a folder that is not there fails before the work

  std::shared_ptr<const GltfModel> gltf;
  try {
    gltf = engine::level::ReadGltf(root, root / relative);
  } catch (const engine::LevelError& fault) {
    // MakeLevel does not catch LevelError, so it is turned into the type that it does catch.
    throw InputError(fault.what());
  }
  std::vector<Piece> pieces;
  std::set<int> visiting;
  // Roots follow the same naming rule as children: the first of a name can be addressed and the
  // others cannot.
  std::set<std::string> rootNames;
  for (int index : gltf->roots) {
    if (index < 0 || static_cast<size_t>(index) >= gltf->nodes.size()) continue;
    const std::string& name = gltf->nodes[static_cast<size_t>(index)].name;
    const bool first = rootNames.insert(name).second;
    GatherPieces(*gltf, index, Matrix4x4::Identity(), "", first && name.find('/') == std::string::npos, visiting,
                 pieces, options.model);
  }
  if (pieces.empty())
    throw InputError(options.model + ": no meshes: the model has no node with a mesh to make pieces of");
  // Counts pieces of every sort, also those that cannot be addressed or are hidden. Passing this
  // test is no promise that enough of them can be used; the message at the end tells of a
  // shortfall.
  if (pieces.size() < static_cast<size_t>(options.differences)) {
    throw InputError(options.model + ": " + std::to_string(pieces.size()) +
                     (pieces.size() == 1 ? " piece (a node with a mesh)" : " pieces (nodes with meshes)") +
                     ", fewer than the " + std::to_string(options.differences) + " differences asked for");
  }
  Box extent;
  for (const Piece& piece : pieces) {
    extent.Add(piece.model.min);
    extent.Add(piece.model.max);
  }
  // The negated comparison catches a NaN as well. LevelWriter divides by this extent, so the test
  // has to come before it is made.
  if (!(extent.Size().Magnitude() > 1e-8f) || !std::isfinite(extent.Size().Magnitude())) {
    throw InputError(options.model + ": degenerate geometry: the model has no extent");
  }

  // A made level plays through the shared play screen: a content folder
  // without one gets the program's copy.
  const fs::path prefab = root / kPlayScreenPrefab;
  // A prefab that is already there is left alone. The copy must be committed before the first
  // draft is judged, because each draft refers to it.
  if (!fs::exists(prefab, error)) {
    fs::create_directories(prefab.parent_path(), error);
    platform::ReplacingFile copy(prefab.string());
    copy.Write(std::string_view(kPlayScreenPrefabText));
    copy.Commit();
    out << prefab.string() << ": the play screen's prefab, written for the level\n";
  }

  LevelWriter writer(*gltf, relative.generic_string(), pieces, options);
  // Where the pieces stand in the level: the model's object, then "Pieces".
  const std::string piecesPath = NameOf(relative.generic_string()) + "/Pieces/";
  // The absolute path gives a bare file name a parent folder too. The draft goes away when this
  // function returns or throws.
  Draft draft(fs::absolute(options.output));
  // Without differences both views show the whole model, so this draft tells which pieces can be
  // used at all.
  std::vector<size_t> candidates = ShownPieces(draft.Write(writer.Write({})), piecesPath, pieces, options.rules);

  // A part's box collider takes the taps meant for what lies inside it: no
  // piece is chosen whose box holds another's middle, and none grows to.
  const auto holdsAnother = [&](size_t i, float grown) {
    const Vector3 centre = pieces[i].model.Centre();
    // Half the box, times the growth: a box 2 wide holds a middle 1.2 away when grown by 1.5 (half
    // is 1.5), but not at its own size (half is 1).
    const Vector3 half = pieces[i].model.Size() * (0.5f * grown);
    for (size_t j = 0; j < pieces.size(); ++j) {
      const Vector3 d = pieces[j].model.Centre() - centre;
      if (j != i && std::fabs(d.x) <= half.x && std::fabs(d.y) <= half.y && std::fabs(d.z) <= half.z) return true;
    }
    return false;
  };
  std::erase_if(candidates, [&](size_t i) { return holdsAnother(i, 1.0f); });

  // All chance comes from this one generator, so the order of the calls is part of the result: a
  // draw added or moved gives the same seed another level.
  Generator generator(options.seed);
  generator.Shuffle(candidates);
  std::vector<Kind> kinds{Kind::OneViewOnly, Kind::Recolour, Kind::Swap, Kind::Rescale, Kind::Move};
  generator.Shuffle(kinds);
  // Makes four draws whatever the kind, so the kind of one difference does not shift the numbers
  // for the next.
  auto draw = [&](size_t piece, Kind kind) {
    Difference difference{piece, kind};
    difference.originalInCam1 = generator.Below(2) == 0;
    const bool grow = generator.Below(2) != 0;
    // A piece that would take in another's middle when grown shrinks instead, whatever was drawn.
    difference.factor = grow && !holdsAnother(piece, 1.5f) ? 1.5f : 0.6f;
    difference.shape = static_cast<int>(generator.Below(3));
    difference.direction = static_cast<int>(generator.Below(4));
    return difference;
  };
  std::vector<Difference> chosen;
  size_t next = 0;
  for (int i = 0; i < options.differences && next < candidates.size(); ++i) {
    // The shuffled kinds are dealt in turn: seven differences use all five and then the first two
    // again.
    chosen.push_back(draw(candidates[next++], kinds[static_cast<size_t>(i) % kinds.size()]));
  }

  // Judge the level as `validate` does; replace what fails while pieces are left.
  std::string text;
  // Ends because each failing round takes new candidates or drops a difference, and both run out.
  for (;;) {
    if (chosen.empty())
      throw InputError(options.model + ": no piece passes the fairness checks from the starting view");
    text = writer.Write(chosen);
    const std::vector<UnfairDifference> unfair = StartingViewFairness(draft.Write(text), options.rules);
    if (unfair.empty()) break;
    // A set, because the original and the counterpart of one difference may both be reported.
    std::set<size_t> failed;
    for (const UnfairDifference& difference : unfair) {
      for (size_t i = 0; i < chosen.size(); ++i) {
        const Piece& piece = pieces[chosen[i].piece];
        const std::string folder = piecesPath + (piece.parentPath.empty() ? "" : piece.parentPath + "/");
        const std::string own = piecesPath + piece.path;
        const std::string& name = gltf->nodes[static_cast<size_t>(piece.node)].name;
        const std::string other =
            folder + (name.empty() ? "Piece" : name) + kSuffixes[static_cast<size_t>(chosen[i].kind)];
        // Either half being unfair condemns the whole difference.
        if (difference.path == own || difference.path == other) failed.insert(i);
      }
    }
    // Nothing would change for the next round, which would then judge the same text forever.
    if (failed.empty())
      throw InputError(options.model + ": an unfair difference that is none of the made ones: " + unfair[0].path);
    std::vector<Difference> kept;
    for (size_t i = 0; i < chosen.size(); ++i) {
      if (!failed.contains(i)) {
        kept.push_back(chosen[i]);
      } else if (next < candidates.size()) {
        // The replacement keeps the kind, so the mix stays as dealt. With no candidates left the
        // difference is dropped, and the level gets fewer.
        kept.push_back(draw(candidates[next++], chosen[i].kind));
      }
    }
    chosen = std::move(kept);
  }

  // This is the text that passed the last judgement, not one written anew.
  file.Write(text);
  file.Commit();
  // The map sorts by the value of Kind, so the summary names the kinds in the order of the enum.
  std::map<Kind, int> counts;
  for (const Difference& difference : chosen) ++counts[difference.kind];
  out << options.output << ": " << chosen.size() << (chosen.size() == 1 ? " difference" : " differences") << " among "
      << pieces.size() << " pieces of " << options.model << " (";
  bool firstKind = true;
  for (const auto& [kind, count] : counts) {
    out << (firstKind ? "" : ", ") << count << ' ' << kKindNames[static_cast<size_t>(kind)];
    firstKind = false;
  }
  out << ")\n";
  // Fewer differences than asked for still make a playable level, so this is a note and the result
  // stays 0.
  if (chosen.size() < static_cast<size_t>(options.differences)) {
    err << "duoscope: only " << chosen.size() << " of " << options.model
        << "'s pieces pass the fairness checks as differences, "
        << "so the level has " << chosen.size() << " of the " << options.differences << " asked for\n";
  }
  return 0;
}

}  // namespace

void WritePlayScreen(std::string& out, const PlayScreenOptions& options, int indent) {
  // The distance at which the zoom begins: 4 to 14 at a zoom of 0.55 gives 4 + 10 * 0.55 = 9.5.
  // The rig then stands at z = -9.5, looking along +z at the model around the origin.
  const float start = options.minDistance + (options.maxDistance - options.minDistance) * options.zoom;
  // The shared play screen, with what a made level sets of it.
  Json overrides = Json::Object()
                       .Set("rig", Json::Object()
                                       .Set("position", Json::Numbers({0, 0, -start}))
                                       .Set("rotation", Json::Numbers({0, 0, 0})))
                       .Set(kPlayScreenId, Json::Object()
                                               .Set("minDistanceToTarget", static_cast<double>(options.minDistance))
                                               .Set("maxDistanceToTarget", static_cast<double>(options.maxDistance))
                                               .Set("defaultCameraZoom", static_cast<double>(options.zoom))
                                               .Set("cameraMovementMode", options.mode));
  // Write indents the lines after the first, so the first gets its spaces here. No line break
  // follows; the caller adds what comes next.
  out.append(static_cast<size_t>(indent), ' ');
  Json::Object().Set("prefab", kPlayScreenPrefab).Set("overrides", std::move(overrides)).Write(out, indent);
}

// Returns 0 when a level was written and 2 after a fault in the input or the files, told on err.
// Other exceptions pass through to the caller.
int MakeLevel(const MakeLevelOptions& options, std::ostream& out, std::ostream& err) {
  try {
    return Make(options, out, err);
  } catch (const InputError& error) {
    err << "duoscope: " << error.what() << '\n';
  } catch (const platform::FileError& error) {
    err << "duoscope: " << error.what() << '\n';
  }
  return 2;
}

}  // namespace app
