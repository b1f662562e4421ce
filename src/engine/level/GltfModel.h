#pragma once
// A glTF 2.0 model read into plain data in our coordinates (see Level.h:
// x mirrored, winding reversed, v flipped), ready to become meshes and objects.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/render.h"

namespace engine::level {

struct GltfModel {
  /// A primitive: its run of the mesh's triangles and its material (-1: none).
  struct SubMesh {
    int32_t indexStart = 0;
    int32_t indexCount = 0;
    int material = -1;
    bool vertexColors = false;  // the primitive has COLOR_0
  };
  /// The triangle primitives of a glTF mesh, one after another.
  struct Mesh {
    std::string name;
    std::vector<platform::Vector3> vertices;
    std::vector<platform::Vector3> normals;   // empty: recomputed
    std::vector<platform::Vector4> tangents;  // empty: made when a normal map needs them
    std::vector<platform::Vector2> uv;        // empty: none
    std::vector<platform::Vector2> uv2;       // TEXCOORD_1; empty: none
    std::vector<platform::Color> colors;      // COLOR_0; empty: none
    std::vector<int32_t> triangles;
    std::vector<SubMesh> subMeshes;
    // Set while reading: a primitive lacked the attribute.
    bool normalsMissing = false;
    bool tangentsMissing = false;
  };
  /// An image: a file beside the model, or bytes inside it (a buffer view or a data URI).
  struct Image {
    /// Inside the content folder; empty for an embedded image.
    std::filesystem::path file;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
  };
  /// A material's use of a texture: its image, how it is sampled, the
  /// texture-coordinate set (0 or 1) and, for the base colour, its
  /// KHR_texture_transform in our coordinates: uv' = matrix * uv + offset.
  struct TextureRef {
    int image = -1;  // -1: none
    platform::TextureSampling sampling;
    int texCoord = 0;
    platform::Vector4 matrix{1.0f, 0.0f, 0.0f, 1.0f};  // rows (x, y) and (z, w)
    platform::Vector2 offset;
  };
  enum class AlphaMode { Opaque, Mask, Blend };
  struct Material {
    std::string name;
    platform::Color baseColor{1.0f, 1.0f, 1.0f, 1.0f};
    TextureRef baseColorTexture;
    float metallic = 1.0f;
    float roughness = 1.0f;
    platform::Color emissive{0.0f, 0.0f, 0.0f, 1.0f};  // factor times KHR_materials_emissive_strength
    TextureRef emissiveTexture;
    TextureRef normalTexture;
    float normalScale = 1.0f;
    AlphaMode alphaMode = AlphaMode::Opaque;
    float alphaCutoff = 0.5f;
    bool doubleSided = false;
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
  std::vector<Image> images;
  std::vector<Node> nodes;
  /// The root nodes of the default scene.
  std::vector<int> roots;
};

/// Reads a .gltf or .glb file inside `root`. Throws LevelError naming the model
/// file and the place in it.
std::shared_ptr<const GltfModel> ReadGltf(const std::filesystem::path& root, const std::filesystem::path& file);

}  // namespace engine::level
