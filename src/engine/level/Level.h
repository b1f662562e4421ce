#pragma once
// Levels: JSON files that describe a play scene, and the build file that
// lists them in build order.
//
// >>format (version 1; tests/engine/level/data/example.level.json shows all of it)
//
//   {
//     "format": 1,
//     "layers": { "Water": 4 },                    merged into the default table
//     "assets": {
//       "meshes": {
//         "box":   { "primitive": "cube" },          cube, sphere, cylinder, plane, quad
//         "wheel": { "gltf": "models/car.gltf", "mesh": "Wheel" }   index or name
//       },
//       "materials": {
//         "red":   { "shader": "Duoscope/Lit", "floats": { "_Glossiness": 0.5 },
//                    "colors": { "_Color": [1, 0, 0, 1] }, "vectors": { "_Wind": [0, 1, 0, 0] },
//                    "texture": "textures/red.png" },
//         "paint": { "gltf": "models/car.gltf", "material": 0 }       base colour and texture
//       },
//       "models": { "car": { "gltf": "models/car.gltf" } },           a node hierarchy
//       "profiles": { "soft": { "depthOfField": { "focusDistance": 4, "aperture": 2.8,
//                                                 "focalLength": 50, "enabled": true } } }
//     },                                           post-processing profiles, each optional key defaulted
//     "objects": [
//       { "id": "model", "name": "Model", "layer": "Default", "tag": "Untagged", "active": true,
//         "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//         "model": "car",
//         "components": [
//           { "id": "spin", "type": "AutoRotation", "enabled": true, "speed": 30 },
//           { "type": "MeshFilter", "sharedMesh": { "ref": "box" } }
//         ],
//         "children": [
//           { "node": "Body/Wheel", "layer": "Cam1", "components": [ ... ] },
//           { "name": "Light", "components": [ { "type": "Light" } ] }
//         ] }
//     ]
//   }
//
// Objects: every key is optional. "rotation" is Euler degrees [x, y, z] (or a
// quaternion [x, y, z, w]). "model" puts the default scene of a glTF model
// under the object, one child per node, each node with a MeshFilter and a
// MeshRenderer when it has a mesh. A child with "node" (a path of node names
// below its parent) adds to that node instead of making a new object; keys it
// sets replace what the model gave.
//
// Components: "type" is the registered class name; every other key except
// "id", "enabled" and "members" is a field or property of the class or its
// bases, by its name in the code; "members": {...} sets members whose names
// those keys take (a Light's "type"). Members the file does not set keep the
// code's defaults.
//
// Values by member kind: Bool true/false; Int an integer, or { "layers":
// ["Default", "Cam1"] } for a layer mask; Float a number; String a string;
// Vector2/3/4 arrays of 2/3/4 numbers; Quaternion [x, y, z] Euler degrees or
// [x, y, z, w]; Color [r, g, b] or [r, g, b, a]; Rect [x, y, width, height];
// Enum a value name (or its number); references { "ref": id } to an object, a
// component or an asset, or null. A reference to an object where the member
// wants a component takes the object's transform or its first component that
// fits. Lists are arrays of their element kind.
//
// Ids are strings, unique across the file and its prefabs (objects,
// components, assets).
//
// >>prefabs
//
// An entry of "objects" (or of "children") may include a prefab, a file of
// objects and assets to share between levels, and change what it made:
//
//   { "prefab": "prefabs/play-screen.prefab.json",
//     "overrides": { "rig":        { "position": [0, 2, -9], "rotation": [12, 0, 0] },
//                    "playScreen": { "cameraMovementMode": "Free", "minDistanceToTarget": 3 } } }
//
// A prefab file is { "format": 1, "assets": {...}, "objects": [...] }, read
// as a level's, and may include prefabs in turn (not itself, however far
// down). Its objects stand where the entry stands (under the entry's parent
// in "children"), its assets join the level's. Everything shares one set of
// ids, as if written in the level: a level refers to the prefab's ids and the
// prefab to the level's (the play screen's prefab looks at "model", the
// level's model), and an id may be claimed once, so a prefab with ids is
// included once per level. Paths in a prefab ("prefab", "gltf", "texture")
// are relative to the level's content folder, like the level's own.
//
// "overrides" maps an id of the prefab (or of a prefab it includes) to what
// changes: an object's "name", "layer", "tag", "active", "position",
// "rotation" and "scale"; a component's members by name, as its entry sets
// them (with "enabled" and "members"), each replacing the prefab's value in
// its place. Faults inside a prefab name the prefab file and the place in it;
// an override's fault names the level and "objects[8].overrides.rig.position".
//
// Paths: asset paths are relative to the content folder: the level file's
// folder, or its parent when that folder is named "levels" (content/levels/a.json
// reads content/models/...). Paths inside a glTF file are relative to it. No
// path may be absolute or lead out of the content folder, by ".." or by a link.
//
// glTF: glTF is right-handed, ours is left-handed with the same y up and +z
// forward, so x is mirrored (x -> -x in positions, normals and tangents,
// rotations mirrored to match, a tangent's bitangent sign turned) and each
// triangle's winding is reversed, which keeps front faces in front. Texture
// v runs bottom to top here (v -> 1 - v). A model looks as it does in glTF,
// mirrored: its +x side is our -x side.
//
// >>glTF, what is read
//
//   files        .gltf, or .glb with its BIN chunk; buffers as files beside the
//                model, data URIs (in a .glb too) or the BIN chunk; images as
//                files, data URIs or buffer views (see >>textures)
//   scene        the default scene (or the first, or every root node); nodes
//                with translation, rotation and scale, or a matrix (no shear)
//   primitives   triangle lists, strips and fans; points and lines are left
//                out with a log line naming them. Each primitive is a
//                sub-mesh of its node's mesh with its own material: the
//                node's MeshRenderer gets them as sharedMaterials
//   attributes   POSITION, NORMAL (recomputed when a primitive lacks it),
//                TANGENT (made from the coordinates when a normal map needs
//                it and a primitive lacks it), TEXCOORD_0 and TEXCOORD_1,
//                COLOR_0 (3 or 4 components); floats, or plain or normalised
//                8- and 16-bit integers (KHR_mesh_quantization); indices of
//                8, 16 or 32 bits, or none
//   accessors    with a buffer view and stride, without one (zeros), sparse
//   extensions   KHR_mesh_quantization, KHR_texture_transform (on the base
//                colour texture; its texCoord too), KHR_materials_emissive_strength.
//                A model that requires another is refused; one it only
//                uses is ignored
//   not read     skins, morph targets, animations, cameras, lights; the
//                metallic-roughness and occlusion textures
//
// A glTF material becomes a material of the model's shader (Duoscope/Lit
// unless the model asset names another) with these properties:
//
//   _Color           baseColorFactor          _MainTex       baseColorTexture
//   _MainTex_Matrix  the texture transform's rotation and scale, and
//   _MainTex_ST      its offset (in our v-up coordinates); _MainTexUv its set
//   _Glossiness      1 - roughnessFactor (our highlight's sharpness stands
//                    for smoothness); _Metallic metallicFactor, kept, not drawn
//   _EmissionColor   emissiveFactor times the emissive strength
//   _EmissionMap     emissiveTexture          _BumpMap       normalTexture
//   _BumpScale       normalTexture.scale (0, as without a normal map: flat)
//   _AlphaMode 1     OPAQUE and MASK: alpha is 1 (0, the default, passes the
//                    texture's and colour's alpha on, as Lit always did)
//   _Cutoff          MASK's alphaCutoff: fragments below it are not drawn
//   _Transparent 1   BLEND: alpha-blended, in the transparent render queue
//   _DoubleSided 1   doubleSided: back faces drawn, lit as seen
//   _VertexColors 1  on the materials of primitives with COLOR_0
//
// A level's own Lit materials may set these floats and colours too.
//
// >>textures
//
// A material's "texture" and a glTF material's textures are PNG or JPEG
// files (or, inside a model, their bytes), decoded when the level is read, so
// that `validate` and a run that draws nothing find a bad one. A material's
// "texture" is a path inside the content folder; an image a model names by a
// relative URI is found beside the model and must lie inside the content
// folder too. Each image is decoded once per level, however many materials
// use it, into a readable Texture2D for each sampling it is used with; a
// graphics device uploads it when it first draws it. A file of more than
// LevelLimits::kMaxImageBytes, or an image over
// platform::ImageLimits::ForDevice() (the device's texture size a side,
// 64 megapixels), or one that takes the level's images over
// LevelOptions::maxImagePixels in all, is refused. A texture of a level material is sampled
// linearly with mipmaps and repeats; a glTF texture as its sampler says (no
// sampler, or a filter left out: linear with mipmaps).
//
// Image faults, each at the material's path (or the model asset's, naming
// the model's material) with the image ('models/a.glb images[0]' for one
// inside a model):
//   "the file ... does not exist"          the path names no file
//   "the image ... cannot be read: ..."    unreadable, or over kMaxImageBytes
//   "the image ... cannot be decoded: ..." not PNG or JPEG, cut short, a bad
//                                          checksum, an indexed PNG without a
//                                          palette, a damaged JPEG, or a size
//                                          over the limits (read from the header,
//                                          so a small file that would unpack
//                                          into gigabytes is refused unread)
//
// Errors: a bad level gives one LevelError naming the file, the object path
// ("Model/Wheel/components[1] (Spinner).speed") and what is wrong, and the
// scene is left as it was: the objects are built aside, their members set,
// and only then put in the scene, where they get their creation and enable
// hooks (so components can find each other at creation).
//
// Threading: main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"
#include "platform/engine.h"
#include "platform/render.h"

