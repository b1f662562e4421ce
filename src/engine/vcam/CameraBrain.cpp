/*
 * Adds each brain to the running world's camera system on creation and asks that system which
 * virtual camera the brain shows.
 */
#include "engine/vcam/CameraSystem.h"
#include "platform/render.h"
#include "platform/vcam.h"

namespace platform {

DUOSCOPE_DEFINE_COMPONENT(CameraBrain)

void CameraBrain::Reflect(TypeBuilder<CameraBrain>& type) {
  type.ReadOnlyProperty("activeVirtualCamera", &CameraBrain::ActiveVirtualCameraRef);
}

void CameraBrain::OnCreate() {
  if (auto* system = engine::CameraSystem::Current()) system->AddBrain(*this);
}

Camera* CameraBrain::OutputCamera() const { return GetComponent<Camera>(); }

VirtualCamera* CameraBrain::ActiveVirtualCamera() const {
  const auto* system = engine::CameraSystem::Current();
  if (!system) return nullptr;
  const Camera* camera = OutputCamera();
  // Without a camera the mask is -1, all bits set, so no layer is filtered out.
  return system->Choose(camera ? camera->CullingMask() : -1);
}

}  // namespace platform
