/*
 * Picks a virtual camera for each brain and moves the brain's camera to its computed state.
 * PlaceCameras works in two passes: the first places cameras and records the pairs in _shown, the
 * second sets focus from those pairs. Brains and virtual cameras register themselves, and Prune
 * drops dead handles before a placement.
 */
#include "engine/vcam/CameraSystem.h"

#include <algorithm>

#include "engine/vcam/VcamAccess.h"

namespace engine {

using platform::Camera;
using platform::CameraBrain;
using platform::PostProcessingExtension;
using platform::VcamAccess;
using platform::VirtualCamera;

std::unique_ptr<WorldSystem> MakeCameraSystem() { return std::make_unique<CameraSystem>(); }

CameraSystem* CameraSystem::Current() {
  World* world = World::Current();
  return world ? world->FindSystem<CameraSystem>() : nullptr;
}

VirtualCamera* CameraSystem::Choose(int32_t cullingMask) const {
  VirtualCamera* best = nullptr;
  for (const auto& ref : _virtualCameras) {
    VirtualCamera* candidate = ref.Get();
    if (!candidate || !candidate->IsActiveAndEnabled()) continue;
    const int32_t layer = candidate->GetSceneObject().Layer();
    // Unsigned, so the shift brings in zeros. A mask of 5 lets layers 0 and 2 through.
    if (((static_cast<uint32_t>(cullingMask) >> layer) & 1u) == 0) continue;
    // Highest priority wins. On a tie the one enabled last wins, whatever the creation order.
    if (!best || candidate->Priority() > best->Priority() ||
        (candidate->Priority() == best->Priority() &&
         VcamAccess::EnableSequence(*candidate) > VcamAccess::EnableSequence(*best))) {
      best = candidate;
    }
  }
  return best;
}

void CameraSystem::PlaceCameras() {
  // Must run before the loop, which relies on brain indices staying put while stages run.
  Prune();
  const World* world = World::Current();
  const float deltaTime = world ? world->FrameDuration() : 0.0f;
  const int frame = world ? world->FrameCount() : 0;

  // A stage may add brains or virtual cameras: iterate by index over this
  // frame's count, and re-read each handle.
  _shown.clear();
  const size_t brainCount = _brains.size();
  for (size_t i = 0; i < brainCount; ++i) {
    CameraBrain* brain = _brains[i].Get();
    if (!brain || !brain->IsActiveAndEnabled()) continue;
    World::Guard(*brain, "place camera", [&] {
      Camera* camera = brain->OutputCamera();
      VirtualCamera* virtualCamera = camera ? Choose(camera->CullingMask()) : nullptr;
      // With nothing to show, the camera keeps its present placement.
      if (!virtualCamera) return;
      // The state is computed once a frame, so a second brain showing the same virtual camera
      // reuses the state made with the first brain's camera.
      const platform::VirtualCameraState& state = VcamAccess::UpdateState(*virtualCamera, *camera, deltaTime, frame);
      platform::Transform& placement = camera->GetTransform();
      placement.SetPosition(state.position);
      placement.SetRotation(state.orientation);
      _shown.emplace_back(camera, virtualCamera);
    });
  }

  // Focus after every camera is placed: it measures from the camera.
  for (const auto& [camera, virtualCamera] : _shown) {
    // These are raw pointers, and a stage run for a later brain may have destroyed either object
    // since the pair was recorded.
    if (camera->IsDestroyed() || virtualCamera->IsDestroyed()) continue;
    auto* extension = virtualCamera->GetComponent<PostProcessingExtension>();
    if (!extension || !extension->IsActiveAndEnabled()) continue;
    World::Guard(*extension, "focus", [&, &camera = camera, &virtualCamera = virtualCamera] {
      VcamAccess::ApplyFocus(*extension, *camera, *virtualCamera);
    });
  }
}

void CameraSystem::SceneUnloading() {
  _brains.clear();
  _virtualCameras.clear();
  _shown.clear();
}

void CameraSystem::Prune() {
  std::erase_if(_brains, [](const auto& brain) { return !brain; });
  std::erase_if(_virtualCameras, [](const auto& virtualCamera) { return !virtualCamera; });
}

}  // namespace engine
