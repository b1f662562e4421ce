#pragma once
// An input backend that passes another's snapshots on and writes each as a
// replay line, so that a session can be played back exactly.

#include <string>

#include "engine/core/InputBackend.h"
#include "platform/image.h"

namespace app {

class RecordingInput final : public engine::InputBackend {
 public:
  /// The file appears under `path` only at Commit(); throws platform::FileError
  /// when it cannot be written.
  RecordingInput(engine::InputBackend& source, const std::string& path);

  void Fill(platform::InputState& state) override;
  /// Puts the whole recording in place.
  void Commit() { _file.Commit(); }
  long Frames() const { return _frames; }

 private:
  engine::InputBackend& _source;
  platform::ReplacingFile _file;
  long _frames = 0;
};

}  // namespace app
