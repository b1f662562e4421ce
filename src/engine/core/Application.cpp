#include "platform/application.h"

#include "engine/core/World.h"

namespace platform {

namespace {
int gTargetFrameRate = -1;
}  // namespace

int Application::TargetFrameRate() { return gTargetFrameRate; }
void Application::SetTargetFrameRate(int framesPerSecond) { gTargetFrameRate = framesPerSecond; }
bool Application::IsDebugBuild() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

int Scenes::ActiveBuildIndex() { return engine::World::Current() ? engine::World::Current()->ActiveBuildIndex() : -1; }
void Scenes::Load(int buildIndex) {
  if (engine::World::Current()) engine::World::Current()->RequestSceneLoad(buildIndex);
}

}  // namespace platform
