#pragma once
// A glTF 2.0 model read into plain data in our coordinates (see Level.h:
// x mirrored, winding reversed, v flipped), ready to become meshes and objects.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

namespace engine::level {

struct GltfModel {
  struct Mesh {
    std::string name;
    std::vector<platform::Vector3> vertices;
    std::vector<platform::Vector3> normals;  // empty: recomputed
    std::vector<platform::Vector2> uv;       // empty: none
    std::vector<int32_t> triangles;
    int material = -1;  // of its first primitive
  };
  struct Material {
    std::string name;
    platform::Color baseColor{1.0f, 1.0f, 1.0f, 1.0f};
    /// The base-colour image inside the content folder, or empty.
    std::filesystem::path texture;
  };
  struct Node {
    std::string name;
    platform::Vector3 position;
    platform::Quaternion rotation = platform::Quaternion::Identity();
    platform::Vector3 scale = platform::Vector3::One();
    int mesh = -1;
    std::vector<int> children;
  };

  /// The file's path inside the content folder, for messages.
  std::string name;
  std::vector<Mesh> meshes;
  std::vector<Material> materials;
  std::vector<Node> nodes;
  /// The root nodes of the default scene.
  std::vector<int> roots;
};

/// Reads a .gltf or .glb file inside `root`. Throws LevelError naming the model
/// file and the place in it.
std::shared_ptr<const GltfModel> ReadGltf(const std::filesystem::path& root, const std::filesystem::path& file);

}  // namespace engine::level
