#pragma once
// The virtual-camera module's frame work: brains place their cameras after
// the after-frame pass, then post-processing computes each camera's focus.
//
// The system keeps handles to every brain and virtual camera made in its
// world, in creation order; destroyed ones drop out at the next placement.

#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "platform/render.h"
#include "platform/vcam.h"

namespace engine {

class CameraSystem final : public WorldSystem {
 public:
  /// The camera system of the running world, or null.
  static CameraSystem* Current();

  void AddBrain(platform::CameraBrain& brain) { _brains.emplace_back(brain); }
  void AddVirtualCamera(platform::VirtualCamera& virtualCamera) { _virtualCameras.emplace_back(virtualCamera); }

  /// The virtual camera a brain with this culling mask shows (see CameraBrain), or null.
  platform::VirtualCamera* Choose(int32_t cullingMask) const;

  void PlaceCameras() override;
  void SceneUnloading() override;

 private:
  void Prune();

  std::vector<platform::Ref<platform::CameraBrain>> _brains;
  std::vector<platform::Ref<platform::VirtualCamera>> _virtualCameras;
  // This frame's (camera, virtual camera) pairs; kept to reuse its storage.
  std::vector<std::pair<platform::Camera*, platform::VirtualCamera*>> _shown;
};

}  // namespace engine
