#pragma once
// The checked, scene-free description of a level that the reader makes from
// JSON and the builder turns into scene objects. Reading it touches nothing
// but files, so validation and loading share every check.

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/level/GltfModel.h"
#include "engine/level/Level.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/render.h"

namespace engine::level {

/// Collects faults; loading throws the first, validation reports them all.
class Faults {
 public:
  explicit Faults(std::string file) : _file(std::move(file)) {}
  void Add(std::string path, std::string message) { _list.emplace_back(_file, std::move(path), std::move(message)); }
  void Add(LevelError error) { _list.push_back(std::move(error)); }
  bool Any() const { return !_list.empty(); }
  std::vector<LevelError>& List() { return _list; }
  const std::string& File() const { return _file; }

 private:
  std::string _file;
  std::vector<LevelError> _list;
};

struct ObjectPlan;

/// What a reference names, found while reading.
struct RefTarget {
  enum class Kind { Object, Transform, Component, Mesh, Material, Profile };
  Kind kind = Kind::Object;
  ObjectPlan* object = nullptr;  // Object, Transform, Component
  size_t index = 0;              // component index, or asset index
};

/// A member value: plain, a reference, or a list of either.
struct PlanValue {
  enum class Kind { Plain, Ref, List };
  Kind kind = Kind::Plain;
  platform::Value plain;
  RefTarget ref;
  std::vector<PlanValue> items;
};

/// A member set by the file. Its place is joined only for a fault (see
/// MemberPath): a large level sets millions and fails at few.
struct MemberPlan {
  const platform::MemberInfo* member = nullptr;
  /// The key that set it, and the place of the entry it is in when that is
  /// not its component's own (an override); empty: the component's.
  std::string key;
  std::string owner;
  PlanValue value;
};

struct ComponentPlan {
  /// For `listIndex`: a component a model's node made, not one of "components".
  static constexpr size_t kFromModel = static_cast<size_t>(-1);

  const platform::TypeInfo* type = nullptr;
  std::string id;
  /// Its index in its object's "components"; its place is joined only for a
  /// fault (see ComponentPath).
  size_t listIndex = kFromModel;
  bool enabled = true;
  std::vector<MemberPlan> members;
};

struct ObjectPlan {
  std::string id;
  std::string path;
  std::string name = "Object";
  int32_t layer = 0;
  std::string tag = "Untagged";
  bool active = true;
  platform::Vector3 position;
  platform::Quaternion rotation = platform::Quaternion::Identity();
  platform::Vector3 scale = platform::Vector3::One();
  std::vector<ComponentPlan> components;
  std::vector<std::unique_ptr<ObjectPlan>> children;
};

struct MeshPlan {
  std::string id;
  std::string path;
  std::string primitive;                    // or a glTF mesh:
  std::shared_ptr<const GltfModel> model;
  size_t meshIndex = 0;
};

struct MaterialPlan {
  std::string id;
  std::string path;
  platform::Shader* shader = nullptr;
  std::map<std::string, float> floats;
  std::map<std::string, platform::Color> colors;
  std::map<std::string, platform::Vector4> vectors;
  /// Texture properties and the plan's textures they take.
  std::map<std::string, size_t> textures;
  /// Texture properties' scale (x, y) and offset (z, w), where set.
  std::map<std::string, platform::Vector4> scaleOffsets;
  /// -1: the shader's.
  int renderQueue = -1;
};

/// An image decoded while reading, once per file (or embedded image) however
/// many textures use it.
struct ImagePlan {
  /// The file inside the content folder (for an embedded image, its model's).
  std::string file;
  std::shared_ptr<const platform::RgbaImage> pixels;
};

/// A texture to make: an image and how it is sampled.
struct TexturePlan {
  size_t image = 0;
  platform::TextureSampling sampling;
};

/// A post-processing profile, with or without a depth-of-field setting.
struct ProfilePlan {
  std::string id;
  std::string path;
  bool hasDepthOfField = false;
  bool enabled = true;
  float focusDistance = 10.0f;
  float aperture = 5.6f;
  float focalLength = 50.0f;
};

struct LevelPlan {
  std::array<std::string, platform::Layers::kCount> layers;
  std::vector<std::unique_ptr<ObjectPlan>> roots;
  std::vector<MeshPlan> meshes;
  std::vector<MaterialPlan> materials;
  std::vector<ImagePlan> images;
  std::vector<TexturePlan> textures;
  std::vector<ProfilePlan> profiles;
  /// Ids with what they name, for LoadedLevel::byId.
  std::map<std::string, RefTarget, std::less<>> ids;
};

/// Where a component of `object` lies, as faults name it:
/// "path/components[1] (Type)", or "path/Type" for one a model made.
std::string ComponentPath(const ObjectPlan& object, const ComponentPlan& component);
/// Where a member lies, as faults name it: "<component or owner>.key".
std::string MemberPath(const ObjectPlan& object, const ComponentPlan& component, const MemberPlan& member);

/// The folder asset paths of a level are relative to (see Level.h).
std::filesystem::path ContentRootFor(const std::string& levelFile, const LevelOptions& options);

/// Reads level text into a plan; faults go to `faults` (the plan is then partial).
void ReadLevelPlan(std::string_view text, const std::filesystem::path& contentRoot, const LevelOptions& options,
                   LevelPlan& plan, Faults& faults);

/// The level paths a build file lists, resolved; throws LevelError.
std::vector<std::string> ReadBuildFile(const std::string& path);

/// Builds a checked plan into the current scene. Throws LevelError, leaving the scene as it was.
LoadedLevel BuildLevel(const LevelPlan& plan, const std::string& file, const LevelOptions& options);

}  // namespace engine::level
