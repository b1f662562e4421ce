/*
 * Turns level text into a plan with its list of faults, then either builds the plan or reports the
 * list. Loading and validating share the Plan helper: loading throws the first fault and calls
 * BuildLevel only when there is none, while validating returns the whole list and builds nothing.
 * Failures to read the level file itself also become LevelError, so callers handle one type. The
 * path helpers word the places that faults name.
 */
#include "engine/level/Level.h"

#include "engine/level/ContentFiles.h"
#include "engine/level/Excerpt.h"
#include "engine/level/LevelPlan.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// An empty path drops out with its separator: "a.json", "Model", "bad" gives "a.json: Model: bad",
// and without the path "a.json: bad".
std::string FullText(const std::string& file, const std::string& path, const std::string& message) {
  return file + ": " + (path.empty() ? "" : path + ": ") + message;
}

std::string ReadLevelText(const std::string& path) {
  try {
    return level::ReadBounded(path, LevelLimits::kMaxLevelBytes);
  } catch (const level::ContentPathError& error) {
    throw LevelError(path, "", error.what());
  }
}

std::vector<LevelError> Plan(std::string_view text, const std::string& fileName, const LevelOptions& options,
                             level::LevelPlan& plan) {
  level::Faults faults(fileName);
  level::ReadLevelPlan(text, level::ContentRootFor(fileName, options), options, plan, faults);
  return std::move(faults.List());
}

}  // namespace

// The base class is initialised first, so FullText still reads the three strings before they are
// moved into the members.
LevelError::LevelError(std::string file, std::string path, std::string message)
    : std::runtime_error(FullText(file, path, message)),
      _file(std::move(file)),
      _path(std::move(path)),
      _message(std::move(message)) {}

namespace level {

// A component from the model has no list index and reads "Model/Wheel/MeshFilter"; a listed one
// reads "Model/Wheel/components[1] (Spinner)".
std::string ComponentPath(const ObjectPlan& object, const ComponentPlan& component) {
  std::string path = object.path;
  if (component.listIndex == ComponentPlan::kFromModel) {
    path += '/';
    path += component.type->name;
    return path;
  }
  path += "/components[";
  path += std::to_string(component.listIndex);
  path += "] (";
  path += Excerpt(component.type->name);
  path += ')';
  return path;
}

// A non-empty owner replaces the component's path: owner "objects[8].overrides.rig" with key
// "speed" gives "objects[8].overrides.rig.speed".
std::string MemberPath(const ObjectPlan& object, const ComponentPlan& component, const MemberPlan& member) {
  std::string path = member.owner.empty() ? ComponentPath(object, component) : member.owner;
  path += '.';
  path += Excerpt(member.key);
  return path;
}

fs::path ContentRootFor(const std::string& levelFile, const LevelOptions& options) {
  if (!options.contentRoot.empty()) return fs::absolute(options.contentRoot).lexically_normal();
  // Made absolute first, so that a bare "a.json" still has a folder whose name can be compared
  // with "levels".
  const fs::path folder = fs::absolute(levelFile).lexically_normal().parent_path();
  return folder.filename() == "levels" ? folder.parent_path() : folder;
}

}  // namespace level

LoadedLevel LoadLevelFromText(std::string_view text, const std::string& fileName, const LevelOptions& options) {
  level::LevelPlan plan;
  std::vector<LevelError> faults = Plan(text, fileName, options, plan);
  if (!faults.empty()) throw faults.front();
  return level::BuildLevel(plan, fileName, options);
}

LoadedLevel LoadLevel(const std::string& path, const LevelOptions& options) {
  return LoadLevelFromText(ReadLevelText(path), path, options);
}

std::vector<LevelError> ValidateLevelText(std::string_view text, const std::string& fileName,
                                          const LevelOptions& options) {
  level::LevelPlan plan;
  return Plan(text, fileName, options, plan);
}

std::vector<LevelError> ValidateLevel(const std::string& path, const LevelOptions& options) {
  std::string text;
  try {
    text = ReadLevelText(path);
  } catch (const LevelError& error) {
    // An unreadable file is returned as the single fault instead of being thrown.
    return {error};
  }
  return ValidateLevelText(text, path, options);
}

std::vector<std::string> LoadBuild(const std::string& path) {
  // Read before the build list is set, so a build file that throws leaves the old list in place.
  std::vector<std::string> levels = level::ReadBuildFile(path);
  platform::Scenes::SetBuildList(levels);
  return levels;
}

std::vector<platform::ContentFault> CheckContent(const LoadedLevel& level) {
  std::vector<platform::ContentFault> faults;
  std::vector<platform::Component*> components;
  for (const auto& root : level.roots) {
    // A root may have been destroyed since the level was loaded.
    if (!root) continue;
    components.clear();
    root->GetComponentsInChildren(components, true);
    for (const platform::Component* component : components) component->CheckContent(faults);
  }
  return faults;
}

World::SceneBuilder LevelSceneBuilder(LevelOptions options, LevelLoaded loaded) {
  // The options and the callback are moved into the lambda, so the builder depends on no caller's
  // variables; the build list is looked up at each call.
  return [options = std::move(options), loaded = std::move(loaded)](int buildIndex) {
    const auto& levels = platform::Scenes::BuildList();
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= levels.size()) {
      throw LevelError("build", "", "no level has the build index " + std::to_string(buildIndex));
    }
    const LoadedLevel level = LoadLevel(levels[static_cast<size_t>(buildIndex)], options);
    if (loaded) loaded(level);
  };
}

}  // namespace engine
