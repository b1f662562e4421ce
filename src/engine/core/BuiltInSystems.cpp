// The engine modules that every world runs, in the order they join the frame.

#include "engine/core/World.h"

namespace engine {

// Each is defined in its module's folder; a module with nothing to do per
// frame returns null.
std::unique_ptr<WorldSystem> MakePhysicsSystem();
std::unique_ptr<WorldSystem> MakeSceneContentSystem();
std::unique_ptr<WorldSystem> MakeTweenSystem();
std::unique_ptr<WorldSystem> MakeCameraSystem();

std::vector<std::unique_ptr<WorldSystem>> MakeBuiltInSystems() {
  std::vector<std::unique_ptr<WorldSystem>> systems;
  for (auto make : {MakePhysicsSystem, MakeSceneContentSystem, MakeTweenSystem, MakeCameraSystem}) {
    if (auto system = make()) systems.push_back(std::move(system));
  }
  return systems;
}

}  // namespace engine
