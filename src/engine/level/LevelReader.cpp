// Level and build files from JSON to checked plans. The only loader file (with
// the glTF reader) that sees the JSON library, which is slow to compile.

#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>

#include "engine/core/Access.h"
#include "engine/level/JsonDocument.h"
#include "engine/level/JsonTree.h"
#include "engine/level/ContentFiles.h"
#include "engine/level/Excerpt.h"
#include "engine/level/LevelPlan.h"
#include "platform/postfx.h"

namespace engine::level {
namespace fs = std::filesystem;
using json = JsonValue;
using platform::MemberInfo;
using platform::TypeInfo;
using platform::Value;
using platform::ValueKind;

namespace {

// Turns the text of a level, with the prefabs it includes, into a LevelPlan, and a build file into
// a list of level paths. ReadLevelPlan hands the parsed tree to a Reader, which takes layers,
// assets and objects in that order, because objects look up layers and models at once. Component
// members wait in _pending until the document has been walked, so a reference may point forward. A
// bad piece throws up to the nearest Guarded call, which notes the fault and lets reading go on.
// ReadBuildFile instead throws at its first fault.
constexpr int kFormat = 1;

// A fault that ends the reading of one piece (a value, a component, an asset).
struct Fault {
  // The place inside the file only. AddFault supplies the file's name from _file when Guarded
  // catches this, so a Fault has to be caught while _file still names the file it is about.
  std::string path;
  std::string message;
};
[[noreturn]] void Fail(std::string path, std::string message) { throw Fault{std::move(path), std::move(message)}; }

// A value as a message shows it: JSON, cut short.
std::string Shown(const json& j) {
  // A string is shortened before it is quoted, so the closing quote survives the cut. Any other
  // value is written out first and the JSON text is cut.
  return j.is_string() ? DumpString(Excerpt(j.AsString())) : Excerpt(j.dump());
}

// For a value of the wrong kind: a string where a number belongs reads "expected a number, got a
// string". Since it does not return, callers use the value after it without another check.
[[noreturn]] void Expected(const std::string& path, const std::string& what, const json& got) {
  Fail(path, "expected " + what + ", got " + Describe(got));
}

// A value's place, joined only for a fault: a large level asks for millions
// of places and fails at few. A place is a string, a place and a suffix (At),
// or whatever a function makes (Lazy).
template <class F>
struct Lazy {
  // Called on conversion to a string, so what it captures by reference must still be alive then.
  // ReadMember's lambda captures its own parameters and is used within that call.
  F make;
  operator std::string() const { return make(); }
};
template <class Base>
struct At {
  // A reference, not a copy: an At may not outlive the place it extends. The callers build it
  // inside the argument list of the call that uses it.
  const Base& path;
  const char* suffix;
  // Lets a place be handed straight to Fail or Expected, which take a std::string. The conversion
  // sits in the failing branch, so a good value pays nothing for its path.
  operator std::string() const;
};
// Spelt out for the web build's compiler, which deduces no aggregate's arguments.
template <class F>
Lazy(F) -> Lazy<F>;
template <class Base>
At(const Base&, const char*) -> At<Base>;
// Three overloads give any place as text, for callers that must add an index or a suffix to it.
// This one ends the recursion of the At overload.
std::string PathText(const std::string& path) { return path; }
template <class F>
std::string PathText(const Lazy<F>& lazy) {
  return lazy.make();
}
// Joins from the inside out: for At{path, ".ref"} over a Lazy that makes "Box/components[0]
// (Spinner).target", the inner call gives that text and the suffix makes it "Box/components[0]
// (Spinner).target.ref".
template <class Base>
std::string PathText(const At<Base>& at) {
  std::string text = PathText(at.path);
  text += at.suffix;
  return text;
}
// Defined down here because it calls the PathText overloads, which themselves need At to be
// declared.
template <class Base>
At<Base>::operator std::string() const {
  return PathText(*this);
}

// >>values

template <class Path>
double Number(const json& j, const Path& path) {
  if (!j.is_number()) Expected(path, "a number", j);
  const double v = j.AsNumber();
  if (!std::isfinite(v)) Fail(path, "the number is not finite");
  return v;
}

// The range is checked on the double, before the cast, because converting a double beyond float's
// range is undefined behaviour. 1e39 is finite and passes Number but fails here, the largest float
// being about 3.4e38.
template <class Path>
float Float(const json& j, const Path& path) {
  const double v = Number(j, path);
  if (std::fabs(v) > std::numeric_limits<float>::max()) Fail(path, "the number is out of range for a float");
  return static_cast<float>(v);
}

// Judges the value, not the spelling: 3.0 is accepted as 3, while 2.5 is a fault. The bounds are
// inclusive, so with the defaults 2147483648 is refused and 2147483647 passes. Callers may narrow
// the range but should keep it within int32_t, since the final cast relies on it.
template <class Path>
int32_t Int(const json& j, const Path& path, int64_t min = std::numeric_limits<int32_t>::min(),
            int64_t max = std::numeric_limits<int32_t>::max()) {
  if (!j.is_number()) Expected(path, "an integer", j);
  const double v = Number(j, path);
  if (std::floor(v) != v) Fail(path, "expected an integer, got " + j.dump());
  if (v < static_cast<double>(min) || v > static_cast<double>(max)) {
    Fail(path, "the number " + j.dump() + " is out of range (" + std::to_string(min) + " to " + std::to_string(max) +
                   ")");
  }
  return static_cast<int32_t>(v);
}

// The view points into the tree or the text it was read from. Copy it into a std::string before
// putting it in the plan, which outlives both.
template <class Path>
std::string_view String(const json& j, const Path& path) {
  if (!j.is_string()) Expected(PathText(path), "a string", j);
  return j.AsString();
}

template <class Path>
bool Bool(const json& j, const Path& path) {
  if (!j.is_boolean()) Expected(PathText(path), "true or false", j);
  return j.AsBool();
}

// Up to four numbers, as every array of numbers a level sets is: kept in
// place, as a level may set millions of them.
struct SmallFloats {
  // Slots at or beyond `count` stay 0, and operator[] checks nothing, so a caller that allows
  // fewer than four numbers asks size() before it reads the later ones.
  std::array<float, 4> values{};
  size_t count = 0;
  size_t size() const { return count; }
  float operator[](size_t i) const { return values[i]; }
};

// Reads between minCount and maxCount numbers; `what` is the wording for a value of the wrong kind
// or length. maxCount may be 4 at most, because SmallFloats has four slots and the loop does not
// check them.
template <class Path>
SmallFloats Floats(const json& j, const Path& path, size_t minCount, size_t maxCount, const char* what) {
  if (!j.is_array() || j.size() < minCount || j.size() > maxCount) Expected(PathText(path), what, j);
  SmallFloats out;
  for (size_t i = 0; i < j.size(); ++i) {
    // An item's path is made only for its fault.
    const json& item = j[i];
    // The test below repeats the checks of Number and Float without needing a path. An item that
    // fails it goes to Float, which then throws the fault that fits, with a place such as
    // "position[1]".
    const double v = item.is_number() ? item.AsNumber() : 0.0;
    if (item.is_number() && std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max()) {
      out.values[out.count++] = static_cast<float>(v);
    } else {
      out.values[out.count++] = Float(item, PathText(path) + "[" + std::to_string(i) + "]");
    }
  }
  return out;
}

template <class Path>
platform::Vector3 Vector3Of(const json& j, const Path& path) {
  const auto v = Floats(j, path, 3, 3, "an array of 3 numbers");
  return {v[0], v[1], v[2]};
}

// The length of the array picks the meaning: [0, 90, 0] is a turn of 90 degrees about y, and [0,
// 0, 0, 2] is a quaternion that comes out normalised as [0, 0, 0, 1].
template <class Path>
platform::Quaternion RotationOf(const json& j, const Path& path) {
  const auto v = Floats(j, path, 3, 4, "Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
  if (v.size() == 3) return platform::Quaternion::Euler(v[0], v[1], v[2]);
  const platform::Quaternion q{v[0], v[1], v[2], v[3]};
  // The dot product is the squared length, so this refuses quaternions shorter than about 1e-6.
  // Dividing by such a length would give no usable direction.
  if (platform::Quaternion::Dot(q, q) < 1e-12f) Fail(PathText(path), "a quaternion of zero length is no rotation");
  return q.Normalized();
}

// With three numbers the colour is opaque: [1, 0, 0] becomes (1, 0, 0, 1). Components are not
// clamped to the range 0 to 1.
template <class Path>
platform::Color ColorOf(const json& j, const Path& path) {
  const auto v = Floats(j, path, 3, 4, "a colour [r, g, b] or [r, g, b, a]");
  return {v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f};
}

// Checks the keys of an object against those allowed.
void AllowKeys(const json& j, const std::string& path, std::initializer_list<std::string_view> allowed,
               const std::string& what) {
  // Throws at the first key it does not know, so one call gives at most one fault. A value that is
  // not an object has no items() and passes, which is why callers check the kind separately. An
  // empty `path` stands for the top of a file and leaves out the leading dot.
  for (const auto& [key, value] : j.items()) {
    bool known = false;
    for (std::string_view a : allowed) known = known || key == a;
    if (!known) {
      std::string list;
      for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
      Fail(path.empty() ? Excerpt(key) : path + "." + Excerpt(key),
           "unknown key " + Quoted(key) + " in " + what + " (known: " + list + ")");
    }
  }
}

// Mostly called for its check alone: it throws when `j` is not an object and otherwise hands back
// the same value.
const json& ObjectAt(const json& j, const std::string& path, const std::string& what) {
  if (!j.is_object()) Expected(path, what, j);
  return j;
}

// Resets the program's global layer table for a moment, then writes each saved name back, so a
// validation leaves the table as it found it. An early return between the reset and the last loop
// would lose the program's own layer names.
std::array<std::string, platform::Layers::kCount> DefaultLayers() {
  // The table has no read-only copy of its defaults: take them and put back what was there.
  std::array<std::string, platform::Layers::kCount> current, defaults;
  for (int32_t i = 0; i < platform::Layers::kCount; ++i) current[static_cast<size_t>(i)] = platform::Layers::LayerToName(i);
  platform::Layers::ResetToDefaults();
  for (int32_t i = 0; i < platform::Layers::kCount; ++i) defaults[static_cast<size_t>(i)] = platform::Layers::LayerToName(i);
  for (int32_t i = 0; i < platform::Layers::kCount; ++i) platform::Layers::SetLayerName(i, current[static_cast<size_t>(i)]);
  return defaults;
}

// One instance of each class a reference can name, to ask a member's
// `accepts` before any real object exists.
class Probes {
 public:
  // Each probe is made on first use and kept, so a level that refers to no object of a class pays
  // nothing for it.
  const platform::Object& SceneObject() {
    if (!_sceneObject) _sceneObject.reset(platform::SceneAccess::New("probe"));
    return *_sceneObject;
  }
  const platform::Object& Transform() {
    if (!_transform) _transform = std::make_unique<platform::Transform>();
    return *_transform;
  }
  // Returns null for a class without `construct`, an abstract one. The null slot stays in the map,
  // and Reference treats a null probe as fitting only a member that has no `accepts` test.
  const platform::Object* Component(const TypeInfo& type) {
    auto& slot = _components[&type];
    if (!slot && type.construct) slot = type.construct();
    return slot.get();
  }
  const platform::Object& Mesh() {
    if (!_mesh) _mesh = std::make_unique<platform::Mesh>();
    return *_mesh;
  }
  // The first shader given makes the probe that serves all later calls, whatever shader they pass.
  // Null comes back only while no call has brought a shader.
  const platform::Object* Material(platform::Shader* shader) {
    if (!_material && shader) _material = std::make_unique<platform::Material>(*shader);
    return _material.get();
  }
  const platform::Object& Profile() {
    if (!_profile) _profile = std::make_unique<platform::PostProcessProfile>();
    return *_profile;
  }

 private:
  std::unique_ptr<platform::SceneObject> _sceneObject;
  std::unique_ptr<platform::Transform> _transform;
  std::map<const TypeInfo*, std::unique_ptr<platform::Component>> _components;
  std::unique_ptr<platform::Mesh> _mesh;
  std::unique_ptr<platform::Material> _material;
  std::unique_ptr<platform::PostProcessProfile> _profile;
};

// Wording for Expected. ReadValue uses it for the kinds it reads through Floats itself: Vector2,
// Vector4 and Rect.
const char* KindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::Bool: return "true or false";
    case ValueKind::Int: return "an integer";
    case ValueKind::Float: return "a number";
    case ValueKind::String: return "a string";
    case ValueKind::Vector2: return "an array of 2 numbers";
    case ValueKind::Vector3: return "an array of 3 numbers";
    case ValueKind::Vector4: return "an array of 4 numbers";
    case ValueKind::Quaternion: return "Euler degrees [x, y, z] or a quaternion [x, y, z, w]";
    case ValueKind::Color: return "a colour [r, g, b] or [r, g, b, a]";
    case ValueKind::Rect: return "a rectangle [x, y, width, height]";
    case ValueKind::Enum: return "a value name";
    case ValueKind::ObjectRef: return "a reference {\"ref\": id} or null";
    case ValueKind::List: return "an array";
  }
  return "a value";
}

// The children of one object by name, for "node" paths: the first child of a
// name is the one meant. An index, as a file may name a node of a hundred
// thousand siblings a million times. Children are only ever appended.
class ChildNames {
 public:
  // Catches up with children added since the last call before it looks, so the index costs one
  // pass over the children in all. With children named A, B, A it holds A -> {0, 2} and B -> {1},
  // and "A" gives 0.
  std::optional<size_t> Find(const ObjectPlan& parent, const std::string& name) {
    for (; _indexed < parent.children.size(); ++_indexed) _byName[parent.children[_indexed]->name].insert(_indexed);
    auto it = _byName.find(name);
    if (it == _byName.end() || it->second.empty()) return std::nullopt;
    return *it->second.begin();
  }
  // A "node" entry may rename the node it adds to.
  void Renamed(size_t index, const std::string& from, const std::string& to) {
    // A child not indexed yet needs no correction: Find will enter it under the name it has by
    // then.
    if (index >= _indexed) return;
    // Moves one index between the two sets. Renaming child 0 of A, B, A to C leaves A -> {2}, so
    // the next search for "A" finds the third child.
    _byName[from].erase(index);
    _byName[to].insert(index);
  }

