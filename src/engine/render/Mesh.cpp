/*
 * Holds a mesh's vertex arrays, triangle indices, sub-mesh runs and local bounds. Changes to them
 * end in Changed, which raises the version and notes the change with the engine. Order matters
 * when filling a mesh: indices are checked against the vertices already set, and sub-meshes
 * against the indices already set. Bounds and normals are not derived on their own; they are
 * computed when asked for.
 */
#include "platform/mesh.h"

#include <stdexcept>
#include <string>

#include "engine/core/ObjectTable.h"

namespace platform {

Mesh& Mesh::Create(std::string name) {
  Mesh& mesh = CreateDataObject<Mesh>();
  mesh.SetName(std::move(name));
  return mesh;
}

Mesh& Mesh::CreateCopy(const Mesh& source) {
  // The arrays are assigned directly, not through the setters, so SetTriangles' check and its
  // clearing of the sub-meshes play no part.
  Mesh& copy = Create(source.Name() + " Instance");
  copy._vertices = source._vertices;
  copy._triangles = source._triangles;
  copy._uv = source._uv;
  copy._normals = source._normals;
  copy._tangents = source._tangents;
  copy._uv2 = source._uv2;
  copy._colors = source._colors;
  copy._subMeshes = source._subMeshes;
  copy._bounds = source._bounds;
  return copy;
}

// Replaces the positions alone; bounds and normals keep their old values until they are
// recalculated or set.
void Mesh::SetVertices(std::vector<Vector3> vertices) {
  _vertices = std::move(vertices);
  Changed();
}

// Everything is checked before anything is stored, so a throw leaves the mesh as it was. With 4
// vertices, indices 0 to 3 pass and 4 throws.
void Mesh::SetTriangles(std::vector<int32_t> triangles) {
  if (triangles.size() % 3 != 0) {
    throw std::invalid_argument("mesh " + Name() + ": " + std::to_string(triangles.size()) +
                                " triangle indices is not a multiple of three");
  }
  for (size_t i = 0; i < triangles.size(); ++i) {
    if (triangles[i] < 0 || static_cast<size_t>(triangles[i]) >= _vertices.size()) {
      throw std::invalid_argument("mesh " + Name() + ": triangle index " + std::to_string(i) + " is " +
                                  std::to_string(triangles[i]) + ", outside the " + std::to_string(_vertices.size()) +
                                  " vertices");
    }
  }
  _triangles = std::move(triangles);
  // The runs referred to the old indices. Without them SubMeshes reports the new list as one run,
  // so sub-meshes must be set after the triangles.
  _subMeshes.clear();
  Changed();
}

void Mesh::Changed() {
  ++_version;
  engine::NoteObjectChange();
}

// With no runs set, the whole mesh counts as one: 36 indices give a single run from 0 of 36.
std::vector<Mesh::SubMesh> Mesh::SubMeshes() const {
  if (_subMeshes.empty()) return {SubMesh{0, static_cast<int32_t>(_triangles.size())}};
  return _subMeshes;
}

void Mesh::SetSubMeshes(std::vector<SubMesh> subMeshes) {
  for (size_t i = 0; i < subMeshes.size(); ++i) {
    const SubMesh& run = subMeshes[i];
    // Signs are tested before the casts, and the sum is taken in size_t so that it cannot overflow
    // a 32-bit int. With 9 indices, a run from 6 of 3 passes, as 6 + 3 = 9; one from 4 fails, as
    // it would start inside a triangle.
    if (run.indexStart < 0 || run.indexCount < 0 || run.indexStart % 3 != 0 || run.indexCount % 3 != 0 ||
        static_cast<size_t>(run.indexStart) + static_cast<size_t>(run.indexCount) > _triangles.size()) {
      throw std::invalid_argument("mesh " + Name() + ": sub-mesh " + std::to_string(i) + " (from " +
                                  std::to_string(run.indexStart) + ", " + std::to_string(run.indexCount) +
                                  " indices) is not whole triangles of the " + std::to_string(_triangles.size()) +
                                  " indices");
    }
  }
  _subMeshes = std::move(subMeshes);
  Changed();
}

void Mesh::SetUv2(std::vector<Vector2> uv) {
  _uv2 = std::move(uv);
  Changed();
}

void Mesh::SetColors(std::vector<Color> colors) {
  _colors = std::move(colors);
  Changed();
}

void Mesh::SetUv(std::vector<Vector2> uv) {
  _uv = std::move(uv);
  Changed();
}

void Mesh::SetNormals(std::vector<Vector3> normals) {
  _normals = std::move(normals);
  Changed();
}

void Mesh::SetTangents(std::vector<Vector4> tangents) {
  _tangents = std::move(tangents);
  Changed();
}

void Mesh::SetLocalBounds(const Bounds& bounds) {
  _bounds = bounds;
  Changed();
}

void Mesh::RecalculateBounds() {
  if (_vertices.empty()) {
    _bounds = Bounds{};
  } else {
    // Starting from a vertex and not from zero keeps the origin out of the box: x values 2 and 5
    // give 2 to 5, not 0 to 5.
    Vector3 lo = _vertices[0];
    Vector3 hi = _vertices[0];
    for (const Vector3& v : _vertices) {
      lo = Vector3::Min(lo, v);
      hi = Vector3::Max(hi, v);
    }
    _bounds.SetMinMax(lo, hi);
  }
  Changed();
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> normals(_vertices.size());
  // Adding to t, not subtracting from the unsigned size, keeps the condition right for an empty
  // list.
  for (size_t t = 0; t + 2 < _triangles.size(); t += 3) {
    const Vector3& a = _vertices[_triangles[t]];
    const Vector3& b = _vertices[_triangles[t + 1]];
    const Vector3& c = _vertices[_triangles[t + 2]];
    // Unnormalised: the cross product's length weights by the triangle's area.
    const Vector3 face = Vector3::Cross(b - a, c - a);
    // Triangles sharing a vertex index are blended into one smooth normal; a hard edge needs
    // separate vertices. A right triangle with legs of 2 adds a vector of length 4, one with legs
    // of 1 a length of 1, so the larger counts four times as much.
    for (int k = 0; k < 3; ++k) normals[_triangles[t + k]] += face;
  }
  for (Vector3& n : normals) n = n.Normalized();
  _normals = std::move(normals);
  Changed();
}

void Mesh::Clear() {
  _vertices.clear();
  _triangles.clear();
  _uv.clear();
  _normals.clear();
  _tangents.clear();
  _uv2.clear();
  _colors.clear();
  _subMeshes.clear();
  _bounds = Bounds{};
  Changed();
}

}  // namespace platform
