#pragma once
// Utils: small queries about the scene, and the layer operation.

#include <cstdint>

#include "platform/engine.h"

namespace Duoscope {

class Utils {
 public:
  /// Puts `target` and every descendant, inactive ones included, on `layer`,
  /// a node before its children. An absent or destroyed target does nothing.
  static void SetLayerRecursively(platform::SceneObject* target, int32_t layer);
};

}  // namespace Duoscope
