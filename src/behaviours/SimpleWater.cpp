#include "behaviours/SimpleWater.h"

namespace Duoscope {

DUOSCOPE_DEFINE_COMPONENT(SimpleWater)

void SimpleWater::Reflect(platform::TypeBuilder<SimpleWater>& type) {
  type.Field("xSize", &SimpleWater::xSize)
      .Field("ySize", &SimpleWater::ySize)
      .Field("vertices", &SimpleWater::vertices)
      .Field("mesh", &SimpleWater::mesh);
}

void SimpleWater::Generate() {
  platform::Mesh& grid = platform::Mesh::Create("Procedural Grid");
  mesh = grid;
  // Without a mesh filter the grid is still made, just not shown.
  if (auto* meshFilter = GetComponent<platform::MeshFilter>()) meshFilter->SetMesh(mesh);

  vertices.clear();
  // Below one quad a side there are no triangles and the texture coordinate
  // quotients would divide by zero: the mesh stays empty.
  if (xSize < 1 || ySize < 1) {
    grid.SetVertices(vertices);
    grid.RecalculateBounds();
    return;
  }

  const int32_t columns = xSize + 1;
  std::vector<platform::Vector2> uv;
  std::vector<platform::Vector4> tangents;
  const size_t vertexCount = static_cast<size_t>(columns) * static_cast<size_t>(ySize + 1);
  vertices.reserve(vertexCount);
  uv.reserve(vertexCount);
  tangents.reserve(vertexCount);
  for (int32_t r = 0; r <= ySize; ++r) {
    for (int32_t c = 0; c <= xSize; ++c) {
      vertices.push_back({static_cast<float>(c), 0.0f, static_cast<float>(r)});
      uv.push_back({static_cast<float>(c) / static_cast<float>(xSize), static_cast<float>(r) / static_cast<float>(ySize)});
      tangents.push_back({1.0f, 0.0f, 0.0f, -1.0f});
    }
  }
  grid.SetVertices(vertices);

  std::vector<int32_t> triangles;
  triangles.reserve(static_cast<size_t>(xSize) * static_cast<size_t>(ySize) * 6);
  for (int32_t r = 0; r < ySize; ++r) {
    for (int32_t c = 0; c < xSize; ++c) {
      const int32_t v = r * columns + c;
      // Both triangles run clockwise seen from above, so they face up.
      triangles.insert(triangles.end(), {v, v + columns, v + 1, v + 1, v + columns, v + columns + 1});
    }
  }
  grid.SetTriangles(std::move(triangles));

  grid.SetUv(std::move(uv));
  grid.SetTangents(std::move(tangents));
  grid.RecalculateBounds();
  grid.RecalculateNormals();
}

}  // namespace Duoscope
