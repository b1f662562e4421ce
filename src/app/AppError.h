#pragma once
// Bad outside input (command line, replay file, level): the program reports
// the message and exits with status 2.

#include <stdexcept>
#include <string>

namespace app {

class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// "file:line: message", the form every input error takes.
inline InputError InputErrorAt(const std::string& file, long line, const std::string& message) {
  return InputError(file + ":" + std::to_string(line) + ": " + message);
}

}  // namespace app
