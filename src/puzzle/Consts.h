#pragma once
// The view-layer and event names the whole game uses.

#include <string>

namespace Duoscope {

struct Consts {
  /// Seen by both cameras.
  static inline const std::string Layer_DEFAULT = "Default";
  /// Seen by camera 1 (the upper view) only.
  static inline const std::string Layer_CAM1 = "Cam1";
  /// Seen by camera 2 (the lower view) only.
  static inline const std::string Layer_CAM2 = "Cam2";
  /// Seen by neither camera.
  static inline const std::string Layer_HIDDEN = "Hidden";

  /// Raised by a difference part once resolved; the payload is the part.
  static inline const std::string Event_OnDifferentPartSelected = "Event_OnDifferentPartSelected";
  /// Raised by the scene manager when no difference is left; no payload.
  static inline const std::string Event_OnAllDifferentPartFound = "Event_OnAllDifferentPartFound";
};

}  // namespace Duoscope
