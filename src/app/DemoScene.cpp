#include "app/DemoScene.h"

#include "app/GameComponentTypes.h"
#include "app/LevelSupport.h"

namespace app {
namespace demo {
// The text of the demo level (made by the build).
extern const char* const kLevelText;
}  // namespace demo

engine::LoadedLevel BuildDemoScene() {
  engine::RegisterEngineComponentTypes();
  RegisterGameComponentTypes();
  engine::LevelOptions options;
  options.prefabs.emplace(kPlayScreenPrefab, kPlayScreenPrefabText);
  return engine::LoadLevelFromText(demo::kLevelText, "demo.level.json", options);
}

}  // namespace app
