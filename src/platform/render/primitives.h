#pragma once
// Built-in meshes for content and tests. Part of platform/render.h; include that instead.
//
// Each call makes a new engine-owned mesh with normals, texture coordinates,
// tangents (bitangent sign -1) and bounds, wound so that every front face
// looks outward (see platform/mesh.h). Texture coordinates run left to right
// and bottom to top as each face is seen from its front.

#include "platform/mesh.h"

namespace platform {

class Primitives {
 public:
  /// A 1 x 1 x 1 box centred on the origin; 4 vertices per face.
  static Mesh& Cube();
  /// A sphere of diameter 1 centred on the origin, 24 segments around and 16 from pole to pole.
  static Mesh& Sphere();
  /// A cylinder of diameter 1 and height 1 along y, centred on the origin, with caps.
  static Mesh& Cylinder();
  /// 10 x 10 in the xz plane facing +y, 10 x 10 quads.
  static Mesh& Plane();
  /// 1 x 1 in the xy plane facing -z (toward a camera that looks along +z).
  static Mesh& Quad();

  Primitives() = delete;
};

}  // namespace platform