 private:
  // How many children, from the front, are in _byName. Find continues from here, which holds only
  // as long as children are appended and not inserted or removed.
  size_t _indexed = 0;
  std::unordered_map<std::string, std::set<size_t>> _byName;
};

// >>reader

class Reader {
 public:
  // Keeps references to the options, the plan and the faults, so all three must outlive the
  // reader. A reader serves one document: its id tables, caches and object count are not reset.
  Reader(fs::path root, const LevelOptions& options, LevelPlan& plan, Faults& faults)
      : _root(std::move(root)), _options(options), _plan(plan), _faults(faults) {}

  // Each part has its own guard, so a wrong "format" does not hide faults in the assets or
  // objects. The order is fixed by lookups made on the spot: LayerNumber searches the plan's
  // layers while objects are read, and AddModel needs the models ReadAssets stored.
  void Read(const json& doc) {
    if (!doc.is_object()) {
      _faults.Add("", "a level is a JSON object, not " + Describe(doc));
      return;
    }
    // Comes before ReadLayers, which changes these names rather than starting an empty table.
    _plan.layers = DefaultLayers();
    Guarded([&] {
      AllowKeys(doc, "", {"format", "layers", "assets", "objects"}, "a level");
      auto format = doc.find("format");
      if (format == doc.end()) Fail("format", "the level has no \"format\" (this program reads format 1)");
      if (Int(*format, "format") != kFormat) {
        Fail("format", "format " + format->dump() + " is not supported (this program reads format 1)");
      }
    });
    if (auto layers = doc.find("layers"); layers != doc.end()) Guarded([&] { ReadLayers(*layers); });
    if (auto assets = doc.find("assets"); assets != doc.end()) Guarded([&] { ReadAssets(*assets); });
    if (auto objects = doc.find("objects"); objects != doc.end()) {
      Guarded([&] {
        if (!objects->is_array()) Expected("objects", "an array of objects", *objects);
        ReadRoots(*objects, "", _plan.roots);
      });
    }
    // Members last: every id is known by now.
    for (const Pending& pending : _pending) {
      // Faults found in this late pass must again name the file the component or override came
      // from, so the reader's current file is set back for each entry.
      _file = pending.file;
      for (const auto& [key, value] : pending.description->items()) {
        // ReadComponents has dealt with these three, or ApplyOverrides for an override, so here
        // they are not taken for members.
        if (key == "id" || key == "type" || key == "enabled") continue;
        if (key != "members") {
          Guarded([&, &key = key, &value = value] { ReadMember(pending, key, value); });
          continue;
        }
        // Members whose names the component keys already take ("type", "id").
        // (Bindings are captured by name: clang before 16 cannot capture them implicitly.)
        Guarded([&, &value = value] {
          // Two guards: the outer one catches "members" itself not being an object, the inner one
          // a single bad member, so the other members beside it are still read.
          ObjectAt(value, PathOf(pending) + ".members", "an object of member names and values");
          for (const auto& [name, memberValue] : value.items()) {
            Guarded([&, &name = name, &memberValue = memberValue] { ReadMember(pending, name, memberValue); });
          }
        });
      }
    }
  }

 private:
  struct Pending {
    // ObjectPlans are held by unique_ptr, so this address stays good while the lists that own them
    // grow. The component is kept as an index instead, because the `components` vector does move
    // its elements.
    ObjectPlan* object;
    size_t component;
    // Points into a JsonTree, which must stay alive and in place until the last loop of Read. The
    // level's tree belongs to ReadLevelPlan, the prefabs' trees to _prefabs.
    const json* description;
    // The file the description is in (empty: the level), and its place there
    // when it is not the component's own (an override).
    std::string file;
    // When set, it also becomes MemberPlan::owner, so a fault found later in building names the
    // override and not the component.
    std::string path;
  };
  // A prefab being read, and the ids it (and the prefabs it includes) claimed.
  struct Include {
    // For a file on disk, the canonical path, so that a prefab reached by another spelling or a
    // link is still recognised as the same one in the check for cycles.
    fs::path file;
    std::string shown;
    std::set<std::string, std::less<>> ids;
  };

  // An override's own place wins. Otherwise the place is joined from the object and component,
  // which costs several strings, so call it only for a fault.
  static std::string PathOf(const Pending& pending) {
    if (!pending.path.empty()) return pending.path;
    return ComponentPath(*pending.object, pending.object->components[pending.component]);
  }

  // A fault of the file being read.
  void AddFault(std::string path, std::string message) {
    // An empty _file means the level, whose name Faults already holds. In a prefab the fault
    // carries the prefab's name instead.
    if (_file.empty()) {
      _faults.Add(std::move(path), std::move(message));
    } else {
      _faults.Add(LevelError(_file, std::move(path), std::move(message)));
    }
  }
  struct ModelAsset {
    std::shared_ptr<const GltfModel> model;
    // Given to the materials made for this model's nodes, so two model assets of one glTF file may
    // draw with different shaders.
    platform::Shader* shader = nullptr;
  };

  // Drops a piece whose cause was reported already (a reference to a broken
  // asset, an object past the limit).
  struct Skip {};

