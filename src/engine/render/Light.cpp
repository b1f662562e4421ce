/*
 * Enters a light in the renderer's list at creation and takes it out at destruction, so a frame
 * finds it without searching the world.
 */
#include "platform/render/light.h"

#include "engine/render/Drawables.h"

namespace platform {

DUOSCOPE_DEFINE_COMPONENT(Light)

void Light::Reflect(TypeBuilder<Light>& type) {
  type.Field("type", &Light::type)
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("cullingMask", &Light::cullingMask);
}

// Follows the transform, so turning the object turns the light.
Vector3 Light::Direction() const { return GetTransform().Forward(); }

void Light::OnCreate() { engine::Lights().Add(*this); }

void Light::OnDestroy() { engine::Lights().Remove(*this); }

}  // namespace platform
