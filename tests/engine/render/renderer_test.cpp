/*
 * Exercises mesh filters, renderers, sub-meshes and lights, mainly through what is shared between
 * objects and what is copied. The fixture holds one cube mesh and one material as shared assets,
 * and its objects point at them until a test asks a component for its own copy with Mesh() or
 * Material(). From then on the component uses that copy, the Shared getters return it too, and the
 * asset stays as it was. The bounds tests compare world boxes with values worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/math_test_support.h"
#include "platform/render.h"
#include "support/TestWorld.h"

namespace {

using namespace platform;

class Renderers : public testing_support::TestWorld {
 protected:
  // An object drawing a unit cube.
  SceneObject& CubeObject(const char* name = "cube", Transform* parent = nullptr) {
    SceneObject& object = SceneObject::Create(name, parent);
    object.AddComponent<MeshFilter>().SetSharedMesh(cube);
    object.AddComponent<MeshRenderer>().SetSharedMaterial(&material);
    return object;
  }

  // GoogleTest builds a new fixture for each test, so every test starts with a fresh mesh and
  // material. Comparing addresses with these two tells a shared asset from a copy.
  Mesh& cube = Primitives::Cube();
  Material& material = Material::Create(Shader::Find("Duoscope/Lit"));
};

TEST_F(Renderers, WorldBoundsEncloseTheTransformedMeshBounds) {
  // About 0.7071, the half width of a unit square turned by 45 degrees: 0.5 * cos 45 + 0.5 * sin
  // 45.
  const float diagonal = std::sqrt(0.5f);
  struct Case {
    const char* what;
    Vector3 position, euler, scale;
    Vector3 center, extents;
  };
  // Scale applies before rotation. Scaling by (4, 1, 2) gives half extents (2, 0.5, 1), and the
  // quarter turn about y swaps x and z to (1, 0.5, 2). In the last case the halves (1, 0.5, 0.5)
  // turn by 45 degrees about z, so x and y both become (1 + 0.5) * 0.7071, about 1.06.
  const Case cases[] = {
      {"placed", {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}, {0.5f, 0.5f, 0.5f}},
      {"scaled", {0, 0, 0}, {0, 0, 0}, {4, 1, 2}, {0, 0, 0}, {2, 0.5f, 1}},
      {"scaled then turned a quarter about y", {0, 0, 0}, {0, 90, 0}, {4, 1, 2}, {0, 0, 0}, {1, 0.5f, 2}},
      {"turned 45 degrees about y", {0, 1, 0}, {0, 45, 0}, {1, 1, 1}, {0, 1, 0}, {diagonal, 0.5f, diagonal}},
      {"scaled and turned 45 degrees about z", {0, 0, 0}, {0, 0, 45}, {2, 1, 1}, {0, 0, 0},
       {1.5f * diagonal, 1.5f * diagonal, 0.5f}},
  };
  for (const Case& c : cases) {
    SceneObject& object = CubeObject(c.what);
    object.GetTransform().SetPosition(c.position);
    object.GetTransform().SetEulerAngles(c.euler);
    object.GetTransform().SetLocalScale(c.scale);
    // Asking for the base type Renderer finds the MeshRenderer that CubeObject added.
    const Bounds bounds = object.GetComponent<Renderer>()->Bounds();
    EXPECT_NEAR_MATH_TOL(bounds.center, c.center, 1e-5f) << c.what;
    EXPECT_NEAR_MATH_TOL(bounds.extents, c.extents, 1e-5f) << c.what;
  }
}

TEST_F(Renderers, WorldBoundsFollowParentsAndOffCentreMeshes) {
  Transform& parent = SceneObject::Create("parent").GetTransform();
  parent.SetPosition({10, 0, 0});
  parent.SetEulerAngles({0, 90, 0});
  parent.SetLocalScale({2, 2, 2});
  SceneObject& child = CubeObject("child", &parent);
  // A mesh whose box sits one unit up its local +z.
  Mesh& offCentre = Mesh::CreateCopy(cube);
  // Only the copy's box is moved; its vertices stay where they were, so the result shows that
  // world bounds come from the stored local box. The second argument is the full size, giving half
  // extents of 0.5.
  offCentre.SetLocalBounds(Bounds({0, 0, 1}, {1, 1, 1}));
  child.GetComponent<MeshFilter>()->SetSharedMesh(offCentre);
  // The centre (0, 0, 1) doubles to (0, 0, 2), turns to (2, 0, 0) and moves with the parent to x =
  // 12. The half extents go from 0.5 to 1.
  const Bounds bounds = child.GetComponent<Renderer>()->Bounds();
  // Local +z is world +x under the parent's turn; every length doubles.
  EXPECT_NEAR_MATH(bounds.center, Vector3(12, 0, 0));
  EXPECT_NEAR_MATH(bounds.extents, Vector3(1, 1, 1));
}

TEST_F(Renderers, WithoutAMeshTheBoundsAreAnEmptyBoxAtTheObject) {
  SceneObject& object = SceneObject::Create("empty");
  object.GetTransform().SetPosition({1, 2, 3});
  // There is no MeshFilter on this object. The box then has no size, but it still sits at the
  // object's position and not at the origin.
  const Bounds bounds = object.AddComponent<MeshRenderer>().Bounds();
  EXPECT_NEAR_MATH(bounds.center, Vector3(1, 2, 3));
  EXPECT_NEAR_MATH(bounds.extents, Vector3(0, 0, 0));
}

TEST_F(Renderers, MaterialIsAnOwnCopyMadeOnFirstAccess) {
  Renderer& renderer = *CubeObject().GetComponent<Renderer>();
  // This getter changes the renderer: it makes the copy and puts it in place of the shared
  // material, as the SharedMaterial check below shows.
  Material* own = renderer.Material();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, &material);
  EXPECT_EQ(renderer.SharedMaterial(), own);
  EXPECT_EQ(renderer.Material(), own) << "the copy is made once";
  own->SetColor(Color::Red());
  EXPECT_NEAR_MATH(material.Color(), Color::White()) << "the shared material is untouched";

  // Given a new shared material, the next access copies that one.
  Material& other = Material::Create(Shader::Find("Duoscope/Unlit"));
  // Setting a shared material ends the use of the earlier copy, so the next Material() has to copy
  // again.
  renderer.SetSharedMaterial(&other);
  Material* second = renderer.Material();
  EXPECT_NE(second, &other);
  EXPECT_EQ(&second->Shader(), Shader::Find("Duoscope/Unlit"));

  // A material put in as the renderer's own is used as it is.
  Material& given = Material::Create(Shader::Find("Custom/Rainbow"));
  // Unlike SetSharedMaterial, this marks the material as the renderer's own, so the getter returns
  // the same address and makes no copy.
  renderer.SetMaterial(&given);
  EXPECT_EQ(renderer.Material(), &given);
  EXPECT_EQ(renderer.SharedMaterial(), &given);
}

TEST_F(Renderers, OwnCopiesGoWithTheirComponentSharedAssetsStay) {
  SceneObject& object = CubeObject();
  // A Ref tests false once its object is destroyed, which a raw pointer could not report. The
  // calls to Material() and Mesh() are what create the copies.
  Ref<Material> ownMaterial = object.GetComponent<Renderer>()->Material();
  Ref<Mesh> ownMesh = object.GetComponent<MeshFilter>()->Mesh();
  ASSERT_TRUE(ownMaterial && ownMesh);
  Destroy(object);
  EXPECT_FALSE(ownMaterial);
  EXPECT_FALSE(ownMesh);
  // The fixture's assets were used by the destroyed object but not made by it, so they must
  // survive.
  EXPECT_FALSE(material.IsDestroyed());
  EXPECT_FALSE(cube.IsDestroyed());
}

TEST_F(Renderers, MeshIsAnOwnCopyOfTheSharedMesh) {
  MeshFilter& filter = *CubeObject().GetComponent<MeshFilter>();
  Mesh* own = filter.Mesh();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, &cube);
  EXPECT_EQ(filter.SharedMesh(), own);
  EXPECT_EQ(filter.Mesh(), own);
  EXPECT_EQ(own->Vertices(), cube.Vertices());
  EXPECT_EQ(own->Triangles(), cube.Triangles());
  EXPECT_EQ(own->LocalBounds(), cube.LocalBounds());
  own->SetVertices({});
  // 24 is four vertices for each of the six faces.
  EXPECT_EQ(cube.Vertices().size(), 24u) << "the shared mesh is untouched";

  SceneObject& bare = SceneObject::Create("bare");
  // With no shared mesh there is nothing to copy, and the result is null instead of an empty mesh.
  EXPECT_EQ(bare.AddComponent<MeshFilter>().Mesh(), nullptr);
}

TEST_F(Renderers, ATemplateCopySharesTheSharedAssets) {
  SceneObject& original = CubeObject();
  original.GetComponent<Renderer>()->SetEnabled(false);
  // Neither Material() nor Mesh() was called on the original, so it still refers to the shared
  // assets, and the copy must refer to the same ones. The enabled flag is copied as well.
  SceneObject& copy = Instantiate(original);
  EXPECT_EQ(copy.GetComponent<MeshFilter>()->SharedMesh(), &cube);
  EXPECT_EQ(copy.GetComponent<Renderer>()->SharedMaterial(), &material);
  EXPECT_FALSE(copy.GetComponent<Renderer>()->Enabled());
}

TEST_F(Renderers, OneMaterialPerSubMeshSurvivesACopyAndOneMaterialReplacesThemAll) {
  Material& second = Material::Create(Shader::Find("Duoscope/Unlit"));
  SceneObject& original = CubeObject();
  Renderer& renderer = *original.GetComponent<Renderer>();
  renderer.SetSharedMaterials({&material, &second});
  // The single getter reads the first entry of the list.
  EXPECT_EQ(renderer.SharedMaterial(), &material);
  const auto copied = Instantiate(original).GetComponent<Renderer>()->SharedMaterials();
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(copied[1].Get(), &second);
  // A selection effect sets one material: it then draws every sub-mesh.
  renderer.SetSharedMaterial(&second);
  ASSERT_EQ(renderer.SharedMaterials().size(), 1u);
  EXPECT_EQ(renderer.SharedMaterials()[0].Get(), &second);
}

TEST(SubMeshes, AreWholeTrianglesOfTheListAndGoWithNewTriangles) {
  Mesh& mesh = Mesh::Create();
  mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  mesh.SetTriangles({0, 1, 2, 1, 3, 2});
  EXPECT_EQ(mesh.SubMeshCount(), 1);
  // Each pair is a start and a count in indices, not triangles. Until sub-meshes are set, one
  // entry covers the whole list, here all 6 indices.
  EXPECT_EQ(mesh.SubMeshes(), (std::vector<Mesh::SubMesh>{{0, 6}}));
  mesh.SetSubMeshes({{0, 3}, {3, 3}});
  EXPECT_EQ(mesh.SubMeshCount(), 2);
  EXPECT_EQ(Mesh::CreateCopy(mesh).SubMeshes(), mesh.SubMeshes());
  // With 6 indices in the list, each entry breaks one rule: a count of 4 is not whole triangles, 3
  // + 6 runs past the end, a start of 1 falls inside a triangle, and -3 is negative.
  for (const std::vector<Mesh::SubMesh>& bad : std::vector<std::vector<Mesh::SubMesh>>{{{0, 4}}, {{3, 6}}, {{1, 3}}, {{-3, 3}}}) {
    EXPECT_THROW(mesh.SetSubMeshes(bad), std::invalid_argument);
  }
  EXPECT_EQ(mesh.SubMeshCount(), 2) << "a refused list changes nothing";
  // The old second entry started at index 3, which is past the end of the new three-index list, so
  // the split cannot be kept.
  mesh.SetTriangles({0, 1, 2});
  EXPECT_EQ(mesh.SubMeshCount(), 1);
  Destroy(mesh);
}

TEST_F(Renderers, LightsShineAlongTheirForwardAxisAndCopyTheirSettings) {
  SceneObject& object = SceneObject::Create("sun");
  Light& light = object.AddComponent<Light>();
  light.color = Color::Yellow();
  light.intensity = 0.8f;
  // A turn of 90 degrees about x takes the forward axis from +z to -y, so the light points
  // straight down.
  object.GetTransform().SetEulerAngles({90, 0, 0});
  EXPECT_NEAR_MATH(light.Direction(), Vector3(0, -1, 0));
  const Light& copy = *Instantiate(object).GetComponent<Light>();
  // The type was never set above, so this also shows that a new light is directional.
  EXPECT_EQ(copy.type, Light::Type::Directional);
  EXPECT_NEAR_MATH(copy.color, Color::Yellow());
  EXPECT_EQ(copy.intensity, 0.8f);
}

}  // namespace
