/*
 * Checks the grid mesh that SimpleWater builds in its first frame: its vertices, triangles and
 * other channels, and the cases of a size below one and of no mesh filter. MakeWater sets the
 * sizes, so they must be in place before Frames runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "behaviours/SimpleWater.h"
#include "support/TestWorld.h"

namespace {

using Duoscope::SimpleWater;
using platform::Vector2;
using platform::Vector3;
using platform::Vector4;

class Water : public testing_support::TestWorld {
 protected:
  SimpleWater& MakeWater(int xSize, int ySize, bool withMeshFilter = true) {
    auto& object = platform::SceneObject::Create("water");
    // The filter goes on before the water, and meshFilter then points to the newest one.
    if (withMeshFilter) meshFilter = &object.AddComponent<platform::MeshFilter>();
    auto& water = object.AddComponent<SimpleWater>();
    water.xSize = xSize;
    water.ySize = ySize;
    return water;
  }
  platform::MeshFilter* meshFilter = nullptr;
};

TEST_F(Water, ATwoByOneGridHasSixVerticesTwoQuadsAndUpwardFaces) {
  SimpleWater& water = MakeWater(2, 1);
  Frames(1);

  ASSERT_TRUE(water.mesh);
  const platform::Mesh& mesh = *water.mesh;
  EXPECT_EQ(meshFilter->SharedMesh(), &mesh);
  EXPECT_EQ(mesh.Name(), "Procedural Grid");
  // Vertices run along x first, then z, so (x, z) has index z * 3 + x; (1, 1) is vertex 4.
  const std::vector<Vector3> expectedVertices{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}};
  EXPECT_EQ(mesh.Vertices(), expectedVertices);
  EXPECT_EQ(water.vertices, expectedVertices);
  // The order 0, 3, 1 goes along +z and then back to +x, which makes the face's normal point up.
  EXPECT_EQ(mesh.Triangles(), (std::vector<int32_t>{0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5}));
  // Each coordinate is divided by the grid's size, so x = 1 of 2 gives 0.5.
  EXPECT_EQ(mesh.Uv(), (std::vector<Vector2>{{0, 0}, {0.5f, 0}, {1, 0}, {0, 1}, {0.5f, 1}, {1, 1}}));
  EXPECT_EQ(mesh.Tangents(), std::vector<Vector4>(6, Vector4{1, 0, 0, -1}));
  ASSERT_EQ(mesh.Normals().size(), 6u);
  for (const Vector3& normal : mesh.Normals()) {
    EXPECT_NEAR(normal.x, 0.0f, 1e-6f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-6f);
    EXPECT_NEAR(normal.z, 0.0f, 1e-6f);
  }
  EXPECT_EQ(mesh.LocalBounds().center, (Vector3{1, 0, 0.5f}));
  EXPECT_EQ(mesh.LocalBounds().Size(), (Vector3{2, 0, 1}));
}

TEST_F(Water, ASizeBelowOneMakesAnEmptyNamedMesh) {
  // A 0 x 3 grid would still have a column of 4 points, yet no vertices may be made.
  for (auto [x, y] : {std::pair{0, 3}, std::pair{3, 0}, std::pair{0, 0}, std::pair{-2, -2}}) {
    SimpleWater& water = MakeWater(x, y);
    Frames(1);

    ASSERT_TRUE(water.mesh) << x << " x " << y;
    EXPECT_EQ(meshFilter->SharedMesh(), water.mesh.Get());
    EXPECT_EQ(water.mesh->Name(), "Procedural Grid");
    EXPECT_TRUE(water.mesh->Vertices().empty());
    EXPECT_TRUE(water.mesh->Triangles().empty());
    EXPECT_TRUE(water.mesh->Uv().empty());
    EXPECT_TRUE(water.vertices.empty());
  }
}

TEST_F(Water, WithoutAMeshFilterTheGridIsMadeButNotShown) {
  SimpleWater& water = MakeWater(3, 2, false);
  Frames(1);

  ASSERT_TRUE(water.mesh);
  // 4 x 3 points, and 3 x 2 quads of two triangles each.
  EXPECT_EQ(water.mesh->Vertices().size(), 12u);
  EXPECT_EQ(water.mesh->TriangleCount(), 12);
}

}  // namespace