  // The boundary of one piece: whatever `fn` finished before it threw stays in the plan, and the
  // caller goes on with the next piece. A LevelError is added as it is, since it names its own
  // file, such as a model's. Other exceptions pass through and end the reading.
  template <class Fn>
  void Guarded(Fn&& fn) {
    try {
      fn();
    } catch (const Fault& fault) {
      AddFault(fault.path, fault.message);
    } catch (const LevelError& error) {
      _faults.Add(error);
    } catch (const Skip&) {
    }
  }

  // Claims the id before its piece is read, so an id whose piece then fails is still known.
  // Reference uses that to drop the reference quietly instead of reporting an unknown id on top of
  // the real fault.
  void ClaimId(std::string_view id, const std::string& path) {
    if (id.empty()) Fail(path + ".id", "an id cannot be empty");
    // emplace leaves an existing entry alone, so `it` then gives the first user. Within one file
    // the message shows only that place; across files it puts the file's name in front.
    auto [it, fresh] = _idPaths.emplace(id, std::make_pair(_file, path));
    if (!fresh) {
      const auto& [file, first] = it->second;
      const std::string& shown = file.empty() ? _faults.File() : file;
      Fail(path + ".id", "the id " + Quoted(id) + " is already used by " +
                             (file == _file ? first : shown + ": " + first));
    }
    // Goes to every open include, not just the innermost, so an entry can override ids of prefabs
    // nested deeper. It follows the duplicate check, so a prefab is not credited with an id that
    // belongs to another piece.
    for (Include* include : _includes) include->ids.emplace(id);
  }

  // >>layers

  void ReadLayers(const json& j) {
    ObjectAt(j, "layers", "an object of layer names and numbers");
    if (j.size() > static_cast<size_t>(platform::Layers::kCount)) Fail("layers", "more layers than the 32 slots");
    // The slots this file has named so far. Replacing a default name is allowed, but two names for
    // one slot, as in {"A": 4, "B": 4}, are a fault.
    std::map<int32_t, std::string> taken;
    for (const auto& [name, number] : j.items()) {
      const std::string path = "layers." + Excerpt(name);
      if (name.empty()) Fail(path, "a layer name cannot be empty");
      const int32_t layer = Int(number, path, 0, platform::Layers::kCount - 1);
      if (auto [it, fresh] = taken.emplace(layer, name); !fresh) {
        Fail(path, "layer " + std::to_string(layer) + " is already named " + Quoted(it->second) + " in this file");
      }
      // A name should stand in one slot only. If a default name is given a new number, its old
      // slot is emptied first; otherwise LayerNumber would go on finding the lower of the two.
      for (auto& slot : _plan.layers) {
        if (slot == name) slot.clear();
      }
      _plan.layers[static_cast<size_t>(layer)] = name;
    }
  }

  // Takes a number from 0 to 31, whether or not that slot has a name, or a name found in the
  // plan's layers. An object's "layer" and the entries of a layer mask both come through here.
  template <class Path>
  int32_t LayerNumber(const json& j, const Path& path) {
    if (j.is_number()) return Int(j, PathText(path), 0, platform::Layers::kCount - 1);
    const std::string_view name = String(j, path);
    for (size_t i = 0; i < _plan.layers.size(); ++i) {
      // Unnamed slots hold an empty string, so without the first test the name "" would match one
      // of them.
      if (!name.empty() && _plan.layers[i] == name) return static_cast<int32_t>(i);
    }
    Fail(PathText(path), "no layer is named " + Quoted(name));
  }

  // >>assets

  void ReadAssets(const json& j) {
    ObjectAt(j, "assets", "an object with meshes, materials, models and profiles");
    AllowKeys(j, "assets", {"meshes", "materials", "models", "profiles"}, "assets");
    // Models first: meshes and materials may take theirs from one.
    for (const char* kind : {"models", "meshes", "materials", "profiles"}) {
      auto section = j.find(kind);
      if (section == j.end()) continue;
      const std::string base = std::string("assets.") + kind;
      ObjectAt(*section, base, "an object of ids and " + std::string(kind));
      if (section->size() > LevelLimits::kMaxAssetsPerKind) {
        // Thrown to the guard around the whole of ReadAssets, so the sections after this one are
        // not read either. The limit counts the entries of one section of one file.
        Fail(base, "more than " + std::to_string(LevelLimits::kMaxAssetsPerKind) + " " + kind);
      }
      for (const auto& [key, description] : section->items()) {
        const std::string id(key);
        const std::string path = base + "." + Excerpt(id);
        Guarded([&, &description = description] {
          ClaimId(id, path);
          ObjectAt(description, path, "an object");
          if (std::string_view(kind) == "models") {
            // Noted before the model is read, so the id is known as a model's even if reading
            // fails. AddModel then stays silent, and Reference can say that only "model" takes
            // such an id. Models get no entry in _plan.ids.
            _modelIds.insert(id);
            ReadModelAsset(id, description, path);
          }
          if (std::string_view(kind) == "meshes") ReadMeshAsset(id, description, path);
          if (std::string_view(kind) == "materials") ReadMaterialAsset(id, description, path);
          if (std::string_view(kind) == "profiles") ReadProfileAsset(id, description, path);
        });
      }
    }
  }

  // Resolves a path against the content folder and requires a regular file there. The error_code
  // keeps a file system error from throwing, so a file that cannot be examined counts as not
  // existing.
  fs::path ContentFile(const json& j, const std::string& path) {
    try {
      fs::path resolved = ResolveInside(_root, _root, String(j, path));
      std::error_code ignored;
      if (!fs::is_regular_file(resolved, ignored)) Fail(path, "the file " + Quoted(String(j, path)) + " does not exist");
      return resolved;
    } catch (const ContentPathError& error) {
      Fail(path, error.what());
    }
  }

  // Reads each glTF file once, keyed by its resolved path. The shared pointer also gives the model
  // one address, by which ModelMesh and ModelMaterial recognise it again.
  std::shared_ptr<const GltfModel> Model(const json& j, const std::string& path) {
    const fs::path file = ContentFile(j, path);
    auto [it, fresh] = _models.emplace(file.string(), nullptr);
    if (fresh) {
      try {
        it->second = ReadGltf(_root, file);  // a LevelError names the model file
      } catch (...) {
        // Removes the empty entry, so a later use cannot be handed a null model. Each use of a
        // broken file therefore reads it again and reports its fault.
        _models.erase(it);
        throw;
      }
    }
    return it->second;
  }

  // Picks an item by name or by index. If a name occurs twice, the first is taken. In a model with
  // 3 meshes, 2 is the last valid index, and 3 gives "out of range (0 to 2)".
  size_t FindIn(const json& j, const std::string& path, size_t count, const std::function<std::string(size_t)>& name,
                const char* what, const char* plural) {
    if (j.is_string()) {
      for (size_t i = 0; i < count; ++i) {
        if (name(i) == j.AsString()) return i;
      }
      Fail(path, "the model has no " + std::string(what) + " named " + Shown(j));
    }
    // With nothing to choose from, the range below would read "0 to -1".
    if (count == 0) Fail(path, "the model has no " + std::string(plural));
    return static_cast<size_t>(Int(j, path, 0, static_cast<int64_t>(count) - 1));
  }

  platform::Shader* ShaderNamed(const json& j, const std::string& path) {
    platform::Shader* shader = platform::Shader::Find(String(j, path));
    if (!shader) Fail(path, "no shader is named " + Shown(j));
    return shader;
  }

  void ReadModelAsset(const std::string& id, const json& description, const std::string& path) {
    AllowKeys(description, path, {"gltf", "shader"}, "a model");
    if (!description.contains("gltf")) Fail(path, "a model needs \"gltf\"");
    ModelAsset asset;
    asset.model = Model(description["gltf"], path + ".gltf");
    asset.shader = description.contains("shader") ? ShaderNamed(description["shader"], path + ".shader") : DefaultShader(path);
    // Every material's images now, so that a bad one is a fault of this asset.
    for (size_t i = 0; i < asset.model->materials.size(); ++i) {
      // Guarded one by one, so several bad materials are all reported and the asset is still
      // stored below. Objects that use the model are then read on, without the textures that
      // failed.
      Guarded([&] { ModelImages(*asset.model, i, path); });
    }
    _modelAssets[id] = asset;
  }

  platform::Shader* DefaultShader(const std::string& path) {
    platform::Shader* shader = platform::Shader::Find("Duoscope/Lit");
    if (!shader) Fail(path, "the shader Duoscope/Lit is not registered");
    return shader;
  }

  void ReadMeshAsset(const std::string& id, const json& description, const std::string& path) {
    AllowKeys(description, path, {"primitive", "gltf", "mesh"}, "a mesh");
    size_t index = 0;
    // Equal answers mean both keys or neither, and both cases are faults.
    if (description.contains("primitive") == description.contains("gltf")) Fail(path, "a mesh needs one of \"primitive\" or \"gltf\"");
    if (description.contains("primitive")) {
      if (description.contains("mesh")) Fail(path + ".mesh", "a primitive mesh takes no \"mesh\"");
      const std::string primitive(String(description["primitive"], path + ".primitive"));
      static const std::set<std::string, std::less<>> known{"cube", "sphere", "cylinder", "plane", "quad"};
      if (!known.contains(primitive)) {
        Fail(path + ".primitive", "unknown primitive " + Quoted(primitive) + " (cube, sphere, cylinder, plane, quad)");
      }
      index = _plan.meshes.size();
      _plan.meshes.push_back({id, path, primitive, nullptr, 0});
    } else {
      auto model = Model(description["gltf"], path + ".gltf");
      size_t mesh = 0;
      if (description.contains("mesh")) {
        mesh = FindIn(description["mesh"], path + ".mesh", model->meshes.size(),
                      [&](size_t i) { return model->meshes[i].name; }, "mesh", "meshes");
      } else if (model->meshes.size() != 1) {
        // Reached without "mesh": a model with a single mesh needs no choice, so index 0 stands,
        // while none or several is a fault.
        Fail(path, "the model has " + std::to_string(model->meshes.size()) + " meshes: say which with \"mesh\"");
      }
      index = ModelMesh(model, mesh);
    }
    _plan.ids[id] = {RefTarget::Kind::Mesh, nullptr, index};
  }

