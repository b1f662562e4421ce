#include "app/LevelSupport.h"

#include <filesystem>

#include "app/AppError.h"
#include "app/GameComponentTypes.h"
#include "engine/level/Level.h"
#include "platform/application.h"
#include "platform/layers.h"

namespace app {
namespace {

void RequireFile(const std::string& level) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(level, error)) throw InputError(level + ": no such level file");
}

void RegisterTypes() {
  engine::RegisterEngineComponentTypes();
  RegisterGameComponentTypes();
}

}  // namespace

bool LevelsAvailable() { return true; }

engine::World::SceneBuilder LevelSceneBuilderFor(const std::string& level) {
  RequireFile(level);
  RegisterTypes();
  platform::Scenes::SetBuildList({level});
  return [build = engine::LevelSceneBuilder()](int index) {
    try {
      build(index);
    } catch (const engine::LevelError& error) {
      throw InputError(error.what());
    }
  };
}

int ValidateLevelFile(const std::string& level, std::ostream& out, std::ostream& err) {
  RequireFile(level);
  RegisterTypes();
  platform::Layers::ResetToDefaults();
  engine::World world;  // levels build their objects aside, in a world of their own
  const std::vector<engine::LevelError> faults = engine::ValidateLevel(level);
  for (const engine::LevelError& fault : faults) err << fault.what() << '\n';
  if (!faults.empty()) {
    err << level << ": " << faults.size() << (faults.size() == 1 ? " fault\n" : " faults\n");
    return 2;
  }
  out << level << ": no faults\n";
  return 0;
}

}  // namespace app
