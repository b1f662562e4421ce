#pragma once
// Models of many pieces for levels made from them: boxes and spheres, each
// its own node with its own mesh and material, as a modelling tool exports
// an object of parts.

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "support/GltfFiles.h"

namespace testing_support {

struct PieceMesh {
  std::vector<float> positions;
  std::vector<uint32_t> indices;
};

inline PieceMesh BoxMesh(float sx, float sy, float sz) {
  PieceMesh mesh;
  for (int i = 0; i < 8; ++i) {
    mesh.positions.push_back((i & 1 ? 0.5f : -0.5f) * sx);
    mesh.positions.push_back((i & 2 ? 0.5f : -0.5f) * sy);
    mesh.positions.push_back((i & 4 ? 0.5f : -0.5f) * sz);
  }
  // Counter-clockwise seen from outside, as glTF wants.
  const uint32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : faces) mesh.indices.insert(mesh.indices.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
  return mesh;
}

/// A sphere of about 2 * rings * segments triangles.
inline PieceMesh SphereMesh(float radius, int rings, int segments) {
  PieceMesh mesh;
  for (int r = 0; r <= rings; ++r) {
    const float theta = 3.14159265f * static_cast<float>(r) / static_cast<float>(rings);
    for (int s = 0; s <= segments; ++s) {
      const float phi = 2.0f * 3.14159265f * static_cast<float>(s) / static_cast<float>(segments);
      mesh.positions.insert(mesh.positions.end(), {radius * std::sin(theta) * std::cos(phi), radius * std::cos(theta),
                                                   radius * std::sin(theta) * std::sin(phi)});
    }
  }
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = static_cast<uint32_t>(r * (segments + 1) + s);
      const uint32_t b = a + static_cast<uint32_t>(segments + 1);
      mesh.indices.insert(mesh.indices.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
  }
  return mesh;
}

/// A node with its own mesh and a material of `colour`; not yet in the scene.
inline int PieceNode(GltfFile& file, const std::string& name, const PieceMesh& mesh, std::array<float, 4> colour,
                     nlohmann::json node = nlohmann::json::object()) {
  std::array<float, 3> min{1e30f, 1e30f, 1e30f};
  std::array<float, 3> max{-1e30f, -1e30f, -1e30f};
  for (size_t i = 0; i < mesh.positions.size(); ++i) {
    min[i % 3] = std::min(min[i % 3], mesh.positions[i]);
    max[i % 3] = std::max(max[i % 3], mesh.positions[i]);
  }
  const int positions =
      file.Accessor(file.View(mesh.positions), kFloat, mesh.positions.size() / 3, "VEC3", {{"min", min}, {"max", max}});
  const int indices = file.Indices(mesh.indices);
  const int material = file.Add(
      "materials", {{"name", name}, {"pbrMetallicRoughness", {{"baseColorFactor", colour}, {"roughnessFactor", 0.6}}}});
  const int index = file.Add(
      "meshes", {{"name", name},
                 {"primitives",
                  nlohmann::json::array(
                      {{{"attributes", {{"POSITION", positions}}}, {"indices", indices}, {"material", material}}})}});
  node["name"] = name;
  node["mesh"] = index;
  return file.Add("nodes", node);
}

inline void AddToScene(GltfFile& file, int node) {
  if (file.doc["scenes"].is_null()) {
    file.doc["scenes"] = nlohmann::json::array({{{"nodes", nlohmann::json::array()}}});
    file.doc["scene"] = 0;
  }
  file.doc["scenes"][0]["nodes"].push_back(node);
}

/// Colours of fair contrast among each other, one a piece.
inline std::array<float, 4> PieceColour(int i) {
  static const std::array<std::array<float, 4>, 6> kColours{{{0.85f, 0.3f, 0.2f, 1},
                                                             {0.25f, 0.6f, 0.3f, 1},
                                                             {0.2f, 0.35f, 0.8f, 1},
                                                             {0.9f, 0.8f, 0.3f, 1},
                                                             {0.6f, 0.3f, 0.7f, 1},
                                                             {0.4f, 0.4f, 0.45f, 1}}};
  return kColours[static_cast<size_t>(i) % kColours.size()];
}

/// A grid of `count` boxes in rows of four facing -z; the second half under a
/// group node that is moved, turned and scaled, as exported sub-assemblies are.
inline GltfFile BoxGridModel(int count) {
  GltfFile file;
  std::vector<int> grouped;
  for (int i = 0; i < count; ++i) {
    const float x = (static_cast<float>(i % 4) - 1.5f) * 1.3f;
    const float y = (static_cast<float>(i / 4) - 1.0f) * 1.3f;
    const bool inGroup = i >= count / 2;
    nlohmann::json node = {{"translation", {x, inGroup ? y - 2.0f : y, 0.0f}}};
    const int index = PieceNode(file, "Box" + std::to_string(i),
                                BoxMesh(0.8f, 0.7f + 0.05f * static_cast<float>(i % 3), 0.8f), PieceColour(i), node);
    if (inGroup) {
      grouped.push_back(index);
    } else {
      AddToScene(file, index);
    }
  }
  if (!grouped.empty()) {
    // Turned a little about y and scaled up, then moved back up: the boxes stay in view.
    const int group = file.Add("nodes", {{"name", "Group"},
                                         {"translation", {0.0f, 2.0f, 0.0f}},
                                         {"rotation", {0.0f, 0.0998334f, 0.0f, 0.9950042f}},
                                         {"scale", {1.1f, 1.1f, 1.1f}},
                                         {"children", grouped}});
    AddToScene(file, group);
  }
  return file;
}

/// `count` spheres of about `trianglesEach` triangles in a grid, for scale.
inline GltfFile SphereGridModel(int count, int trianglesEach) {
  GltfFile file;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  const int segments = std::max(4, static_cast<int>(std::sqrt(trianglesEach)));
  const int rings = std::max(2, trianglesEach / (2 * segments));
  for (int i = 0; i < count; ++i) {
    const float x = static_cast<float>(i % side) - static_cast<float>(side - 1) / 2.0f;
    const float y = static_cast<float>(i / side) - static_cast<float>(side - 1) / 2.0f;
    AddToScene(file, PieceNode(file, "Sphere" + std::to_string(i), SphereMesh(0.4f, rings, segments), PieceColour(i),
                               {{"translation", {x, y, 0.0f}}}));
  }
  return file;
}

}  // namespace testing_support