  size_t ModelMesh(const std::shared_ptr<const GltfModel>& model, size_t mesh) {
    // The index offered is the place the next mesh will take, so a fresh entry must be followed at
    // once by its push_back. A pair seen before keeps its old index, and nodes that share a glTF
    // mesh share one MeshPlan.
    auto [it, fresh] = _modelMeshes.emplace(std::make_pair(model.get(), mesh), _plan.meshes.size());
    if (fresh) {
      _plan.meshes.push_back({"", model->name + " meshes[" + std::to_string(mesh) + "]", "", model, mesh});
    }
    return it->second;
  }

  // One plan for each combination of model, material, shader and vertex colours. A glTF material
  // used by primitives with and without COLOR_0 thus becomes two plans, as the _VertexColors float
  // differs. Material -1 means the primitive names none, and the plan then carries just the
  // shader.
  size_t ModelMaterial(const std::shared_ptr<const GltfModel>& model, int material, platform::Shader* shader,
                       bool vertexColors) {
    auto [it, fresh] =
        _modelMaterials.emplace(std::make_tuple(model.get(), material, shader, vertexColors), _plan.materials.size());
    if (fresh) {
      MaterialPlan plan;
      plan.path = model->name + " materials[" + std::to_string(material) + "]";
      plan.shader = shader;
      if (material >= 0) {
        // FromModel may add textures but no materials, so the index taken above is still right at
        // the push_back.
        FromModel(*model, static_cast<size_t>(material), plan, vertexColors);
      } else if (vertexColors) {
        plan.floats["_VertexColors"] = 1.0f;
      }
      _plan.materials.push_back(std::move(plan));
    }
    return it->second;
  }

  // >>textures

  struct ImageSource {
    // For a file, its path. For embedded bytes it starts with "#", which keeps it apart from the
    // paths.
    std::string key;   // the same for every use of one image
    std::string name;  // for messages
    fs::path file;     // the file to read, or the model file of embedded bytes
    std::shared_ptr<const std::vector<uint8_t>> bytes;
  };

  // The plan's image of a source, decoded on its first use. A source that
  // cannot be decoded is one fault, at its first user; `user` names a user
  // inside a model, which the path cannot.
  size_t ImageOf(const ImageSource& source, const std::string& path, const std::string& user) {
    // The entry starts without an index and gets one only after decoding succeeds. If anything
    // below throws, it stays empty, and later users of the image are skipped without repeating the
    // fault.
    auto [it, fresh] = _images.emplace(source.key, std::nullopt);
    if (!fresh) {
      if (!it->second) throw Skip{};
      return *it->second;
    }
    const std::string prefix = user.empty() ? "" : user + ": ";
    try {
      // Declared outside the branch because `bytes` may point into it until decoding is done.
      std::string read;
      std::span<const uint8_t> bytes;
      if (source.bytes) {
        bytes = *source.bytes;
      } else {
        read = ReadBounded(source.file, LevelLimits::kMaxImageBytes);
        bytes = std::span(reinterpret_cast<const uint8_t*>(read.data()), read.size());
      }
      // The level's budget, as far as it is left, bounds this image's pixels from its header.
      platform::ImageLimits limits = platform::ImageLimits::ForDevice();
      // Held at 0 from below, so the limit is not negative once the budget is used up. With a
      // budget of 256,000,000 and 200,000,000 used, 56,000,000 are left, and that becomes the
      // limit if the device allows more.
      const int64_t left = std::max<int64_t>(_options.maxImagePixels - _imagePixels, 0);
      const bool budgeted = left < limits.maxPixels;
      if (budgeted) limits.maxPixels = left;
      std::shared_ptr<const platform::RgbaImage> pixels;
      try {
        pixels = std::make_shared<const platform::RgbaImage>(platform::DecodeImage(bytes, limits));
      } catch (const platform::ImageError& error) {
        // Tells an image refused for its size from one that is damaged, by the wording of the
        // decoder's message. If that wording changes, this text must follow, or an exhausted
        // budget is reported as an image that cannot be decoded. The rethrow goes to the handlers
        // of the outer try.
        if (!budgeted || std::string_view(error.what()).find("over the limit of") == std::string_view::npos) throw;
        Fail(path, prefix + "the image " + Quoted(source.name) + " takes the level's images over " +
                       std::to_string(_options.maxImagePixels) + " pixels in all");
      }
      // Counted in 64 bits, and before `pixels` is moved away below. Embedded and file images draw
      // on the same budget, each once, since a cached image returns earlier.
      _imagePixels += static_cast<int64_t>(pixels->width) * pixels->height;
      it->second = _plan.images.size();
      _plan.images.push_back({source.file.string(), std::move(pixels)});
      return *it->second;
    } catch (const ContentPathError& error) {
      Fail(path, prefix + "the image " + Quoted(source.name) + " cannot be read: " + error.what());
    } catch (const platform::ImageError& error) {
      Fail(path, prefix + "the image " + Quoted(source.name) + " cannot be decoded: " + error.what());
    }
  }

  // The plan's texture of an image and a sampling, one per pair.
  size_t TextureFor(size_t image, const platform::TextureSampling& sampling) {
    for (size_t i = 0; i < _plan.textures.size(); ++i) {
      if (_plan.textures[i].image == image && _plan.textures[i].sampling == sampling) return i;
    }
    _plan.textures.push_back({image, sampling});
    return _plan.textures.size() - 1;
  }

  static ImageSource SourceOf(const GltfModel& model, int image) {
    const GltfModel::Image& source = model.images[static_cast<size_t>(image)];
    if (source.bytes) {
      const std::string name = model.name + " images[" + std::to_string(image) + "]";
      return {"#" + name, name, source.file, source.bytes};
    }
    // The name stays empty because this static function does not know the content folder.
    // ModelImages fills it in, while FromModel needs only the key.
    return {source.file.string(), "", source.file, nullptr};
  }

  // Decodes the images a model's material uses; faults go to `path` (its asset).
  void ModelImages(const GltfModel& model, size_t material, const std::string& path) {
    const GltfModel::Material& source = model.materials[material];
    const std::string user = model.name + " materials[" + std::to_string(material) + "] (" + Excerpt(source.name) + ")";
    for (const GltfModel::TextureRef* ref : {&source.baseColorTexture, &source.emissiveTexture, &source.normalTexture}) {
      if (ref->image < 0) continue;
      ImageSource image = SourceOf(model, ref->image);
      if (image.name.empty()) image.name = ContentName(_root, image.file);
      ImageOf(image, path, user);
    }
  }

  // What a model's material gives a material plan; its images were decoded
  // by ModelImages, and one that could not be is left out (its fault is reported).
  void FromModel(const GltfModel& model, size_t index, MaterialPlan& plan, bool vertexColors = false) {
    const GltfModel::Material& source = model.materials[index];
    // Sets a texture and its "Uv" float together, for example _EmissionMap and _EmissionMapUv. It
    // returns false, and sets nothing, when the material has no such texture or its image was not
    // decoded, so callers set the dependent values only on true.
    auto texture = [&](const GltfModel::TextureRef& ref, std::string_view property) {
      if (ref.image < 0) return false;
      auto it = _images.find(SourceOf(model, ref.image).key);
      if (it == _images.end() || !it->second) return false;
      plan.textures[std::string(property)] = TextureFor(*it->second, ref.sampling);
      plan.floats[std::string(property) + "Uv"] = static_cast<float>(ref.texCoord);
      return true;
    };
    plan.colors[std::string(platform::Material::kColor)] = source.baseColor;
    if (texture(source.baseColorTexture, platform::Material::kMainTexture)) {
      const GltfModel::TextureRef& ref = source.baseColorTexture;
      plan.vectors["_MainTex_Matrix"] = ref.matrix;
      plan.scaleOffsets[std::string(platform::Material::kMainTexture)] = {1.0f, 1.0f, ref.offset.x, ref.offset.y};
    }
    // Our highlight's sharpness stands for smoothness, the opposite of roughness.
    plan.floats["_Glossiness"] = 1.0f - source.roughness;
    plan.floats["_Metallic"] = source.metallic;
    plan.colors["_EmissionColor"] = source.emissive;
    texture(source.emissiveTexture, "_EmissionMap");
    if (texture(source.normalTexture, "_BumpMap")) plan.floats["_BumpScale"] = source.normalScale;
    // OPAQUE sets _AlphaMode alone, MASK sets _AlphaMode and _Cutoff, and BLEND sets neither but
    // marks the plan transparent and moves it to the transparent queue.
    if (source.alphaMode != GltfModel::AlphaMode::Blend) plan.floats["_AlphaMode"] = 1.0f;
    if (source.alphaMode == GltfModel::AlphaMode::Mask) plan.floats["_Cutoff"] = source.alphaCutoff;
    if (source.alphaMode == GltfModel::AlphaMode::Blend) {
      plan.floats["_Transparent"] = 1.0f;
      plan.renderQueue = platform::Shader::kTransparentQueue;
    }
    if (source.doubleSided) plan.floats["_DoubleSided"] = 1.0f;
    if (vertexColors) plan.floats["_VertexColors"] = 1.0f;
  }

