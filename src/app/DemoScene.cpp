#include "app/DemoScene.h"

#include "app/GameComponentTypes.h"
#include "app/LevelSupport.h"

namespace app {
namespace demo {
// The texts of the demo level and of the prefab it includes (made by the build).
extern const char* const kLevelText;
extern const char* const kPlayScreenPrefabText;
}  // namespace demo

engine::LoadedLevel BuildDemoScene() {
  engine::RegisterEngineComponentTypes();
  RegisterGameComponentTypes();
  engine::LevelOptions options;
  options.prefabs.emplace("prefabs/play-screen.prefab.json", demo::kPlayScreenPrefabText);
  return engine::LoadLevelFromText(demo::kLevelText, "demo.level.json", options);
}

}  // namespace app
