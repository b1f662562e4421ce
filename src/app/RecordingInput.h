#pragma once
// An input backend that passes another's snapshots on and writes each as a
// replay line, so that a session can be played back exactly.

#include <fstream>
#include <string>

#include "engine/core/InputBackend.h"

namespace app {

class RecordingInput final : public engine::InputBackend {
 public:
  /// Throws InputError when `path` cannot be written.
  RecordingInput(engine::InputBackend& source, const std::string& path);

  void Fill(platform::InputState& state) override;
  long Frames() const { return _frames; }

 private:
  engine::InputBackend& _source;
  std::ofstream _file;
  long _frames = 0;
};

}  // namespace app
