#pragma once
// The screens' sprites, painted at the pixel size they are shown at and kept
// for the process (by kind and size), so that a scene built again reuses them.
// Shapes are white on transparent, for images to tint; the gradient and the
// pictures carry their own colours.

#include <cstdint>

#include "platform/image.h"
#include "platform/render.h"

namespace app::screens {

enum class Icon : int32_t {
  Pause,
  Hint,
  Recenter,
  Restart,
  Levels,
  Settings,
  Play,
  Back,
  Next,
  Star,
  Check,
  Cross,
  Minus,
  Plus,
  Sound,
  Music,
  Eye,
  Clock,
};

namespace sprites {

/// While one lives, sprites made keep no CPU copy of their pixels once the
/// current device has them: for a run whose one device draws every sprite it
/// makes. Such sprites are painted again when asked for after the last is
/// gone, since a device made later could not upload them.
class PixelsOnDevice {
 public:
  PixelsOnDevice();
  ~PixelsOnDevice();
  PixelsOnDevice(const PixelsOnDevice&) = delete;
  PixelsOnDevice& operator=(const PixelsOnDevice&) = delete;
};

/// A rounded rectangle.
platform::Texture2D& Box(int width, int height, float cornerRadius);
/// A rounded rectangle's soft shadow, `blur` pixels wider on each side than the box.
platform::Texture2D& Shadow(int width, int height, float cornerRadius, float blur);
/// A filled circle.
platform::Texture2D& Disc(int size);
/// A circle's outline.
platform::Texture2D& Ring(int size, float width);
/// An icon, `size` pixels square.
platform::Texture2D& IconSprite(Icon icon, int size);
/// An arrow pointing at `degrees` (0 is right, counter-clockwise), in steps of 15 degrees.
platform::Texture2D& Arrow(int size, float degrees);
/// A vertical gradient, stretched to whatever it covers.
platform::Texture2D& Gradient(platform::Color bottom, platform::Color top);
/// The mark of a tap that found nothing: a white ring round a coral cross, on a soft dark halo.
platform::Texture2D& MissMark(int size);
/// The hint's ring: gold, edged dark so it shows on any colour.
platform::Texture2D& HintRing(int size);
/// The shape that marks a find for players who cannot tell the colours: a ring with a tick badge.
platform::Texture2D& FindMark(int size);
/// A picture with rounded corners cut out; not kept.
platform::Texture2D& Picture(const platform::RgbaImage& image, float cornerRadius);

}  // namespace sprites
}  // namespace app::screens
