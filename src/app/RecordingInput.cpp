#include "app/RecordingInput.h"

#include "app/AppError.h"
#include "app/ReplayFormat.h"

namespace app {

RecordingInput::RecordingInput(engine::InputBackend& source, const std::string& path)
    : _source(source), _file(path, std::ios::binary | std::ios::trunc) {
  if (!_file) throw InputError(path + ": cannot write the replay file");
}

void RecordingInput::Fill(platform::InputState& state) {
  _source.Fill(state);
  _file << EncodeReplayLine(state, ++_frames) << '\n';
  _file.flush();  // a window closed by force keeps what was played
}

}  // namespace app
