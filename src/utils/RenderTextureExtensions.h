#pragma once
// RenderTextureExtensions: reading a render texture back into a new readable
// texture. Needs a graphics device (platform::NoGraphicsDeviceError without one).
// Threading: main thread only; the active render target is process-wide.

#include "platform/math.h"
#include "platform/render.h"

namespace Duoscope {

class RenderTextureExtensions {
 public:
  /// Every pixel of `rt` in a new readable ARGB32 texture without mip chain,
  /// which belongs to the caller; null when `rt` is null.
  static platform::Texture2D* ConvertToTexture(platform::RenderTexture* rt);
  /// The pixels of `rect` (pixels of `rt`) in a new texture of the rectangle's
  /// size, truncated. A rectangle reaching past the right or upper edge is
  /// widened to the whole width or height from 0, logging one line per axis.
  /// Null, with nothing logged, when `rt` is null. The active render target
  /// is the same afterwards.
  static platform::Texture2D* ConvertToTexture(platform::RenderTexture* rt, platform::Rect rect);

  RenderTextureExtensions() = delete;
};

}  // namespace Duoscope