  // Builds the plan in layers, each replacing what came before: first the glTF material, then
  // "shader", then the tables, then "texture". So { "gltf": ..., "floats": { "_Glossiness": 0.5 }
  // } keeps the model's other values. The plan is local until the end, and a fault on the way
  // leaves no half-made material in the level.
  void ReadMaterialAsset(const std::string& id, const json& description, const std::string& path) {
    AllowKeys(description, path, {"shader", "gltf", "material", "floats", "colors", "vectors", "texture"}, "a material");
    MaterialPlan plan;
    plan.id = id;
    plan.path = path;
    if (description.contains("gltf")) {
      auto model = Model(description["gltf"], path + ".gltf");
      // Without "material" the choice is index 0. FindIn still checks it, so a model without
      // materials is a fault here.
      const size_t material = FindIn(description.contains("material") ? description["material"] : JsonValue::Zero(), path + ".material",
                                     model->materials.size(), [&](size_t i) { return model->materials[i].name; },
                                     "material", "materials");
      // Not guarded here: a bad image ends this asset. If another user has reported that image
      // already, the asset is dropped by a Skip, without a second fault.
      ModelImages(*model, material, path);
      FromModel(*model, material, plan);
      plan.shader = DefaultShader(path);
    } else if (description.contains("material")) {
      Fail(path + ".material", "\"material\" picks a material of a \"gltf\" model");
    } else if (!description.contains("shader")) {
      Fail(path, "a material needs \"shader\" (or \"gltf\")");
    }
    if (description.contains("shader")) plan.shader = ShaderNamed(description["shader"], path + ".shader");
    // Runs `read` on each entry of one optional table, giving it a place such as
    // "assets.materials.red.floats._Glossiness". The first bad entry ends the whole asset.
    auto table = [&](const char* key, auto read) {
      if (!description.contains(key)) return;
      const std::string base = path + "." + key;
      ObjectAt(description[key], base, "an object of property names and values");
      for (const auto& [name, value] : description[key].items()) read(name, value, base + "." + Excerpt(name));
    };
    table("floats", [&](std::string_view name, const json& v, const std::string& p) {
      plan.floats[std::string(name)] = Float(v, p);
    });
    table("colors", [&](std::string_view name, const json& v, const std::string& p) {
      plan.colors[std::string(name)] = ColorOf(v, p);
    });
    table("vectors", [&](std::string_view name, const json& v, const std::string& p) {
      const auto f = Floats(v, p, 2, 4, "an array of 2 to 4 numbers");
      // Numbers left out become 0: [3, 4] is stored as (3, 4, 0, 0).
      plan.vectors[std::string(name)] = {f[0], f[1], f.size() > 2 ? f[2] : 0.0f, f.size() > 3 ? f[3] : 0.0f};
    });
    if (description.contains("texture")) {
      const std::string where = path + ".texture";
      const fs::path file = ContentFile(description["texture"], where);
      const size_t image = ImageOf({file.string(), ContentName(_root, file), file, nullptr}, where, "");
      plan.textures[std::string(platform::Material::kMainTexture)] = TextureFor(image, {});
    }
    // The size is taken just before the push_back, so it is the index this material gets. Nothing
    // may be added to the materials between the two lines.
    _plan.ids[id] = {RefTarget::Kind::Material, nullptr, _plan.materials.size()};
    _plan.materials.push_back(std::move(plan));
  }

  void ReadProfileAsset(const std::string& id, const json& description, const std::string& path) {
    AllowKeys(description, path, {"depthOfField"}, "a profile");
    // Starts with ProfilePlan's defaults, which stand for each key left out. A profile of {} is
    // valid and has hasDepthOfField false.
    ProfilePlan plan;
    plan.id = id;
    plan.path = path;
    if (description.contains("depthOfField")) {
      const std::string base = path + ".depthOfField";
      const json& dof = description["depthOfField"];
      ObjectAt(dof, base, "an object");
      AllowKeys(dof, base, {"enabled", "focusDistance", "aperture", "focalLength"}, "a depth-of-field setting");
      plan.hasDepthOfField = true;
      if (dof.contains("enabled")) {
        if (!dof["enabled"].is_boolean()) Fail(base + ".enabled", "expected true or false");
        plan.enabled = dof["enabled"].AsBool();
      }
      // Zero is accepted, a negative number is not. The value is written before that test, but the
      // plan is stored only if no key has failed.
      auto number = [&](const char* key, float& out) {
        if (!dof.contains(key)) return;
        out = Float(dof[key], base + "." + key);
        if (out < 0) Fail(base + "." + key, "expected a number of at least 0");
      };
      number("focusDistance", plan.focusDistance);
      number("aperture", plan.aperture);
      number("focalLength", plan.focalLength);
    }
    _plan.ids[id] = {RefTarget::Kind::Profile, nullptr, _plan.profiles.size()};
    _plan.profiles.push_back(std::move(plan));
  }

  // >>objects

  // The "objects" of a level or a prefab, into `into`: the roots, or (for a
  // prefab included under an object) that object's children.
  void ReadRoots(const json& list, const std::string& parentPath, std::vector<std::unique_ptr<ObjectPlan>>& into) {
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string fallback = "objects[" + std::to_string(i) + "]";
      if (list[i].is_object() && list[i].contains("prefab")) {
        Guarded([&] { ReadPrefab(list[i], fallback, parentPath, into); });
        continue;
      }
      auto plan = std::make_unique<ObjectPlan>();
      if (ReadNewObject(list[i], parentPath, fallback, *plan)) into.push_back(std::move(plan));
    }
  }

  // >>prefabs

  // The prefab file as messages name it: beside the level's name, as the
  // level names itself (content/levels/a.json: content/prefabs/b.json).
  std::string ShownName(const fs::path& file) const {
    const fs::path level(_faults.File());
    const fs::path folder = fs::absolute(level).lexically_normal().parent_path();
    return (level.parent_path() / file.lexically_relative(folder)).lexically_normal().generic_string();
  }

  // An entry {"prefab": path, "overrides": {id: {...}}}: the prefab's objects
  // go into `into` where the entry stands, its assets join the level's, and
  // then the overrides change members of what it made.
  void ReadPrefab(const json& entry, const std::string& where, const std::string& parentPath,
                  std::vector<std::unique_ptr<ObjectPlan>>& into) {
    AllowKeys(entry, where, {"prefab", "overrides"}, "a prefab entry");
    const std::string name(String(entry["prefab"], where + ".prefab"));
    auto given = _options.prefabs.find(name);
    // Texts given in the options are matched by the exact spelling of the path and come before any
    // file on disk.
    const bool inMemory = given != _options.prefabs.end();
    const fs::path file = inMemory ? fs::path(name) : ContentFile(entry["prefab"], where + ".prefab");
    std::error_code ignored;
    // The made-up folder keeps names held in memory from being equal to the path of a file on
    // disk.
    const fs::path canonical = inMemory ? fs::path("<prefabs>") / name : fs::weakly_canonical(file, ignored);
    const std::string shown = inMemory ? name : ShownName(file);
    // Looks only at prefabs still open, so including one prefab twice side by side is no cycle.
    // When A includes B and B includes A, the chain reads "A -> B -> A".
    for (const Include* include : _includes) {
      if (include->file != canonical) continue;
      std::string chain;
      for (const Include* link : _includes) chain += link->shown + " -> ";
      Fail(where + ".prefab", "the prefab " + Quoted(name) + " includes itself (" + chain + shown + ")");
    }
    std::string text;
    try {
      text = inMemory ? given->second : ReadBounded(file, LevelLimits::kMaxLevelBytes);
    } catch (const ContentPathError& error) {
      Fail(where + ".prefab", error.what());
    }
    // The tree points into its text, and pending members into the tree.
    const std::string& kept = _prefabTexts.emplace_back(std::move(text));
    // Made in place in the deque and then assigned, so the root value has its final address before
    // anything points to it.
    JsonTree& tree = _prefabs.emplace_back();
    try {
      tree = JsonTree::Parse(kept);
    } catch (const JsonFault& fault) {
      // Thrown as a LevelError because _file still names the including file here, and a plain
      // Fault would be put down to that one.
      throw LevelError(shown, fault.where, fault.message);
    }
    // Lives on this stack frame while _includes holds a pointer to it. Inside's destructor takes
    // the pointer out first, and the ids collected meanwhile remain for ApplyOverrides.
    Include include{canonical, shown, {}};
    {
      // Faults inside are caught and noted; this puts the reader back even so.
      struct Inside {
        Reader& reader;
        std::string outer;
        ~Inside() {
          reader._includes.pop_back();
          reader._file = outer;
        }
      } inside{*this, _file};
      _includes.push_back(&include);
      _file = shown;
      ReadPrefabDocument(tree.Root(), parentPath, into);
    }
    if (auto overrides = entry.find("overrides"); overrides != entry.end()) {
      // By now _file names the including file again, so faults and pending members of the
      // overrides belong to it. Running after the document also puts those members behind the
      // prefab's own in _pending, so they replace them; with nested prefabs the outermost override
      // comes last and wins.
      ApplyOverrides(*overrides, where + ".overrides", include.ids);
    }
  }

  // Catches the faults inside the prefab while _file still names it. It therefore returns normally
  // even from a broken document, and the caller goes on to the overrides.
  void ReadPrefabDocument(const json& doc, const std::string& parentPath,
                          std::vector<std::unique_ptr<ObjectPlan>>& into) {
    Guarded([&] {
      if (!doc.is_object()) Fail("", "a prefab is a JSON object, not " + Describe(doc));
      AllowKeys(doc, "", {"format", "assets", "objects"}, "a prefab");
      auto format = doc.find("format");
      if (format == doc.end()) Fail("format", "the prefab has no \"format\" (this program reads format 1)");
      if (Int(*format, "format") != kFormat) {
        Fail("format", "format " + format->dump() + " is not supported (this program reads format 1)");
      }
    });
    if (!doc.is_object()) return;
    if (auto assets = doc.find("assets"); assets != doc.end()) Guarded([&] { ReadAssets(*assets); });
    if (auto objects = doc.find("objects"); objects != doc.end()) {
      Guarded([&] {
        if (!objects->is_array()) Expected("objects", "an array of objects", *objects);
        ReadRoots(*objects, parentPath, into);
      });
    }
  }

