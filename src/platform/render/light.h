#pragma once
// Lights. Part of platform/render.h; include that instead.
//
// A directional light shines along its transform's forward axis from
// infinitely far away; only its rotation matters.

#include <cstdint>

#include "platform/math.h"
#include "platform/reflection.h"
#include "platform/scene.h"

namespace platform {

class Light final : public Component {
  DUOSCOPE_COMPONENT(Light, Component)
 public:
  enum class Type : int32_t { Directional = 1 };
  DUOSCOPE_ENUM_NAMES(Type, Directional)

  Light() = default;

  Type type = Type::Directional;
  Color color = Color::White();
  /// Multiplies the colour.
  float intensity = 1.0f;
  /// Layers this light lights (every layer by default).
  int32_t cullingMask = -1;

  /// The direction the light travels in world space.
  Vector3 Direction() const;

 protected:
  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace platform
