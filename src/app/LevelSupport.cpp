#include "app/LevelSupport.h"

#include <filesystem>

#include "app/AppError.h"
#include "app/FileChecks.h"
#include "app/GameComponentTypes.h"
#include "app/Session.h"
#include "camera/CameraHolder.h"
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

using Mode = Duoscope::DuoscopeUIHandler::CameraMovementMode;

// The modes whose rig may pass through the model; the others need the rig's trigger.
bool AllowsPenetrating(Mode mode) {
  return mode == Mode::OrbitalAroundAxisYInRoom || mode == Mode::OrbitalAroundAxisYWithFixedCameraDirection ||
         mode == Mode::OrbitalAroundAxisYWithTiltableCameraDirection || mode == Mode::Free;
}

// Faults that the loader's format checks cannot see: what the play scene
// needs of the objects, as the controller, the rig and the parts use them.
std::vector<std::string> PlayFaults(const engine::World& world) {
  using platform::Layers;
  const int32_t def = Layers::NameToLayer("Default");
  const int32_t cam1 = Layers::NameToLayer("Cam1");
  const int32_t cam2 = Layers::NameToLayer("Cam2");
  const int32_t hidden = Layers::NameToLayer("Hidden");
  std::vector<std::string> faults;
  auto fault = [&](const platform::SceneObject& object, const std::string& what) {
    faults.push_back(Session::PathOf(object) + ": " + what);
  };

  std::vector<Duoscope::DifferentPart*> parts;
  std::vector<Duoscope::DuoscopeUIHandler*> handlers;
  bool hasEventSystem = false;
  for (platform::Component* component : world.AllComponents()) {
    if (auto* part = dynamic_cast<Duoscope::DifferentPart*>(component)) parts.push_back(part);
    if (auto* handler = dynamic_cast<Duoscope::DuoscopeUIHandler*>(component)) handlers.push_back(handler);
    if (dynamic_cast<platform::EventSystem*>(component)) hasEventSystem = true;
  }

  for (Duoscope::DifferentPart* part : parts) {
    const platform::SceneObject& object = part->GetSceneObject();
    if (!object.GetComponent<platform::MeshFilter>()) fault(object, "difference part without a MeshFilter");
    if (!object.GetComponent<platform::Renderer>()) fault(object, "difference part without a renderer");
    if (!object.GetComponent<platform::Collider>()) fault(object, "difference part without a collider");
    if (object.Layer() != cam1 && object.Layer() != cam2) {
      fault(object, "difference part on layer \"" + Layers::LayerToName(object.Layer()) + "\", not \"Cam1\" or \"Cam2\"");
    }
    if (const Duoscope::DifferentPart* other = part->counterpart.Get()) {
      if (other->GetSceneObject().Layer() == object.Layer()) {
        fault(object, "counterpart " + Session::PathOf(other->GetSceneObject()) + " is on the same layer");
      }
    }
  }

  if (handlers.empty()) faults.push_back("no DuoscopeUIHandler: the level has no play-screen controller");
  for (Duoscope::DuoscopeUIHandler* handler : handlers) {
    const platform::SceneObject& object = handler->GetSceneObject();
    if (!handler->target) fault(object, "DuoscopeUIHandler.target is missing");
    if (!handler->separator) fault(object, "DuoscopeUIHandler.separator is missing");
    if (handler->switchSceneTestButton && !hasEventSystem) {
      fault(object, "DuoscopeUIHandler.switchSceneTestButton is set, but no EventSystem passes it the pointer");
    }
    Duoscope::CameraHolder* rig = handler->cameraHolder.Get();
    if (!rig) {
      fault(object, "DuoscopeUIHandler.cameraHolder is missing");
      continue;
    }
    const platform::SceneObject& rigObject = rig->GetSceneObject();
    if (!AllowsPenetrating(handler->cameraMovementMode)) {
      const auto* collider = rigObject.GetComponent<platform::Collider>();
      if (!collider || !collider->IsTrigger() || !rigObject.GetComponent<platform::Rigidbody>()) {
        fault(rigObject, std::string("the rig needs a trigger collider and a rigid body in mode ") +
                             std::string(platform::EnumName(handler->cameraMovementMode)));
      }
    }
    // One camera per view layer under the rig, each seeing "Default" and its own layer only.
    std::vector<platform::Camera*> cameras;
    rigObject.GetComponentsInChildren(cameras, true);
    for (const auto& [layer, other] : {std::pair{cam1, cam2}, std::pair{cam2, cam1}}) {
      const std::string name = Layers::LayerToName(layer);
      int found = 0;
      for (platform::Camera* camera : cameras) {
        if (camera->GetSceneObject().Layer() != layer) continue;
        ++found;
        const int32_t mask = camera->CullingMask();
        auto has = [mask](int32_t bit) { return ((mask >> bit) & 1) != 0; };
        const bool sees = has(def) && has(layer);
        const bool blind = !has(other) && !has(hidden);
        if (!sees || !blind) {
          fault(camera->GetSceneObject(), "culling mask must take in \"Default\" and \"" + name +
                                              "\" and leave out \"" + Layers::LayerToName(other) + "\" and \"Hidden\"");
        }
      }
      if (found != 1) {
        fault(rigObject, "the rig needs one camera on layer \"" + name + "\", it has " + std::to_string(found));
      }
    }
  }
  if (parts.empty()) faults.push_back("no difference parts: the level can never be finished");
  return faults;
}

}  // namespace

