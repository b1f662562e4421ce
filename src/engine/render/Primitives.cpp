#include "platform/render/primitives.h"

#include <cmath>
#include <vector>

namespace platform {
namespace {

// Collects vertices with their attributes. Every surface is laid out as seen
// from its front: `right` and `up` span it, u grows to the right and v up.
// Seen from the front, the triangles (bottom-left, top-right, bottom-right)
// and (bottom-left, top-left, top-right) run clockwise, so they face the viewer.
struct MeshBuilder {
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector2> uv;
  std::vector<Vector4> tangents;
  std::vector<int32_t> triangles;

  int32_t Add(Vector3 position, Vector3 normal, Vector2 texcoord, Vector3 tangent) {
    vertices.push_back(position);
    normals.push_back(normal);
    uv.push_back(texcoord);
    // The bitangent is cross(normal, tangent) * w; -1 makes it point along +v.
    tangents.push_back({tangent.x, tangent.y, tangent.z, -1.0f});
    return static_cast<int32_t>(vertices.size() - 1);
  }

  void Triangle(int32_t a, int32_t b, int32_t c) { triangles.insert(triangles.end(), {a, b, c}); }

  // A grid over one flat face, centred on `center`, `columns` x `rows` quads.
  void Face(Vector3 center, Vector3 normal, Vector3 right, Vector3 up, Vector2 size, int columns, int rows) {
    const int32_t first = static_cast<int32_t>(vertices.size());
    for (int r = 0; r <= rows; ++r) {
      for (int c = 0; c <= columns; ++c) {
        const float u = static_cast<float>(c) / static_cast<float>(columns);
        const float v = static_cast<float>(r) / static_cast<float>(rows);
        const Vector3 position = center + right * ((u - 0.5f) * size.x) + up * ((v - 0.5f) * size.y);
        Add(position, normal, {u, v}, right);
      }
    }
    const int32_t stride = columns + 1;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const int32_t bottomLeft = first + r * stride + c;
        const int32_t bottomRight = bottomLeft + 1;
        const int32_t topLeft = bottomLeft + stride;
        const int32_t topRight = topLeft + 1;
        Triangle(bottomLeft, topRight, bottomRight);
        Triangle(bottomLeft, topLeft, topRight);
      }
    }
  }

  Mesh& Build(std::string name) {
    Mesh& mesh = Mesh::Create(std::move(name));
    mesh.SetVertices(std::move(vertices));
    mesh.SetTriangles(std::move(triangles));
    mesh.SetNormals(std::move(normals));
    mesh.SetUv(std::move(uv));
    mesh.SetTangents(std::move(tangents));
    mesh.RecalculateBounds();
    return mesh;
  }
};

// The point on the unit circle in the xz plane at `angle`; increasing angles
// run from +x toward +z, which is to the right as seen from outside.
Vector3 Around(float angle) { return {std::cos(angle), 0.0f, std::sin(angle)}; }
// The direction of increasing angle there.
Vector3 AroundTangent(float angle) { return {-std::sin(angle), 0.0f, std::cos(angle)}; }

constexpr int kSegments = 24;
constexpr int kSphereRings = 16;

}  // namespace

Mesh& Primitives::Cube() {
  MeshBuilder b;
  const Vector2 size{1.0f, 1.0f};
  const Vector3 x = Vector3::Right(), y = Vector3::Up(), z = Vector3::Forward();
  // normal, right, up: right = cross(normal, up) for a viewer in front.
  b.Face(z * 0.5f, z, -x, y, size, 1, 1);
  b.Face(-z * 0.5f, -z, x, y, size, 1, 1);
  b.Face(x * 0.5f, x, z, y, size, 1, 1);
  b.Face(-x * 0.5f, -x, -z, y, size, 1, 1);
  b.Face(y * 0.5f, y, x, z, size, 1, 1);
  b.Face(-y * 0.5f, -y, x, -z, size, 1, 1);
  return b.Build("Cube");
}

Mesh& Primitives::Plane() {
  MeshBuilder b;
  b.Face(Vector3::Zero(), Vector3::Up(), Vector3::Right(), Vector3::Forward(), {10.0f, 10.0f}, 10, 10);
  return b.Build("Plane");
}

