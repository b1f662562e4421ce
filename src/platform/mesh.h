#pragma once
// Meshes: vertex positions, triangles and their per-vertex attributes.
//
// Winding: a triangle's front face is the side from which its vertices run
// clockwise; its normal, cross(b - a, c - a), points to that side.
// Every change bumps Version(), so users that derive data from a mesh (the
// physics hierarchy, the GPU copy) know when to rebuild it.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace platform {

class Mesh final : public Asset {
 public:
  Mesh() { SetName("Mesh"); }
  /// Creates an empty mesh owned by the engine.
  static Mesh& Create(std::string name = "Mesh");
  /// Creates an engine-owned copy of every vertex, triangle, attribute and the
  /// bounds of `source`, named after it with " Instance" appended.
  static Mesh& CreateCopy(const Mesh& source);

  const std::vector<Vector3>& Vertices() const { return _vertices; }
  void SetVertices(std::vector<Vector3> vertices);
  /// Vertex indices, three per triangle.
  const std::vector<int32_t>& Triangles() const { return _triangles; }
  /// Throws std::invalid_argument when the count is not a multiple of three or
  /// an index is outside the vertices; the mesh is then unchanged.
  void SetTriangles(std::vector<int32_t> triangles);
  int TriangleCount() const { return static_cast<int>(_triangles.size() / 3); }

  /// Texture coordinates, one per vertex (or none).
  const std::vector<Vector2>& Uv() const { return _uv; }
  void SetUv(std::vector<Vector2> uv);
  const std::vector<Vector3>& Normals() const { return _normals; }
  void SetNormals(std::vector<Vector3> normals);
  /// Tangents with the bitangent sign in w: bitangent = cross(normal, tangent) * w.
  const std::vector<Vector4>& Tangents() const { return _tangents; }
  void SetTangents(std::vector<Vector4> tangents);
  /// A second set of texture coordinates, one per vertex (or none).
  const std::vector<Vector2>& Uv2() const { return _uv2; }
  void SetUv2(std::vector<Vector2> uv);
  /// Vertex colours, one per vertex (or none: white).
  const std::vector<Color>& Colors() const { return _colors; }
  void SetColors(std::vector<Color> colors);

  /// A run of the triangle list that a renderer draws with one material.
  struct SubMesh {
    int32_t indexStart = 0;
    int32_t indexCount = 0;
    friend bool operator==(const SubMesh&, const SubMesh&) = default;
  };
  /// The runs, in order; with none set, one run of every triangle.
  std::vector<SubMesh> SubMeshes() const;
  int SubMeshCount() const { return _subMeshes.empty() ? 1 : static_cast<int>(_subMeshes.size()); }
  /// One run, 0 to SubMeshCount() - 1, without copying the list.
  SubMesh SubMeshAt(int index) const {
    return _subMeshes.empty() ? SubMesh{0, static_cast<int32_t>(_triangles.size())}
                              : _subMeshes[static_cast<size_t>(index)];
  }
  /// Throws std::invalid_argument unless each run is whole triangles inside
  /// the list; the mesh is then unchanged. Setting the triangles again drops them.
  void SetSubMeshes(std::vector<SubMesh> subMeshes);

  /// Bounds of the vertices in the mesh's own space, as last computed or set.
  const Bounds& LocalBounds() const { return _bounds; }
  void SetLocalBounds(const Bounds& bounds);
  /// Recomputes the bounds from the vertices (empty at the origin without any).
  void RecalculateBounds();
  /// Recomputes vertex normals from the triangles, weighted by their area.
  void RecalculateNormals();
  /// Removes every vertex, triangle and attribute.
  void Clear();

  /// Increases with every change.
  uint64_t Version() const { return _version; }

  std::string_view TypeName() const override { return "Mesh"; }

 private:
  void Changed();
  std::vector<Vector3> _vertices;
  std::vector<int32_t> _triangles;
  std::vector<Vector2> _uv;
  std::vector<Vector3> _normals;
  std::vector<Vector4> _tangents;
  std::vector<Vector2> _uv2;
  std::vector<Color> _colors;
  std::vector<SubMesh> _subMeshes;
  Bounds _bounds;
  uint64_t _version = 1;
};

}  // namespace platform
