#pragma once
// A test world with helpers that place colliders and meshes.

#include <vector>

#include "platform/physics.h"
#include "support/TestWorld.h"

namespace testing_support {

class PhysicsScene : public TestWorld {
 protected:
  using Vector3 = platform::Vector3;

  platform::BoxCollider& Box(Vector3 position, Vector3 size = Vector3::One(), int32_t layer = 0) {
    auto& object = platform::SceneObject::Create("box");
    object.GetTransform().SetPosition(position);
    object.SetLayer(layer);
    auto& box = object.AddComponent<platform::BoxCollider>();
    box.SetSize(size);
    return box;
  }

  platform::SphereCollider& Sphere(Vector3 position, float radius = 0.5f, int32_t layer = 0) {
    auto& object = platform::SceneObject::Create("sphere");
    object.GetTransform().SetPosition(position);
    object.SetLayer(layer);
    auto& sphere = object.AddComponent<platform::SphereCollider>();
    sphere.SetRadius(radius);
    return sphere;
  }

  platform::MeshCollider& MeshAt(platform::Mesh& mesh, Vector3 position) {
    auto& object = platform::SceneObject::Create("mesh");
    object.GetTransform().SetPosition(position);
    auto& collider = object.AddComponent<platform::MeshCollider>();
    collider.SetSharedMesh(&mesh);
    return collider;
  }

  /// A unit square in the z = 0 plane, facing -z (toward a viewer at -z).
  static platform::Mesh& Quad() {
    auto& mesh = platform::Mesh::Create("quad");
    mesh.SetVertices({{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}});
    mesh.SetTriangles({0, 1, 2, 0, 2, 3});
    return mesh;
  }

  /// A closed unit cube centred on the origin, faces outward.
  static platform::Mesh& Cube() {
    auto& mesh = platform::Mesh::Create("cube");
    std::vector<Vector3> v;
    for (int i = 0; i < 8; ++i) v.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
    mesh.SetVertices(v);
    // Each face as two triangles whose normal cross(b - a, c - a) points out.
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<int32_t> t;
    for (const auto& f : faces) {
      t.insert(t.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
    }
    mesh.SetTriangles(t);
    return mesh;
  }
};

}  // namespace testing_support
