/*
 * Lists the levels on offer and gives each a progress key and a name to show. The key comes from
 * the path alone, while the name is found on first demand, because it may mean reading the level
 * file. Name and NameAfter fill the same slot, and whichever comes first settles it.
 */
#include "app/screens/LevelCatalog.h"

#include <cctype>
#include <filesystem>

#include "app/GameComponentTypes.h"
#include "engine/level/ContentFiles.h"
#include "engine/level/Level.h"
#include "engine/level/LevelPlan.h"
#include "input/DuoscopeUIHandler.h"
#include "platform/application.h"

namespace app::screens {
namespace {

namespace fs = std::filesystem;

// Searches depth first, an object before its children. The result points into the plan and is
// valid only as long as the plan is.
const engine::level::ComponentPlan* FindController(const engine::level::ObjectPlan& object) {
  for (const auto& component : object.components) {
    if (component.type == &Duoscope::DuoscopeUIHandler::StaticType()) return &component;
  }
  for (const auto& child : object.children) {
    if (const auto* found = FindController(*child)) return found;
  }
  return nullptr;
}

// The name of the model the level's controller works on: what the level shows.
std::string ModelNameOf(const std::string& file) {
  try {
    const std::string text = engine::level::ReadBounded(file, engine::LevelLimits::kMaxLevelBytes);
    engine::level::LevelPlan plan;
    engine::level::Faults faults(file);
    engine::level::ReadLevelPlan(text, engine::level::ContentRootFor(file, {}), {}, plan, faults);
    for (const auto& root : plan.roots) {
      const engine::level::ComponentPlan* controller = FindController(*root);
      if (!controller) continue;
      for (const auto& member : controller->members) {
        if (member.member && member.member->name == "target" && member.value.ref.object) {
          // Returned as a copy, since the plan ends with this function.
          return member.value.ref.object->name;
        }
      }
    }
  } catch (const std::exception&) {
    // Named after the file below.
  }
  // Empty tells Name to fall back on the file's name.
  return {};
}

}  // namespace

// Keeps the last folder and the file name: "content/levels/house.json" gives "levels/house.json",
// a bare "house.json" stays as it is. Forward slashes make the key the same on every platform.
// Files that agree in both parts share one key.
std::string ProgressKeyOf(const std::string& file) {
  const fs::path path = fs::path(file).lexically_normal();
  const fs::path folder = path.parent_path().filename();
  return folder.empty() ? path.filename().string() : (folder / path.filename()).generic_string();
}

std::string WordsOf(const std::string& name) {
  std::string words;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '-' || c == '_' || c == ' ') {
      if (!words.empty() && words.back() != ' ') words += ' ';
      continue;
    }
    // A word starts after a separator or where a capital follows a small letter: "old-houseRed2"
    // becomes "Old House Red2", while "ABCHouse" stays whole.
    const bool startsWord = words.empty() || words.back() == ' ' ||
                            (std::isupper(c) && i > 0 && std::islower(static_cast<unsigned char>(name[i - 1])));
    if (startsWord && !words.empty() && words.back() != ' ') words += ' ';
    words += static_cast<char>(startsWord ? std::toupper(c) : c);
  }
  return words;
}

const std::string& LevelEntry::Name() const {
  if (!name) {
    // The types are registered before the plan is read, as the search in it goes by component
    // type.
    engine::RegisterEngineComponentTypes();
    RegisterGameComponentTypes();
    std::string model = ModelNameOf(file);
    if (model.empty()) {
      const std::string stem = fs::path(file).filename().string();
      // Cut at the first dot: "house.level.json" gives "house".
      model = stem.substr(0, stem.find('.'));
    }
    name = WordsOf(model);
  }
  return *name;
}

void LevelEntry::NameAfter(const std::string& model) const {
  // A name already settled is kept, so a level does not change its name between screens.
  if (!name && !model.empty()) name = WordsOf(model);
}

std::vector<LevelEntry> CatalogOfBuild() {
  std::vector<LevelEntry> levels;
  // The order of the build list is kept, because a level's place here serves as its build index.
  // The name stays unset, so no file is read yet.
  for (const std::string& file : platform::Scenes::BuildList()) levels.push_back({file, ProgressKeyOf(file), {}});
  return levels;
}

// The name is given, so Name never looks for a file.
std::vector<LevelEntry> DemoCatalog() { return {{"", "demo", "Demo House"}}; }

}  // namespace app::screens
