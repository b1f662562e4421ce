#pragma once
// Runs the duoscope program in-process, as a test sees it from outside:
// exit status, standard output and standard error.

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramResult {
  int status;
  std::string out;
  std::string err;
};

/// `duoscope ARGS...` run in `folder`, or in a scratch folder without a build
/// file when it is empty (so that no LEVEL means the built-in demo).
ProgramResult RunDuoscope(std::vector<std::string> args, const std::filesystem::path& folder = {});

/// A path in the temporary folder, unique to the test program.
std::string ScratchPath(const std::string& name);

}  // namespace testing_support