std::string DefaultBuildFile() {
  std::error_code error;
  return std::filesystem::is_regular_file(kDefaultBuildFile, error) ? std::string(kDefaultBuildFile) : std::string();
}

engine::World::SceneBuilder BuildSceneBuilderFor(const std::string& build) {
  RegisterTypes();
  try {
    engine::LoadBuild(build);
  } catch (const engine::LevelError& error) {
    throw InputError(error.what());
  }
  return Guarded(engine::LevelSceneBuilder());
}

bool LevelsAvailable() { return true; }

engine::World::SceneBuilder LevelSceneBuilderFor(const std::string& level) {
  RequireRegularFile(level, "level file");
  RegisterTypes();
  platform::Scenes::SetBuildList({level});
  return Guarded(engine::LevelSceneBuilder());
}

int ValidateLevelFile(const std::string& level, const ValidateOptions& options, std::ostream& out,
                      std::ostream& err) {
  RequireRegularFile(level, "level file");
  RegisterTypes();
  platform::Layers::ResetToDefaults();
  std::vector<std::string> playFaults;
  {
    engine::World world;  // levels build their objects aside, in a world of their own
    const std::vector<engine::LevelError> faults = engine::ValidateLevel(level);
    for (const engine::LevelError& fault : faults) err << fault.what() << '\n';
    if (!faults.empty()) {
      err << level << ": " << faults.size() << (faults.size() == 1 ? " fault\n" : " faults\n");
      return 2;
    }
    // The format is sound: load it to check what play needs of it.
    try {
      engine::LoadLevel(level);
      playFaults = PlayFaults(world);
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

std::vector<UnfairDifference> StartingViewFairness(const std::string& level, const FairnessRules& rules) {
  const int width = platform::Screen::Width();
  const int height = platform::Screen::Height();
  platform::Screen::SetSize(FairnessRules::kScreenWidth, FairnessRules::kScreenHeight);
  std::vector<UnfairDifference> unfair;
  {
    SessionSettings settings;
    settings.level = level;
    settings.seed = kRepeatableSeed;
    settings.screens = false;
    Session session(settings);
    // The first frame places the rig where the level starts.
    session.Step(1.0 / 60.0);
    unfair = CheckFairness(session, rules);
  }
  platform::Screen::SetSize(width, height);
  return unfair;
}

}  // namespace app
