#pragma once
// Traces: one JSON object per frame with what a tester needs to see without
// pixels.
//
//   {"frame":12,"time":0.2,"events":[{"name":"Event_OnDifferentPartSelected","payload":"House/Chimney"}],
//    "log":["..."],"parts":[{"path":"House/Chimney","layer":"Cam1"},...],"differencesLeft":5,
//    "rig":{"position":[0,2.6,-8.5],"cameraZoom":0.45},"camera2Viewport":[0,0,1,0.5],"touchEnabled":true,
//    "screen":"play","found":2,"total":6,"mistakes":1,"hints":0}
//
// "screen" is one of title, levels, settings, play, paused, result; the play
// keys after it are there while a level plays (the HUD's counter and tallies).

#include <string>

#include "app/Session.h"
#include "platform/image.h"

namespace app {

class TraceWriter {
 public:
  /// The file appears under `path` only at Commit(); throws platform::FileError
  /// when it cannot be written.
  explicit TraceWriter(const std::string& path);

  /// Writes the session's current frame.
  void Write(Session& session);
  /// Puts the whole trace in place.
  void Commit() { _file.Commit(); }
  /// The line Write would write.
  static std::string Line(Session& session);

 private:
  platform::ReplacingFile _file;
};

}  // namespace app
