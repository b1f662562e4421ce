/*
 * Holds the application settings, the scene build list and the start-up hooks. Settings and the
 * build list live in the current context's state, so switching context switches them too. The list
 * of registered hooks is shared by the process, while each context records which of them it has
 * run. Scene loads are checked against the build list here and then handed to the running world.
 */
#include "platform/application.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "engine/core/Context.h"
#include "engine/core/World.h"
#include "platform/log.h"

namespace platform {

namespace {
// An empty optional means no override, and an empty data path means the path is worked out from
// the environment.
struct ApplicationState {
  int targetFrameRate = -1;
  std::optional<bool> debugBuildOverride;
  std::optional<bool> editorOverride;
  std::string persistentDataPath;
  std::vector<std::string> scenes;
  // The start-up hooks that have run in this context.
  std::vector<StartupHooks::Hook> ran;
};

ApplicationState& State() { return engine::Context::Current().State<ApplicationState>(); }

std::vector<std::string>& BuildListStore() { return State().scenes; }

// Process-wide, and a function-local static, so hooks registered from other
// files' static initialisers find it built; each context runs them once.
std::vector<StartupHooks::Hook>& Hooks() {
  static std::vector<StartupHooks::Hook> hooks;
  return hooks;
}
}  // namespace

int Application::TargetFrameRate() { return State().targetFrameRate; }
void Application::SetTargetFrameRate(int framesPerSecond) { State().targetFrameRate = framesPerSecond; }
bool Application::IsEditor() { return State().editorOverride.value_or(false); }
void Application::SetEditorOverride(std::optional<bool> isEditor) { State().editorOverride = isEditor; }
bool Application::IsDebugBuild() {
  if (State().debugBuildOverride) return *State().debugBuildOverride;
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}
void Application::SetDebugBuildOverride(std::optional<bool> isDebugBuild) {
  State().debugBuildOverride = isDebugBuild;
}

// Tries the set path, then XDG_DATA_HOME, then HOME, and last a relative folder. The environment
// is read on each call, and an empty XDG_DATA_HOME is passed over because an empty path is not
// absolute.
std::string Application::PersistentDataPath() {
  if (!State().persistentDataPath.empty()) return State().persistentDataPath;
  namespace fs = std::filesystem;
  // The XDG base directory rules ignore a relative XDG_DATA_HOME.
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && fs::path(dataHome).is_absolute()) return (fs::path(dataHome) / "duoscope").string();
  const char* home = std::getenv("HOME");
  if (home && *home) return (fs::path(home) / ".local" / "share" / "duoscope").string();
  return "duoscope";
}
void Application::SetPersistentDataPath(std::string path) { State().persistentDataPath = std::move(path); }

int Scenes::ActiveBuildIndex() { return engine::World::Current() ? engine::World::Current()->ActiveBuildIndex() : -1; }

void Scenes::Load(int buildIndex) {
  const auto& scenes = BuildListStore();
  // With three scenes listed, 0 to 2 pass. An empty list turns the check off, and any index goes
  // to the world.
  if (!scenes.empty() && (buildIndex < 0 || buildIndex >= static_cast<int>(scenes.size()))) {
    Log::Format("Scene with build index {0} cannot be loaded: the build lists {1} scenes", buildIndex,
                static_cast<int>(scenes.size()));
    return;
  }
  // Without a running world the request is dropped silently.
  if (engine::World::Current()) engine::World::Current()->RequestSceneLoad(buildIndex);
}

const std::vector<std::string>& Scenes::BuildList() { return BuildListStore(); }

void Scenes::SetBuildList(std::vector<std::string> scenes) { BuildListStore() = std::move(scenes); }

// A scene listed twice gives its first index; one not listed gives -1.
int Scenes::BuildIndexOf(std::string_view scene) {
  const auto& scenes = BuildListStore();
  const auto found = std::find(scenes.begin(), scenes.end(), scene);
  return found == scenes.end() ? -1 : static_cast<int>(found - scenes.begin());
}

std::string Scenes::ActiveSceneName() {
  const int index = ActiveBuildIndex();
  const auto& scenes = BuildListStore();
  // The active index can lie outside the list, as when no list was set or a shorter one replaced
  // it; the name is then empty.
  return index >= 0 && index < static_cast<int>(scenes.size()) ? scenes[static_cast<size_t>(index)] : std::string();
}

// Null and repeated hooks are ignored, so registering the same one again is harmless.
void StartupHooks::Register(Hook hook) {
  if (!hook) return;
  auto& hooks = Hooks();
  if (std::find(hooks.begin(), hooks.end(), hook) != hooks.end()) return;
  hooks.push_back(hook);
}

void StartupHooks::RunBeforeFirstScene() {
  // By index: a hook may register another, which then runs in this same call.
  auto& hooks = Hooks();
  std::vector<Hook>& ran = State().ran;
  for (size_t i = 0; i < hooks.size(); ++i) {
    // Copied out, because a hook that registers another may make the vector reallocate.
    const Hook hook = hooks[i];
    if (std::find(ran.begin(), ran.end(), hook) != ran.end()) continue;
    // Recorded before the call, so a hook that throws is not tried again in this context and a
    // nested call does not enter it twice.
    ran.push_back(hook);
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
