#pragma once
// SimpleWater: builds a flat grid of xSize x ySize unit quads at y = 0, with
// its corner at the object's origin, columns along +x and rows along +z, and
// shows it through the object's mesh filter. The quads face up.
//
// Lifetimes: each generation makes a new engine-owned mesh named
// "Procedural Grid"; the previous one is no longer referenced here.

#include <cstdint>
#include <vector>

#include "platform/engine.h"
#include "platform/render.h"

namespace Duoscope {

class SimpleWater final : public platform::Component {
  DUOSCOPE_COMPONENT(SimpleWater, platform::Component)
 public:
  /// Quads along the local x axis and along the local z axis; a size below 1
  /// gives an empty mesh.
  int32_t xSize = 0;
  int32_t ySize = 0;
  /// The vertex positions of the last generated mesh.
  std::vector<platform::Vector3> vertices;
  /// The last generated mesh.
  platform::Ref<platform::Mesh> mesh;

 protected:
  void OnBeforeFirstFrame() override { Generate(); }

 private:
  void Generate();
};

}  // namespace Duoscope
