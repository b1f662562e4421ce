#include "app/LevelSupport.h"

#include <filesystem>

#include "app/AppError.h"
#include "app/FileChecks.h"
#include "app/GameComponentTypes.h"
#include "app/Session.h"
#include "engine/core/Context.h"
#include "engine/level/Level.h"
#include "input/DuoscopeUIHandler.h"
#include "platform/application.h"
#include "platform/enum.h"
#include "platform/layers.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/screen.h"
#include "platform/ui.h"
#include "puzzle/DifferentPart.h"

namespace app {
namespace {

void RegisterTypes() {
  engine::RegisterEngineComponentTypes();
  RegisterGameComponentTypes();
}

// Wraps a level builder so that its faults surface as bad input.
engine::World::SceneBuilder Guarded(engine::World::SceneBuilder build) {
  return [build = std::move(build)](int index) {
    try {
      build(index);
    } catch (const engine::LevelError& error) {
      throw InputError(error.what());
    }
  };
}

}  // namespace

std::string DefaultBuildFile() {
  std::error_code error;
  return std::filesystem::is_regular_file(kDefaultBuildFile, error) ? std::string(kDefaultBuildFile) : std::string();
}

engine::World::SceneBuilder BuildSceneBuilderFor(const std::string& build, engine::LevelLoaded loaded) {
  RegisterTypes();
  try {
    engine::LoadBuild(build);
  } catch (const engine::LevelError& error) {
    throw InputError(error.what());
  }
  return Guarded(engine::LevelSceneBuilder({}, std::move(loaded)));
}

bool LevelsAvailable() { return true; }

engine::World::SceneBuilder LevelSceneBuilderFor(const std::string& level, engine::LevelLoaded loaded) {
  RequireRegularFile(level, "level file");
  RegisterTypes();
  platform::Scenes::SetBuildList({level});
  return Guarded(engine::LevelSceneBuilder({}, std::move(loaded)));
}

int ValidateLevelFile(const std::string& level, const ValidateOptions& options, std::ostream& out,
                      std::ostream& err) {
  RequireRegularFile(level, "level file");
  RegisterTypes();
  platform::Layers::ResetToDefaults();
  // The format check builds nothing, so it needs no world.
  const std::vector<engine::LevelError> faults = engine::ValidateLevel(level);
  for (const engine::LevelError& fault : faults) err << fault.what() << '\n';
  if (!faults.empty()) {
    err << level << ": " << faults.size() << (faults.size() == 1 ? " fault\n" : " faults\n");
    return 2;
  }
  std::vector<std::string> playFaults;
  {
    // Levels build their objects aside, in a context and world of their own.
    engine::ScopedContext context;
    engine::World world;
    // The format is sound: load it, and let each component say what it needs
    // of the rest. The program plays a level through the controller it finds
    // by its id.
    try {
      const engine::LoadedLevel loaded = engine::LoadLevel(level);
      auto controller = loaded.byId.find(kPlayScreenId);
      if (controller == loaded.byId.end() || !dynamic_cast<Duoscope::DuoscopeUIHandler*>(controller->second.Get())) {
        playFaults.push_back(std::string("no DuoscopeUIHandler has the id \"") + kPlayScreenId +
                             "\": the level has no play-screen controller");
      }
      for (const platform::ContentFault& fault : engine::CheckContent(loaded)) {
        playFaults.push_back((fault.object ? Session::PathOf(*fault.object) + ": " : std::string()) + fault.message);
      }
    } catch (const engine::LevelError& error) {
      playFaults.push_back(error.what());
    }
    world.ClearScene();
  }
  for (const std::string& fault : playFaults) err << level << ": " << fault << '\n';
  if (!playFaults.empty()) {
    err << level << ": " << playFaults.size() << (playFaults.size() == 1 ? " fault\n" : " faults\n");
    return 2;
  }
  // Playable: judge each difference from where the level starts.
  const std::vector<UnfairDifference> unfair = StartingViewFairness(level, options.rules);
  const char* kind = options.strict ? "" : "warning: ";
  for (const UnfairDifference& difference : unfair) {
    err << level << ": " << kind << difference.path << ": " << difference.why << '\n';
  }
  const std::string count = std::to_string(unfair.size()) + (unfair.size() == 1 ? " unfair difference" : " unfair differences");
  if (!unfair.empty() && options.strict) {
    err << level << ": " << unfair.size() << (unfair.size() == 1 ? " fault\n" : " faults\n");
    return 2;
  }
  out << level << ": no faults" << (unfair.empty() ? "" : ", " + count + " (warnings)") << '\n';
  return 0;
}

void JudgeStartingView(const std::string& level, const std::function<void(Session&)>& judge) {
  // Played aside: the screen size set here goes with the context.
  engine::ScopedContext context;
  platform::Screen::SetSize(FairnessRules::kScreenWidth, FairnessRules::kScreenHeight);
  SessionSettings settings;
  settings.level = level;
  settings.seed = kRepeatableSeed;
  settings.screens = false;
  Session session(settings);
  // The first frame places the rig where the level starts.
  session.Step(1.0 / 60.0);
  judge(session);
}

std::vector<UnfairDifference> StartingViewFairness(const std::string& level, const FairnessRules& rules) {
  std::vector<UnfairDifference> unfair;
  JudgeStartingView(level, [&](Session& session) { unfair = CheckFairness(session, rules); });
  return unfair;
}

}  // namespace app