namespace engine {

/// A fault in a level, a model or a build file.
class LevelError : public std::runtime_error {
 public:
  LevelError(std::string file, std::string path, std::string message);
  /// The file as the caller named it (or the model file's content path).
  const std::string& File() const { return _file; }
  /// Where in the file: an object path, "assets.meshes.box", or empty.
  const std::string& Path() const { return _path; }
  /// What is wrong, without the file and path.
  const std::string& Message() const { return _message; }

 private:
  std::string _file;
  std::string _path;
  std::string _message;
};

/// Limits that keep a hostile file from exhausting memory.
struct LevelLimits {
  static constexpr size_t kMaxLevelBytes = 16u << 20;
  static constexpr size_t kMaxModelBytes = 128u << 20;
  /// An image file's bytes; its pixels are bounded by platform::ImageLimits::ForDevice().
  static constexpr size_t kMaxImageBytes = 64u << 20;
  /// The pixels of all of a level's images together (a gigabyte decoded): a
  /// hundred bytes of PNG can stand for sixteen million pixels.
  static constexpr int64_t kMaxImagePixels = 256'000'000;
  static constexpr int kMaxJsonDepth = 128;
  static constexpr size_t kMaxObjects = 100'000;
  static constexpr size_t kMaxComponentsPerObject = 256;
  static constexpr size_t kMaxAssetsPerKind = 10'000;
  static constexpr size_t kMaxListLength = 65'536;
  static constexpr size_t kMaxVerticesPerMesh = 4'000'000;
  static constexpr size_t kMaxIndicesPerMesh = 12'000'000;
  static constexpr size_t kMaxBuildLevels = 1'000;
};

struct LevelOptions {
  /// The folder asset paths are relative to; empty: derived from the level's path.
  std::string contentRoot;
  /// The pixels all of the level's images may hold together.
  int64_t maxImagePixels = LevelLimits::kMaxImagePixels;
  /// Prefab texts by their content path, read in place of the content
  /// folder's files (a level built into the program, which runs anywhere).
  std::map<std::string, std::string, std::less<>> prefabs;
};

/// What a level load put into the scene.
struct LoadedLevel {
  std::vector<platform::Ref<platform::SceneObject>> roots;
  /// Every object, component and asset by its id in the file.
  std::map<std::string, platform::Ref<platform::Object>, std::less<>> byId;
  /// A texture a material takes, and the file inside the content folder
  /// that its image came from (for an image inside a model, the model's).
  struct TextureUse {
    platform::Ref<platform::Material> material;
    std::string property;
    platform::Ref<platform::Texture2D> texture;
    std::string path;
  };
  std::vector<TextureUse> textures;
};

/// Loads a level file into the current scene (beside what is there). Throws
/// LevelError for any fault; then nothing of the level stays in the scene.
LoadedLevel LoadLevel(const std::string& path, const LevelOptions& options = {});
/// The same from text; `fileName` names it in errors and places the content folder.
LoadedLevel LoadLevelFromText(std::string_view text, const std::string& fileName, const LevelOptions& options = {});

/// Every fault of a level file, without touching the scene or the layer table.
std::vector<LevelError> ValidateLevel(const std::string& path, const LevelOptions& options = {});
std::vector<LevelError> ValidateLevelText(std::string_view text, const std::string& fileName,
                                          const LevelOptions& options = {});

/// Reads a build file ({"levels": ["a.level.json", ...]}, paths relative to
/// it), checks that each level exists, sets the Scenes build list to their
/// paths and returns it. Throws LevelError.
std::vector<std::string> LoadBuild(const std::string& path);

/// The content faults of a loaded level: what each of its components' classes
/// finds lacking (Component::CheckContent), in creation order.
std::vector<platform::ContentFault> CheckContent(const LoadedLevel& level);

/// What a scene builder hands on of each level it loads.
using LevelLoaded = std::function<void(const LoadedLevel&)>;

/// A World scene builder that loads the level at a build index of the Scenes
/// build list, and gives `loaded` what it made. A LevelError propagates out
/// of the frame that loads it.
World::SceneBuilder LevelSceneBuilder(LevelOptions options = {}, LevelLoaded loaded = {});

/// Registers every engine component class by name, so levels can find them.
/// The game's classes need their own list (the program calls both).
void RegisterEngineComponentTypes();

}  // namespace engine
