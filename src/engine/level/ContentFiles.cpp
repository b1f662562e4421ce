/*
 * Keeps the paths a level names inside its content folder and reads files up to a size cap.
 * ResolveInside refuses bad spellings first, then joins and normalises the path and has IsInside
 * test it, once by its text and once with links followed. ReadBounded does no such test, so a path
 * from content has to go through ResolveInside before it is read.
 */
#include "engine/level/ContentFiles.h"

#include <fstream>
#include <system_error>

#include "engine/level/Excerpt.h"

namespace engine::level {
namespace fs = std::filesystem;

namespace {

bool LexicallyInside(const fs::path& root, const fs::path& path) {
  const fs::path relative = path.lexically_normal().lexically_relative(root.lexically_normal());
  // Empty means the two cannot be related, as with one absolute and one relative path. For root
  // /c, the path /c/../d gives ../d and is outside, while the root itself gives a single dot and
  // counts as inside.
  if (relative.empty()) return false;
  const auto first = relative.begin();
  return first == relative.end() || *first != "..";
}

}  // namespace

bool IsInside(const fs::path& root, const fs::path& path) {
  if (!LexicallyInside(root, path)) return false;
  // A link inside the folder may still point out of it.
  std::error_code error;
  // The weak form accepts a path whose last parts do not exist yet. The root is resolved too, so a
  // content folder reached through a link still matches.
  const fs::path realRoot = fs::weakly_canonical(root, error);
  if (error) return false;
  const fs::path realPath = fs::weakly_canonical(path, error);
  if (error) return false;
  return LexicallyInside(realRoot, realPath);
}

fs::path ResolveInside(const fs::path& root, const fs::path& base, std::string_view relative) {
  const std::string quoted = Quoted(relative);
  if (relative.empty()) throw ContentPathError("the path is empty");
  if (relative.find('\0') != std::string_view::npos) throw ContentPathError("the path " + quoted + " holds a NUL");
  if (relative.find('\\') != std::string_view::npos) {
    throw ContentPathError("the path " + quoted + " uses backslashes: separate folders with /");
  }
  const fs::path given(relative);
  // The root name test catches a Windows path such as C:x, which has a drive yet is not absolute.
  if (relative.front() == '/' || given.is_absolute() || given.has_root_name()) {
    throw ContentPathError("the path " + quoted + " is absolute: give it relative to the content folder");
  }
  // Parent steps are allowed while the result stays inside root: from /c/levels, ../tex/a.png
  // becomes /c/tex/a.png.
  fs::path joined = (base / given).lexically_normal();
  if (!IsInside(root, joined)) throw ContentPathError("the path " + quoted + " leads out of the content folder");
  return joined;
}

std::string ContentName(const fs::path& root, const fs::path& path) {
  const fs::path relative = path.lexically_normal().lexically_relative(root.lexically_normal());
  // A path that cannot be related to the root is given whole.
  return (relative.empty() ? path : relative).generic_string();
}

std::string ReadBounded(const fs::path& path, size_t maxBytes) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) {
    throw ContentPathError(fs::exists(path, error) ? "'" + path.generic_string() + "' is not a file"
                                                   : "the file '" + path.generic_string() + "' does not exist");
  }
  const auto size = fs::file_size(path, error);
  if (error) throw ContentPathError("cannot read '" + path.generic_string() + "': " + error.message());
  if (size > maxBytes) {
    throw ContentPathError("the file '" + path.generic_string() + "' has " + std::to_string(size) +
                           " bytes, more than the limit of " + std::to_string(maxBytes));
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentPathError("cannot open '" + path.generic_string() + "'");
  // Sized from the checked length, so a file that has grown since is still read no further than
  // the cap.
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  // The file may have shrunk since its size was read.
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

}  // namespace engine::level
