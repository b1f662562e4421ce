// The web build has no JPEG decoder yet: JPEG textures are a clear fault there.

#include "platform/image.h"

namespace platform {

RgbaImage Jpeg::Decode(std::span<const uint8_t>, const ImageLimits&) {
  throw ImageError("JPEG decode: not available in the web build (use PNG textures)");
}

}  // namespace platform