  // Each override names an object or a component the prefab made by its id,
  // with the keys to change: an object's name, layer, tag, active flag and
  // placement, or a component's members (and "enabled").
  void ApplyOverrides(const json& overrides, const std::string& base, const std::set<std::string, std::less<>>& ids) {
    ObjectAt(overrides, base, "an object of ids and what they change");
    for (const auto& [id, change] : overrides.items()) {
      const std::string path = base + "." + Excerpt(id);
      Guarded([&, &id = id, &change = change] {
        if (!ids.contains(id)) Fail(path, "the prefab has no object or component with the id " + Quoted(id));
        const std::string asset = "the id " + Quoted(id) + " names an asset: overrides change objects and components";
        // Tested before the search in _plan.ids: models have no entry there, and the id would
        // otherwise pass for a piece that failed to read.
        if (_modelIds.contains(id)) Fail(path, asset);
        auto it = _plan.ids.find(id);
        if (it == _plan.ids.end()) throw Skip{};  // it failed to read, and said so
        const RefTarget target = it->second;
        switch (target.kind) {
          case RefTarget::Kind::Object:
            ObjectAt(change, path, "an object of keys and values");
            // An unknown key here throws before anything is applied, so that whole override is
            // dropped. The keys allowed leave out those that add structure, such as "components"
            // and "children".
            AllowKeys(change, path, {"name", "layer", "tag", "active", "position", "rotation", "scale"},
                      "an object's override");
            // The same setter as for a new object: keys not given keep the prefab's values. The
            // override's own `path` is passed so that faults point to the override.
            ReadObjectInto(change, *target.object, path);
            return;
          case RefTarget::Kind::Component: {
            ObjectAt(change, path, "an object of members and values");
            for (const char* fixed : {"type", "id"}) {
              if (change.contains(fixed)) {
                Fail(path + "." + fixed, std::string("an override cannot change a component's ") + fixed);
              }
            }
            ComponentPlan& component = target.object->components[target.index];
            // Applied at once, while the members wait for the last pass of Read, since they may
            // refer to things not read yet.
            if (auto enabled = change.find("enabled"); enabled != change.end()) {
              component.enabled = Bool(*enabled, At{path, ".enabled"});
            }
            _pending.push_back({target.object, target.index, &change, _file, path});
            return;
          }
          default: Fail(path, asset);
        }
      });
    }
  }

  // False for an object past the limit, which is dropped. The first one says
  // so; the others would only repeat it, once per object, in a file that may
  // hold millions (and are dropped without an exception each, for speed).
  // The object is at path + suffix, joined only for the fault.
  bool CountObject(const std::string& path, std::string_view suffix = {}) {
    if (++_objectCount <= LevelLimits::kMaxObjects) return true;
    if (_objectCount == LevelLimits::kMaxObjects + 1) {
      Fail(path + std::string(suffix), "the level has more than " + std::to_string(LevelLimits::kMaxObjects) + " objects");
    }
    return false;
  }

  // Reads an object of the file into `plan`; false when it could not be read at all.
  bool ReadNewObject(const json& j, const std::string& parentPath, const std::string& fallback, ObjectPlan& plan) {
    // The object's path, built once: parent/name, or parent/fallback.
    plan.path.reserve(parentPath.size() + 1 + fallback.size());
    if (!parentPath.empty()) (plan.path = parentPath) += '/';
    try {
      if (!CountObject(plan.path, fallback)) return false;
      if (!j.is_object()) Expected(plan.path + fallback, "an object", j);
      auto name = j.find("name");
      // A name that is empty or no string gives no usable path, so the fallback serves, as in
      // "Model/children[2]". ReadObjectInto reports a name of the wrong kind afterwards.
      if (name != j.end() && name->is_string() && !name->AsString().empty()) {
        plan.path += Excerpt(name->AsString());
      } else {
        plan.path += fallback;
      }
    } catch (const Fault& fault) {
      AddFault(fault.path, fault.message);
      return false;
    }
    ReadObjectInto(j, plan, plan.path);
    return true;
  }

  // The keys an object may have, in the order they are read.
  enum ObjectKey { kId, kName, kLayer, kTag, kActive, kPosition, kRotation, kScale, kModel, kNode, kComponents, kChildren };
  static constexpr std::array<std::string_view, 12> kObjectKeys = {
      "id", "name", "layer", "tag", "active", "position", "rotation", "scale", "model", "node", "components", "children"};

  // Sets what `j` gives on `plan`, whose path is set; keeps the rest. `path`
  // places `j` in its file (an override's lies apart from the object's).
  void ReadObjectInto(const json& j, ObjectPlan& plan, const std::string& path) {
    // Each member in its slot, in one pass: an object is read millions of times.
    std::array<const json*, kObjectKeys.size()> given{};
    bool unknown = false;
    for (const json& member : j) {
      size_t k = 0;
      while (k < kObjectKeys.size() && kObjectKeys[k] != member.key()) ++k;
      if (k == kObjectKeys.size()) {
        unknown = true;
      } else {
        given[k] = &member;
      }
    }
    // The full check, with its list of known keys, runs only when a key was not recognised. Its
    // guard lets the keys that are known take effect all the same.
    if (unknown) {
      Guarded([&] {
        AllowKeys(j, path,
                  {"id", "name", "layer", "tag", "active", "position", "rotation", "scale", "model", "node", "components",
                   "children"},
                  "an object");
      });
    }
    Guarded([&] {
      if (const json* v = given[kName]) plan.name = String(*v, At{path, ".name"});
    });
    Guarded([&] {
      if (const json* v = given[kId]) {
        ClaimId(String(*v, path + ".id"), path);
        plan.id = std::string(v->AsString());
        // Stores the plan's address, so the plan has to sit in its unique_ptr from the start, as
        // ReadRoots, ReadChildren and NodePlan make it.
        _plan.ids[plan.id] = {RefTarget::Kind::Object, &plan, 0};
      }
    });
    Guarded([&] {
      if (const json* v = given[kLayer]) plan.layer = LayerNumber(*v, At{path, ".layer"});
    });
    Guarded([&] {
      if (const json* v = given[kTag]) plan.tag = String(*v, At{path, ".tag"});
    });
    Guarded([&] {
      if (const json* v = given[kActive]) plan.active = Bool(*v, At{path, ".active"});
    });
    Guarded([&] {
      if (const json* v = given[kPosition]) plan.position = Vector3Of(*v, At{path, ".position"});
    });
    Guarded([&] {
      if (const json* v = given[kRotation]) plan.rotation = RotationOf(*v, At{path, ".rotation"});
    });
    Guarded([&] {
      if (const json* v = given[kScale]) plan.scale = Vector3Of(*v, At{path, ".scale"});
    });
    Guarded([&] {
      if (const json* v = given[kModel]) AddModel(String(*v, path + ".model"), plan, path + ".model");
    });
    Guarded([&] {
      if (const json* v = given[kComponents]) ReadComponents(*v, plan);
    });
    Guarded([&] {
      if (const json* v = given[kChildren]) ReadChildren(*v, plan);
    });
  }

  // Entries are read in order and appended, so a "node" entry may also name a child made by an
  // earlier entry. A child with both "prefab" and "node" counts as a prefab entry, where "node" is
  // an unknown key.
  void ReadChildren(const json& children, ObjectPlan& parent) {
    if (!children.is_array()) Expected(parent.path + ".children", "an array of objects", children);
    for (size_t i = 0; i < children.size(); ++i) {
      const json& child = children[i];
      const std::string fallback = "children[" + std::to_string(i) + "]";
      if (child.is_object() && child.contains("prefab")) {
        Guarded([&] { ReadPrefab(child, parent.path + "/" + fallback, parent.path, parent.children); });
        continue;
      }
      if (child.is_object() && child.contains("node")) {
        Guarded([&] {
          const std::string where = parent.path + "/" + fallback + ".node";
          const auto [holder, index] = FindNode(parent, String(child["node"], where), where);
          ObjectPlan& node = *holder->children[index];
          const std::string name = node.name;
          ReadObjectInto(child, node, node.path);
          // Tells the holder's index of the new name, so that later "node" paths find it. The
          // node's path in messages stays as it was.
          if (node.name != name) _childNames[holder].Renamed(index, name, node.name);
        });
        continue;
      }
      auto plan = std::make_unique<ObjectPlan>();
      if (ReadNewObject(child, parent.path, fallback, *plan)) parent.children.push_back(std::move(plan));
    }
  }

  // The node a path of names leads to below `parent`: its parent and its index there.
  std::pair<ObjectPlan*, size_t> FindNode(ObjectPlan& parent, std::string_view names, const std::string& where) {
    ObjectPlan* holder = nullptr;
    size_t index = 0;
    ObjectPlan* at = &parent;
    size_t start = 0;
    // With <= the part after the last slash is looked up even when it is empty. So "" and "Body/"
    // search for a child with an empty name rather than stopping early.
    while (start <= names.size()) {
      const size_t slash = std::min(names.find('/', start), names.size());
      const std::string name(names.substr(start, slash - start));
      const std::optional<size_t> found = _childNames[at].Find(*at, name);
      if (!found) Fail(where, "no node " + Quoted(names) + " below " + parent.path + " (missing " + Quoted(name) + ")");
      holder = at;
      index = *found;
      at = at->children[index].get();
      start = slash + 1;
    }
    return {holder, index};
  }

