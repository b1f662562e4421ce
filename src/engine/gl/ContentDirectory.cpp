#include "engine/gl/ContentDirectory.h"

#include <filesystem>
#include <system_error>

namespace engine {

std::string ContentDirectory() {
  namespace fs = std::filesystem;
  std::error_code error;
#ifdef __EMSCRIPTEN__
  // The browser build packs the content at /content; under node the host's files are seen.
  if (fs::is_directory("/content/shaders", error)) return "/content";
#endif
  // Linux names the running executable here; elsewhere the lookup falls through.
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    fs::path folder = executable.parent_path();
    for (int up = 0; up < 4 && !folder.empty(); ++up, folder = folder.parent_path()) {
      const fs::path candidate = folder / "content" / "shaders";
      if (fs::is_directory(candidate, error)) return (folder / "content").string();
    }
  }
#ifdef DUOSCOPE_CONTENT_DIR
  return DUOSCOPE_CONTENT_DIR;
#else
  return "content";
#endif
}

}  // namespace engine
