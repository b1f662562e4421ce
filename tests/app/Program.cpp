/*
 * Calls the program's entry point with string streams in place of the console and restores
 * process-wide state afterwards, so that runs can follow one another.
 */
#include "Program.h"

#include <sstream>

#include "app/Cli.h"
#include "platform/screen.h"

namespace testing_support {

namespace fs = std::filesystem;

ProgramResult RunDuoscope(std::vector<std::string> args, const fs::path& folder) {
  struct InFolder {
    // Initialised before the constructor body changes the folder; the destructor returns there
    // even if the run throws.
    fs::path previous = fs::current_path();
    explicit InFolder(const fs::path& folder) {
      fs::create_directories(folder);
      fs::current_path(folder);
    }
    ~InFolder() { fs::current_path(previous); }
  } in(folder.empty() ? fs::temp_directory_path() / "duoscope_app_test_cwd" : folder);
  // The entry point expects the program name first.
  args.insert(args.begin(), "duoscope");
  std::ostringstream out;
  std::ostringstream err;
  const int status = app::Main(args, out, err);
  platform::Screen::ResetToDefaults();
  return {status, out.str(), err.str()};
}

std::string ScratchPath(const std::string& name) {
  return (fs::temp_directory_path() / ("duoscope_app_test_" + name)).string();
}

}  // namespace testing_support
