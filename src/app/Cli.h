#pragma once
// The command line: `duoscope run | play | validate`, with help for each.

#include <ostream>
#include <string>
#include <vector>

namespace app {

/// Parses `args` (args[0] is the program name) and runs the command; returns
/// the exit status (2 for a bad command line, with the reason on `err`; 3
/// for an unexpected error, which no longer escapes).
int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace app
