#pragma once
// Checks on the program's files before any is opened: an input must be a
// plain file (a folder or a FIFO would hang or mislead the reader), and no
// output may name an input, which writing would destroy.

#include <string>
#include <vector>

namespace app {

/// Throws InputError unless `path` is a regular file: "PATH: no such KIND",
/// or "PATH: a folder, not a KIND" (a device, a FIFO, ...).
void RequireRegularFile(const std::string& path, const std::string& kind);

struct NamedPath {
  /// The option that names it, such as "--trace".
  std::string option;
  std::string path;
};

/// Throws InputError when an output is one of the inputs, or another output,
/// however either is spelt (links, "./", "..").
void CheckOutputs(const std::vector<NamedPath>& outputs, const std::vector<NamedPath>& inputs);

}  // namespace app
