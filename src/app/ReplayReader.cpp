#include "app/ReplayReader.h"

#include <stdexcept>

#include "app/AppError.h"
#include "app/FileChecks.h"
#include "app/ReplayFormat.h"

namespace app {

ReplayReader::ReplayReader(std::string path) : _path(std::move(path)) {
  // Before opening: a FIFO would block, and a folder read as an empty file.
  RequireRegularFile(_path, "replay file");
  _file.open(_path, std::ios::binary);
  if (!_file) throw InputError(_path + ": cannot open the replay file");
}

bool ReplayReader::ReadLine(std::string& line) {
  line.clear();
  char c = 0;
  // Tells an empty line, which counts, from the end of the file; a last line without a newline
  // still counts too.
  bool any = false;
  while (_file.get(c)) {
    any = true;
    if (c == '\n') break;
    if (line.size() >= kMaxLineBytes) {
      throw InputErrorAt(_path, _line + 1, "line longer than " + std::to_string(kMaxLineBytes) + " bytes");
    }
    line += c;
  }
  if (!any) return false;
  ++_line;
  return true;
}

bool ReplayReader::Next(platform::InputState& state) {
  std::string line;
  while (ReadLine(line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;  // blank lines are no frames
    try {
      state = DecodeReplayLine(line, _frame + 1);
    } catch (const std::invalid_argument& error) {
      throw InputErrorAt(_path, _line, error.what());
    }
    ++_frame;
    return true;
  }
  return false;
}

long ReplayReader::Check(const std::string& path) {
  ReplayReader reader(path);
  platform::InputState state;
  long frames = 0;
  while (reader.Next(state)) ++frames;
  if (frames == 0) throw InputError(path + ": the replay file holds no frames");
  return frames;
}

}  // namespace app
