#pragma once
// Traces: one JSON object per frame with what a tester needs to see without
// pixels.
//
//   {"frame":12,"time":0.2,"events":[{"name":"Event_OnDifferentPartSelected","payload":"House/Chimney"}],
//    "log":["..."],"parts":[{"path":"House/Chimney","layer":"Cam1","selected":true},...],"differencesLeft":5,
//    "rig":{"position":[0,2.6,-8.5],"cameraZoom":0.45},"camera2Viewport":[0,0,1,0.5],"touchEnabled":true,
//    "camera1Enabled":true,"separator":{"anchoredPosition":[0,0]},
//    "target":{"path":"House","position":[0,0,0],"eulerAngles":[0,0,0]},
//    "effects":[{"path":"House/SelectionEffect","layer":"Cam2","position":[1,2,0],"emitting":true}],
//    "screen":"play","found":2,"total":6,"mistakes":1,"hints":0}
//
// events: what the game's bus carried this frame (the payload is the part's
// path, or null). parts: every difference part in creation order, with its
// layer and whether it has been tapped ("selected" turns true at the tap;
// the part resolves, and the event comes, when its animation ends).
// differencesLeft: the scene manager's count. rig, camera2Viewport and
// camera1Enabled: the rig and its two views, which the finish merges.
// separator: the bar's anchored position, which the finish slides up.
// target: the model's world placement. effects: the selection effects still
// in the scene, in creation order. Keys are added only at the end of a line
// or of a part, so that readers of the earlier ones go on working. The same
// session (same seed and input) writes the same trace. screen: one of title,
// levels, settings, play, paused, result; the keys after it are there while a
// level plays (the HUD's counter and tallies).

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
