/*
 * Rejects bad file arguments by throwing InputError. One check asks the filesystem for the type of
 * a path and lets a regular file through; the other compares each output with the inputs and then
 * with the outputs before it, through a helper that knows one file under two spellings. File
 * contents are neither read nor written here.
 */
#include "app/FileChecks.h"

#include <filesystem>

#include "app/AppError.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Two spellings of one file: equivalent when both exist, else the same once
// links and dots are resolved (an output that does not exist yet).
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  if (fs::equivalent(a, b, error)) return true;
  const fs::path ca = fs::weakly_canonical(fs::absolute(a, error), error);
  if (error) return false;
  const fs::path cb = fs::weakly_canonical(fs::absolute(b, error), error);
  return !error && ca == cb;
}

}  // namespace

void RequireRegularFile(const std::string& path, const std::string& kind) {
  std::error_code error;
  // Symbolic links are followed, so a link to a regular file passes. With the error argument a
  // failed query comes back as a type, not as an exception.
  const fs::file_status status = fs::status(path, error);
  switch (status.type()) {
    case fs::file_type::regular: return;
    case fs::file_type::not_found:
    case fs::file_type::none: throw InputError(path + ": no such " + kind);
    case fs::file_type::directory: throw InputError(path + ": a folder, not a " + kind);
    case fs::file_type::block:
    case fs::file_type::character: throw InputError(path + ": a device, not a " + kind);
    case fs::file_type::fifo: throw InputError(path + ": a FIFO, not a " + kind);
    case fs::file_type::socket: throw InputError(path + ": a socket, not a " + kind);
    default: throw InputError(path + ": not a regular file, so not a " + kind);
  }
}

void CheckOutputs(const std::vector<NamedPath>& outputs, const std::vector<NamedPath>& inputs) {
  for (size_t i = 0; i < outputs.size(); ++i) {
    const NamedPath& out = outputs[i];
    // Empty paths are skipped, so two of them do not clash.
    if (out.path.empty()) continue;
    for (const NamedPath& in : inputs) {
      if (!in.path.empty() && SameFile(out.path, in.path)) {
        throw InputError(out.option + ": " + out.path + " is the " + in.option + " " + in.path +
                         ", which writing it would destroy");
      }
    }
    // Looking back at earlier outputs meets each pair once: with three, 1-0, 2-0 and 2-1.
    for (size_t j = 0; j < i; ++j) {
      if (!outputs[j].path.empty() && SameFile(out.path, outputs[j].path)) {
        throw InputError(out.option + " and " + outputs[j].option + " name the same file " + out.path);
      }
    }
  }
}

}  // namespace app
