/*
 * Each Fill takes the source's snapshot first, then writes that same state as one line, numbered
 * from 1.
 */
#include "app/RecordingInput.h"

#include "app/ReplayFormat.h"

namespace app {

RecordingInput::RecordingInput(engine::InputBackend& source, const std::string& path)
    : _source(source), _file(path) {}

void RecordingInput::Fill(platform::InputState& state) {
  _source.Fill(state);
  std::string line = EncodeReplayLine(state, ++_frames);
  line += '\n';
  _file.Write(line);
}

}  // namespace app
