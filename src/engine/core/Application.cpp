#include "platform/application.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "engine/core/World.h"
#include "platform/log.h"

namespace platform {

namespace {
int gTargetFrameRate = -1;
std::optional<bool> gDebugBuildOverride;
std::optional<bool> gEditorOverride;
std::string gPersistentDataPath;

std::vector<std::string>& BuildListStore() {
  static std::vector<std::string> scenes;
  return scenes;
}

struct HookEntry {
  StartupHooks::Hook hook;
  bool ran;
};

// A function-local static, so hooks registered from other files' static
// initialisers find it built.
std::vector<HookEntry>& Hooks() {
  static std::vector<HookEntry> hooks;
  return hooks;
}
}  // namespace

int Application::TargetFrameRate() { return gTargetFrameRate; }
void Application::SetTargetFrameRate(int framesPerSecond) { gTargetFrameRate = framesPerSecond; }
bool Application::IsEditor() { return gEditorOverride.value_or(false); }
void Application::SetEditorOverride(std::optional<bool> isEditor) { gEditorOverride = isEditor; }
bool Application::IsDebugBuild() {
  if (gDebugBuildOverride) return *gDebugBuildOverride;
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}
void Application::SetDebugBuildOverride(std::optional<bool> isDebugBuild) { gDebugBuildOverride = isDebugBuild; }

std::string Application::PersistentDataPath() {
  if (!gPersistentDataPath.empty()) return gPersistentDataPath;
  namespace fs = std::filesystem;
  // The XDG base directory rules ignore a relative XDG_DATA_HOME.
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && fs::path(dataHome).is_absolute()) return (fs::path(dataHome) / "duoscope").string();
  const char* home = std::getenv("HOME");
  if (home && *home) return (fs::path(home) / ".local" / "share" / "duoscope").string();
  return "duoscope";
}
void Application::SetPersistentDataPath(std::string path) { gPersistentDataPath = std::move(path); }

int Scenes::ActiveBuildIndex() { return engine::World::Current() ? engine::World::Current()->ActiveBuildIndex() : -1; }

void Scenes::Load(int buildIndex) {
  const auto& scenes = BuildListStore();
  if (!scenes.empty() && (buildIndex < 0 || buildIndex >= static_cast<int>(scenes.size()))) {
    Log::Format("Scene with build index {0} cannot be loaded: the build lists {1} scenes", buildIndex,
                static_cast<int>(scenes.size()));
    return;
  }
  if (engine::World::Current()) engine::World::Current()->RequestSceneLoad(buildIndex);
}

const std::vector<std::string>& Scenes::BuildList() { return BuildListStore(); }

void Scenes::SetBuildList(std::vector<std::string> scenes) { BuildListStore() = std::move(scenes); }

int Scenes::BuildIndexOf(std::string_view scene) {
  const auto& scenes = BuildListStore();
  const auto found = std::find(scenes.begin(), scenes.end(), scene);
  return found == scenes.end() ? -1 : static_cast<int>(found - scenes.begin());
}

std::string Scenes::ActiveSceneName() {
  const int index = ActiveBuildIndex();
  const auto& scenes = BuildListStore();
  return index >= 0 && index < static_cast<int>(scenes.size()) ? scenes[static_cast<size_t>(index)] : std::string();
}

void StartupHooks::Register(Hook hook) {
  if (!hook) return;
  auto& hooks = Hooks();
  if (std::any_of(hooks.begin(), hooks.end(), [&](const HookEntry& e) { return e.hook == hook; })) return;
  hooks.push_back({hook, false});
}

void StartupHooks::RunBeforeFirstScene() {
  // By index: a hook may register another, which then runs in this same call.
  auto& hooks = Hooks();
  for (size_t i = 0; i < hooks.size(); ++i) {
    if (hooks[i].ran) continue;
    hooks[i].ran = true;
    const Hook hook = hooks[i].hook;
    try {
      hook();
    } catch (const std::exception& error) {
      Log::Format("Exception in a start-up hook: {0}", error.what());
    } catch (...) {
      Log::Info("Exception in a start-up hook: unknown error");
    }
  }
}

}  // namespace platform