Mesh& Primitives::Quad() {
  MeshBuilder b;
  b.Face(Vector3::Zero(), Vector3::Back(), Vector3::Right(), Vector3::Up(), {1.0f, 1.0f}, 1, 1);
  return b.Build("Quad");
}

Mesh& Primitives::Sphere() {
  MeshBuilder b;
  const float radius = 0.5f;
  // Rings from the south pole (v = 0) to the north pole (v = 1); the seam
  // column is repeated so that u runs from 0 to 1.
  for (int ring = 0; ring <= kSphereRings; ++ring) {
    const float v = static_cast<float>(ring) / kSphereRings;
    const float latitude = (v - 0.5f) * Mathf::PI;
    for (int segment = 0; segment <= kSegments; ++segment) {
      const float u = static_cast<float>(segment) / kSegments;
      const float angle = u * 2.0f * Mathf::PI;
      Vector3 normal = Around(angle) * std::cos(latitude) + Vector3::Up() * std::sin(latitude);
      if (ring == 0) normal = Vector3::Down();
      if (ring == kSphereRings) normal = Vector3::Up();
      b.Add(normal * radius, normal, {u, v}, AroundTangent(angle));
    }
  }
  const int32_t stride = kSegments + 1;
  for (int ring = 0; ring < kSphereRings; ++ring) {
    for (int segment = 0; segment < kSegments; ++segment) {
      const int32_t bottomLeft = ring * stride + segment;
      const int32_t bottomRight = bottomLeft + 1;
      const int32_t topLeft = bottomLeft + stride;
      const int32_t topRight = topLeft + 1;
      // At the poles one edge of the quad collapses: one triangle is enough.
      if (ring != 0) b.Triangle(bottomLeft, topRight, bottomRight);
      if (ring != kSphereRings - 1) b.Triangle(bottomLeft, topLeft, topRight);
    }
  }
  return b.Build("Sphere");
}

Mesh& Primitives::Cylinder() {
  MeshBuilder b;
  const float radius = 0.5f;
  const float halfHeight = 0.5f;
  // The side: a band around y, the seam column repeated.
  for (int ring = 0; ring <= 1; ++ring) {
    for (int segment = 0; segment <= kSegments; ++segment) {
      const float u = static_cast<float>(segment) / kSegments;
      const float angle = u * 2.0f * Mathf::PI;
      const Vector3 normal = Around(angle);
      const float height = ring == 0 ? -halfHeight : halfHeight;
      b.Add(normal * radius + Vector3::Up() * height, normal, {u, static_cast<float>(ring)}, AroundTangent(angle));
    }
  }
  for (int segment = 0; segment < kSegments; ++segment) {
    const int32_t bottomLeft = segment;
    const int32_t bottomRight = segment + 1;
    const int32_t topLeft = bottomLeft + kSegments + 1;
    const int32_t topRight = topLeft + 1;
    b.Triangle(bottomLeft, topRight, bottomRight);
    b.Triangle(bottomLeft, topLeft, topRight);
  }
  // The caps: fans around their centres, mapped flat as seen from outside.
  for (const float side : {1.0f, -1.0f}) {
    const Vector3 normal = Vector3::Up() * side;
    // Top seen from above: right is +x, up is +z. Bottom seen from below: right is -x.
    const Vector3 right = Vector3::Right() * side;
    const Vector3 center = normal * halfHeight;
    auto texcoord = [&](Vector3 p) { return Vector2{0.5f + Vector3::Dot(p, right), 0.5f + p.z}; };
    const int32_t middle = b.Add(center, normal, {0.5f, 0.5f}, right);
    const int32_t first = middle + 1;
    for (int segment = 0; segment < kSegments; ++segment) {
      const Vector3 rim = Around(segment * 2.0f * Mathf::PI / kSegments) * radius;
      b.Add(center + rim, normal, texcoord(rim), right);
    }
    for (int segment = 0; segment < kSegments; ++segment) {
      const int32_t a = first + segment;
      const int32_t next = first + (segment + 1) % kSegments;
      // Angles grow from +x toward +z: counter-clockwise seen from above,
      // clockwise seen from below.
      if (side > 0) {
        b.Triangle(middle, next, a);
      } else {
        b.Triangle(middle, a, next);
      }
    }
  }
  return b.Build("Cylinder");
}

}  // namespace platform
