#pragma once
// Traces: one JSON object per frame with what a tester needs to see without
// pixels.
//
//   {"frame":12,"time":0.2,"events":[{"name":"Event_OnDifferentPartSelected","payload":"House/Chimney"}],
//    "log":["..."],"parts":[{"path":"House/Chimney","layer":"Cam1"},...],"differencesLeft":5,
//    "rig":{"position":[0,2.6,-8.5],"cameraZoom":0.45},"camera2Viewport":[0,0,1,0.5],"touchEnabled":true}

#include <fstream>
#include <string>

#include "app/Session.h"

namespace app {

class TraceWriter {
 public:
  /// Throws InputError when `path` cannot be written.
  explicit TraceWriter(const std::string& path);

  /// Writes the session's current frame.
  void Write(Session& session);
  /// The line Write would write.
  static std::string Line(Session& session);

 private:
  std::ofstream _file;
};

}  // namespace app
