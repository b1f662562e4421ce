#pragma once
// Reads a replay file frame by frame. Lines are read with a length cap, so
// a file without line breaks cannot grow a line without bound; Check reads
// the whole file once, so that a run fails before its first frame rather
// than halfway.

#include <fstream>
#include <string>

#include "platform/input.h"

namespace app {

class ReplayReader {
 public:
  /// Opens `path`; throws InputError naming the file when it cannot be read.
  explicit ReplayReader(std::string path);

  /// The next frame's input; false at the end of the file. Throws InputError
  /// naming the file and line of a bad line.
  bool Next(platform::InputState& state);
  /// Reads all of `path`, throwing InputError at the first bad line; returns the frame count.
  static long Check(const std::string& path);

  static constexpr size_t kMaxLineBytes = 16 * 1024;

 private:
  /// The next line, false at the end of the file.
  bool ReadLine(std::string& line);

  std::string _path;
  std::ifstream _file;
  long _line = 0;
  long _frame = 0;
};

}  // namespace app