  void AddModel(std::string_view id, ObjectPlan& plan, const std::string& path) {
    auto it = _modelAssets.find(id);
    if (it == _modelAssets.end()) {
      // An empty return: the object is kept and simply gets no nodes.
      if (_modelIds.contains(id)) return;  // the model failed to read, and said so
      Fail(path, "no model has the id " + Quoted(id));
    }
    for (int root : it->second.model->roots) {
      plan.children.push_back(NodePlan(it->second, root, plan.path));
    }
  }

  // Copies a node and, by recursion, all below it. These plans have no id and nothing pending, so
  // a subtree can be dropped by an exception without leaving a pointer to it.
  std::unique_ptr<ObjectPlan> NodePlan(const ModelAsset& asset, int index, const std::string& parentPath) {
    const GltfModel& model = *asset.model;
    const GltfModel::Node& node = model.nodes[static_cast<size_t>(index)];
    auto plan = std::make_unique<ObjectPlan>();
    plan->name = node.name;
    plan->path = parentPath + "/" + Excerpt(node.name);
    // Reached for the nodes past the one that reported the limit. The Skip ends the rest of this
    // model without another message.
    if (!CountObject(plan->path)) throw Skip{};
    plan->position = node.position;
    plan->rotation = node.rotation;
    plan->scale = node.scale;
    if (node.mesh >= 0) {
      const size_t mesh = ModelMesh(asset.model, static_cast<size_t>(node.mesh));
      plan->components.push_back(AssetHolder(platform::MeshFilter::StaticType(), "sharedMesh",
                                             {RefTarget::Kind::Mesh, nullptr, mesh}));
      // One material per primitive.
      const auto& subMeshes = model.meshes[static_cast<size_t>(node.mesh)].subMeshes;
      std::vector<RefTarget> materials;
      for (const GltfModel::SubMesh& subMesh : subMeshes) {
        materials.push_back({RefTarget::Kind::Material, nullptr,
                             ModelMaterial(asset.model, subMesh.material, asset.shader, subMesh.vertexColors)});
      }
      // A mesh without sub-meshes still gets a renderer with one plain material, so the list is
      // not empty when its size picks the member below.
      if (materials.empty()) {
        materials.push_back({RefTarget::Kind::Material, nullptr, ModelMaterial(asset.model, -1, asset.shader, false)});
      }
      if (materials.size() == 1) {
        plan->components.push_back(
            AssetHolder(platform::MeshRenderer::StaticType(), "sharedMaterial", materials[0]));
      } else {
        // Made with an empty target and then turned into a list, one reference for each sub-mesh
        // in order, so that material i belongs to sub-mesh i.
        ComponentPlan renderer = AssetHolder(platform::MeshRenderer::StaticType(), "sharedMaterials", {});
        PlanValue& list = renderer.members[0].value;
        list.kind = PlanValue::Kind::List;
        for (const RefTarget& target : materials) {
          PlanValue& item = list.items.emplace_back();
          item.kind = PlanValue::Kind::Ref;
          item.ref = target;
        }
        plan->components.push_back(std::move(renderer));
      }
    }
    for (int child : node.children) plan->children.push_back(NodePlan(asset, child, plan->path));
    return plan;
  }

  // A component with one member set to an asset. It keeps listIndex at kFromModel, so faults name
  // it by its type and not by a place in "components".
  static ComponentPlan AssetHolder(const TypeInfo& type, const char* member, RefTarget target) {
    ComponentPlan component;
    component.type = &type;
    MemberPlan& set = component.members.emplace_back();
    set.member = type.FindMember(member);
    set.key = member;
    set.value.kind = PlanValue::Kind::Ref;
    set.value.ref = target;
    return component;
  }

  // The registry's type of a name, from the few a level names.
  const TypeInfo* TypeNamed(std::string_view name) {
    for (const TypeInfo* seen : _typesSeen) {
      if (seen->name == name) return seen;
    }
    const TypeInfo* info = platform::TypeRegistry::Find(name);
    if (info) _typesSeen.push_back(info);
    return info;
  }

  // Checks each component's type now and leaves its members to the last pass. A component that
  // fails is left out, and the others in the list are still read.
  void ReadComponents(const json& list, ObjectPlan& plan) {
    // Places are joined only for a fault or an id: a level may hold millions of components.
    auto base = [&] { return plan.path + "/components"; };
    if (!list.is_array()) Expected(base(), "an array of components", list);
    if (list.size() > LevelLimits::kMaxComponentsPerObject) {
      Fail(base(), "more than " + std::to_string(LevelLimits::kMaxComponentsPerObject) + " components on one object");
    }
    plan.components.reserve(plan.components.size() + list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      Guarded([&] {
        auto where = [&] { return base() + "[" + std::to_string(i) + "]"; };
        const json& j = list[i];
        if (!j.is_object()) Expected(where(), "a component object", j);
        auto type = j.find("type");
        if (type == j.end()) Fail(where(), "a component needs \"type\"");
        if (!type->is_string()) Expected(where() + ".type", "a string", *type);
        const std::string_view typeName = type->AsString();
        auto at = [&] {
          std::string path = where();
          path += " (";
          path += Excerpt(typeName);
          path += ')';
          return path;
        };
        const TypeInfo* info = TypeNamed(typeName);
        if (!info) Fail(at() + ".type", "unknown component type " + Quoted(typeName));
        if (info == &platform::Transform::StaticType()) {
          Fail(at() + ".type", "every object has a Transform: set it with position, rotation and scale");
        }
        if (!info->construct) Fail(at() + ".type", Quoted(typeName) + " is abstract: place a class derived from it");
        ComponentPlan component;
        component.type = info;
        component.listIndex = i;
        if (auto enabled = j.find("enabled"); enabled != j.end()) component.enabled = Bool(*enabled, at() + ".enabled");
        // Not the same as `i`: on a model's node with a MeshFilter and a MeshRenderer, the first
        // entry of the list gets index 2 and listIndex 0. Entries that failed earlier shift it as
        // well.
        const size_t index = plan.components.size();
        // Comes after the checks that can fail, because from here the id refers to a component
        // that must really be added at `index`.
        if (auto id = j.find("id"); id != j.end()) {
          const std::string path = at();
          ClaimId(String(*id, path + ".id"), path);
          component.id = std::string(id->AsString());
          _plan.ids[component.id] = {RefTarget::Kind::Component, &plan, index};
        }
        plan.components.push_back(std::move(component));
        _pending.push_back({&plan, index, &j, _file, ""});
      });
    }
  }

  // >>members

  void ReadMember(const Pending& pending, std::string_view key, const json& value) {
    ComponentPlan& component = pending.object->components[pending.component];
    const Lazy path{[&] {
      std::string text = PathOf(pending);
      text += '.';
      text += Excerpt(key);
      return text;
    }};
    const MemberInfo* member = component.type->FindMember(key);
    if (!member) Fail(path, component.type->name + " has no field or property " + Quoted(key));
    if (!member->writable || !member->set) Fail(path, Quoted(key) + " is read-only");
    if (!member->isPublic && !member->serialized) Fail(path, Quoted(key) + " is private working state");
    PlanValue read = ReadValue(*member, member->valueKind, value, path);
    // A member set again (by an override) takes the new value in its old place.
    for (MemberPlan& set : component.members) {
      if (set.member == member) {
        // The key and owner change with the value, so a fault found later in building points to
        // the entry that set it last.
        set.key = key;
        set.owner = pending.path;
        set.value = std::move(read);
        return;
      }
    }
    component.members.push_back({member, std::string(key), pending.path, std::move(read)});
  }

  // `kind` is separate from the member's own because a list calls this again for each item with
  // elementKind. Everything is copied out of the tree, so the result does not depend on the text.
  template <class Path>
  PlanValue ReadValue(const MemberInfo& member, ValueKind kind, const json& j, const Path& path) {
    PlanValue out;
    switch (kind) {
      case ValueKind::Bool: out.plain = Bool(j, path); break;
      case ValueKind::Int:
        // An integer member takes an object only as a layer mask, {"layers": [...]}. Other objects
        // are refused by LayerMask.
        if (j.is_object()) {
          out.plain = LayerMask(j, path);
        } else {
          out.plain = Int(j, path);
        }
        break;
      case ValueKind::Float: out.plain = Float(j, path); break;
      case ValueKind::String: out.plain = std::string(String(j, path)); break;
      case ValueKind::Vector2: {
        const auto v = Floats(j, path, 2, 2, KindName(kind));
        out.plain = platform::Vector2{v[0], v[1]};
        break;
      }
      case ValueKind::Vector3: out.plain = Vector3Of(j, path); break;
      case ValueKind::Vector4: {
        const auto v = Floats(j, path, 4, 4, KindName(kind));
        out.plain = platform::Vector4{v[0], v[1], v[2], v[3]};
        break;
      }
      case ValueKind::Quaternion: out.plain = RotationOf(j, path); break;
      case ValueKind::Color: out.plain = ColorOf(j, path); break;
      case ValueKind::Rect: {
        const auto v = Floats(j, path, 4, 4, KindName(kind));
        out.plain = platform::Rect{v[0], v[1], v[2], v[3]};
        break;
      }
      case ValueKind::Enum: out.plain = EnumOf(member, j, path); break;
      case ValueKind::ObjectRef:
        if (j.is_null()) {
          // Null is stored as a plain empty Value and not as a reference, so there is no target to
          // look up.
          out.plain = Value();
        } else {
          out.kind = PlanValue::Kind::Ref;
          out.ref = Reference(member, j, path);
        }
        break;
      case ValueKind::List: {
        if (!j.is_array()) Expected(path, "an array", j);
        if (j.size() > LevelLimits::kMaxListLength) {
          Fail(path, "the list has " + std::to_string(j.size()) + " elements, more than the limit of " +
                         std::to_string(LevelLimits::kMaxListLength));
        }
        // The items are read with the same MemberInfo, which describes one level of elements, so a
        // nested list would have no element kind of its own.
        if (member.elementKind == ValueKind::List) Fail(path, "lists of lists cannot be set from a level");
        out.kind = PlanValue::Kind::List;
        for (size_t i = 0; i < j.size(); ++i) {
          // A plain string rather than an At or Lazy, so the recursive call uses the template's
          // std::string form instead of needing a new place type for each depth.
          const std::string item = PathText(path) + "[" + std::to_string(i) + "]";
          out.items.push_back(ReadValue(member, member.elementKind, j[i], item));
        }
        break;
      }
    }
    return out;
  }

  // Sets one bit for each layer: layers 0 and 4 give 1 | 16 = 17, and an empty list gives 0.
  // LayerNumber keeps the shift within 0 to 31. The mask is built unsigned, because layer 31 uses
  // what is the sign bit of the result.
  template <class Path>
  int32_t LayerMask(const json& j, const Path& path) {
    AllowKeys(j, path, {"layers"}, "a layer mask");
    if (!j.contains("layers") || !j["layers"].is_array()) Fail(path, "a layer mask is {\"layers\": [names]}");
    uint32_t mask = 0;
    const json& names = j["layers"];
    for (size_t i = 0; i < names.size(); ++i) {
      mask |= 1u << LayerNumber(names[i], PathText(path) + ".layers[" + std::to_string(i) + "]");
    }
    return static_cast<int32_t>(mask);
  }

  // A name gives its number, and a number must be one of those listed. If the member lists no
  // names at all, any integer is taken as it is, while a string cannot match.
  template <class Path>
  static platform::EnumValue EnumOf(const MemberInfo& member, const json& j, const Path& path) {
    platform::EnumValue value{0, member.enumNames};
    if (j.is_string()) {
      for (const auto& [number, name] : member.enumNames) {
        if (name == j.AsString()) {
          value.value = number;
          return value;
        }
      }
    } else if (j.is_number()) {
      value.value = Int(j, path);
      if (member.enumNames.empty()) return value;
      for (const auto& entry : member.enumNames) {
        if (entry.first == value.value) return value;
      }
    } else {
      Expected(path, "a value name", j);
    }
    std::string names;
    for (const auto& entry : member.enumNames) names += (names.empty() ? "" : ", ") + std::string(entry.second);
    Fail(path, Shown(j) + " is not a value of the enumeration (" + names + ")");
  }

  // Finds what an id names and makes sure the member takes it. It relies on running after all
  // objects are read, since it searches the finished component list of the target.
  template <class Path>
  RefTarget Reference(const MemberInfo& member, const json& j, const Path& path) {
    if (!j.is_object() || j.size() != 1 || !j.contains("ref")) Expected(path, "a reference {\"ref\": id} or null", j);
    const std::string_view id = String(j["ref"], At{path, ".ref"});
    auto it = _plan.ids.find(id);
    if (it == _plan.ids.end()) {
      // The order of these tests decides the message: a model's id gets its own, an id whose piece
      // failed gets none, and only an id that nobody claimed is reported as unknown.
      if (_modelIds.contains(id)) Fail(path, "the id " + Quoted(id) + " names a model, which only \"model\" takes");
      if (_idPaths.contains(id)) throw Skip{};  // claimed by a piece that failed to read
      Fail(path, "no object, component or asset has the id " + Quoted(id));
    }
    RefTarget target = it->second;
    // A member without `accepts` takes anything. A null probe, which is a class or material that
    // could not be made, fits no member that has the test.
    auto fits = [&](const platform::Object* probe) { return !member.accepts || (probe && member.accepts(*probe)); };
    switch (target.kind) {
      case RefTarget::Kind::Object: {
        // The object itself is tried first, then its transform, then its components in order. A
        // member that takes any object therefore gets the scene object, and one that takes a base
        // class gets the first component derived from it.
        if (fits(&_probes.SceneObject())) return target;
        if (fits(&_probes.Transform())) return {RefTarget::Kind::Transform, target.object, 0};
        const auto& components = target.object->components;
        for (size_t i = 0; i < components.size(); ++i) {
          if (fits(_probes.Component(*components[i].type))) return {RefTarget::Kind::Component, target.object, i};
        }
        Fail(path, "the object " + Quoted(id) + " has no component that fits this member");
      }
      case RefTarget::Kind::Component: {
        const TypeInfo& type = *target.object->components[target.index].type;
        if (!fits(_probes.Component(type))) Fail(path, "the component " + Quoted(id) + " (" + type.name + ") does not fit this member");
        return target;
      }
      case RefTarget::Kind::Mesh:
        if (!fits(&_probes.Mesh())) Fail(path, "the mesh " + Quoted(id) + " does not fit this member");
        return target;
      case RefTarget::Kind::Material:
        if (!fits(_probes.Material(_plan.materials[target.index].shader))) {
          Fail(path, "the material " + Quoted(id) + " does not fit this member");
        }
        return target;
      case RefTarget::Kind::Profile:
        if (!fits(&_probes.Profile())) Fail(path, "the profile " + Quoted(id) + " does not fit this member");
        return target;
      case RefTarget::Kind::Transform: return target;
    }
    return target;
  }

  // The folder that ContentFile resolves against and hands to ReadGltf. Prefabs use the same one,
  // so their paths do not depend on where the prefab file lies.
  fs::path _root;
  // The file being read as messages name it; empty: the level.
  std::string _file;
  // The prefabs open at this moment, outermost first. The pointers refer to stack frames of
  // ReadPrefab.
  std::vector<Include*> _includes;
  // Prefab documents, which the pending members point into.
  std::deque<std::string> _prefabTexts;
  // Deques, because adding at the end does not move the elements already there. In a vector of
  // strings, a short text would move when the vector grows and leave its tree pointing at freed
  // memory.
  std::deque<JsonTree> _prefabs;
  const LevelOptions& _options;
  LevelPlan& _plan;
  Faults& _faults;
  Probes _probes;
  // For each id, the file and the place that claimed it first. It also holds ids whose piece
  // failed, which _plan.ids does not.
  std::map<std::string, std::pair<std::string, std::string>, std::less<>> _idPaths;
  // In the order read, which is the order members are applied in: a later entry for the same
  // component replaces the members of an earlier one.
  std::vector<Pending> _pending;
  std::map<std::string, std::shared_ptr<const GltfModel>> _models;
  // Decoded images by source key: their plan index, or none for one that failed.
  std::map<std::string, std::optional<size_t>> _images;
  int64_t _imagePixels = 0;
  // The models that were read, by id. An id found in _modelIds but not here is one that failed.
  std::map<std::string, ModelAsset, std::less<>> _modelAssets;
  std::set<std::string, std::less<>> _modelIds;
  std::map<std::pair<const GltfModel*, size_t>, size_t> _modelMeshes;
  std::map<std::tuple<const GltfModel*, int, platform::Shader*, bool>, size_t> _modelMaterials;
  std::unordered_map<const ObjectPlan*, ChildNames> _childNames;
  size_t _objectCount = 0;
  std::vector<const TypeInfo*> _typesSeen;
};

}  // namespace

// Text that is no JSON gives a single fault and leaves the plan untouched. Otherwise the plan may
// be partial, and the caller must look at `faults` before using it. The text is needed only during
// this call, since the plan copies what it keeps.
void ReadLevelPlan(std::string_view text, const fs::path& contentRoot, const LevelOptions& options, LevelPlan& plan,
                   Faults& faults) {
  JsonTree tree;
  try {
    tree = JsonTree::Parse(text);
  } catch (const JsonFault& fault) {
    faults.Add(fault.where, fault.message);
    return;
  }
  Reader(contentRoot, options, plan, faults).Read(tree.Root());
}

// Stops at the first fault. An empty list is valid, and a level listed twice appears twice, so
// positions in the result match those in the file.
std::vector<std::string> ReadBuildFile(const std::string& path) {
  const fs::path file = fs::absolute(path).lexically_normal();
  // Errors show the path as the caller wrote it, not the absolute one used for reading.
  auto fail = [&](std::string where, std::string message) { throw LevelError(path, std::move(where), std::move(message)); };
  std::string text;
  try {
    text = ReadBounded(file, LevelLimits::kMaxLevelBytes);
  } catch (const ContentPathError& error) {
    fail("", error.what());
  }
  JsonTree tree;
  try {
    tree = JsonTree::Parse(text);
  } catch (const JsonFault& fault) {
    fail(fault.where, fault.message);
  }
  const json& doc = tree.Root();
  if (!doc.is_object()) fail("", "a build file is a JSON object {\"levels\": [...]}");
  for (const auto& [key, value] : doc.items()) {
    if (key != "levels") fail(std::string(key), "unknown key " + Quoted(key) + " in a build file (known: levels)");
  }
  auto levels = doc.find("levels");
  if (levels == doc.end() || !levels->is_array()) fail("levels", "a build file lists its levels in \"levels\": [...]");
  if (levels->size() > LevelLimits::kMaxBuildLevels) {
    fail("levels", "more than " + std::to_string(LevelLimits::kMaxBuildLevels) + " levels");
  }
  std::vector<std::string> out;
  for (size_t i = 0; i < levels->size(); ++i) {
    const std::string where = "levels[" + std::to_string(i) + "]";
    const json& entry = (*levels)[i];
    if (!entry.is_string()) fail(where, "expected a level path, got " + Describe(entry));
    fs::path level;
    try {
      // The build file's folder is both the base of the path and the limit it must stay inside.
      level = ResolveInside(file.parent_path(), file.parent_path(), std::string(entry.AsString()));
    } catch (const ContentPathError& error) {
      fail(where, error.what());
    }
    std::error_code ignored;
    if (!fs::is_regular_file(level, ignored)) fail(where, "the level " + Shown(entry) + " does not exist");
    out.push_back(level.string());
  }
  return out;
}

}  // namespace engine::level
