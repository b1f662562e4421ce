/*
 * Paints the interface's textures in code from simple shapes, so no image files are loaded here. A
 * sprite function builds a key from its arguments and hands Kept a painting function, which runs
 * only when no usable texture is held for that key; Upload then turns the pixels into a texture.
 * Picture goes round the cache and makes a new texture on each call. A process-wide count, raised
 * and lowered by PixelsOnDevice, decides whether Upload may drop the CPU pixels and whether Kept
 * may still trust a texture without them.
 */
#include "app/screens/Sprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <string>

#include "app/screens/Painter.h"
#include "engine/gl/RenderDevice.h"

namespace app::screens::sprites {
namespace {

using platform::Color;
using platform::Vector2;
namespace s = shapes;

// How many PixelsOnDevice objects are alive. A count rather than a flag lets them overlap: when
// one of two ends, the other still holds.
int gPixelsOnDevice = 0;

platform::Texture2D& Upload(const platform::RgbaImage& image) {
  platform::Texture2D& texture = platform::Texture2D::Create(image.width, image.height);
  // Clamped, so filtering at one edge does not blend in pixels from the opposite edge.
  texture.wrapMode = platform::TextureWrapMode::Clamp;
  texture.SetPixels32(image.pixels);
  // The CPU copy stays unless told otherwise: a texture made while no
  // graphics device runs, or drawn by a device made later, must still have
  // pixels to upload. A device current now takes them in Apply.
  texture.Apply(false, gPixelsOnDevice > 0 && engine::RenderDevice::Current() != nullptr);
  return texture;
}

// Painted once per key for the process; a texture destroyed meanwhile is painted again.
template <class Paint>
platform::Texture2D& Kept(const std::string& key, Paint paint) {
  // A static inside a template exists once per Paint type, and every lambda has its own type, so
  // each sprite function has a map of its own. The key must name everything the painting depends
  // on, or two different pictures would share one entry.
  static std::map<std::string, platform::Ref<platform::Texture2D>> kept;
  // A new key inserts an empty ref, which the test below treats like a destroyed texture.
  platform::Ref<platform::Texture2D>& entry = kept[key];
  // Pixels left only on a device that may be gone are painted again.
  if (entry && !entry->IsReadable() && gPixelsOnDevice == 0) {
    // With the old texture destroyed, the next test finds the entry empty and paints it anew.
    platform::Destroy(*entry);
  }
  if (!entry) entry = Upload(paint());
  return *entry;
}

// Icons are drawn on a 100 x 100 grid and scaled to their size.
struct Grid {
  // Pixels per grid unit: a 64-pixel icon has k = 0.64, so P(50, 50) is the pixel point (32, 32).
  float k;
  Vector2 P(float x, float y) const { return {x * k, y * k}; }
  float L(float length) const { return length * k; }
};

// On the grid y grows upwards, as the bulb's screw at 10 lies under its glass at 60. Order matters
// within a case: Cut takes away from what is already painted, so it follows the fills it opens. An
// icon without a case would come out blank.
void PaintIcon(Painter& painter, Icon icon, const Grid& g) {
  constexpr float kLine = 11.0f;
  switch (icon) {
    case Icon::Pause:
      painter.Fill(s::Box({g.L(27), g.L(22), g.L(16), g.L(56)}, g.L(5)));
      painter.Fill(s::Box({g.L(57), g.L(22), g.L(16), g.L(56)}, g.L(5)));
      break;
    case Icon::Hint:
      // A light bulb: the glass, its neck and the screw below.
      painter.Fill(s::Circle(g.P(50, 60), g.L(25)));
      painter.Fill(s::Box({g.L(38), g.L(32), g.L(24), g.L(16)}, g.L(4)));
      painter.Fill(s::Box({g.L(39), g.L(20), g.L(22), g.L(8)}, g.L(4)));
      painter.Fill(s::Box({g.L(43), g.L(10), g.L(14), g.L(7)}, g.L(3.5f)));
      painter.Cut(s::Arc(g.P(50, 60), g.L(15), g.L(5), 100, 170));
      break;
    case Icon::Recenter:
      // A frame's four corners around a dot: "back to where it started".
      for (const auto& [x, y, dx, dy] : {std::array{18.f, 18.f, 1.f, 1.f}, std::array{82.f, 18.f, -1.f, 1.f},
                                         std::array{18.f, 82.f, 1.f, -1.f}, std::array{82.f, 82.f, -1.f, -1.f}}) {
        // The signs turn the arms inwards: from (82, 18) with dx = -1, this one ends at (62, 18).
        painter.Fill(s::Segment(g.P(x, y), g.P(x + dx * 20, y), g.L(kLine)));
        painter.Fill(s::Segment(g.P(x, y), g.P(x, y + dy * 20), g.L(kLine)));
      }
      painter.Fill(s::Circle(g.P(50, 50), g.L(12)));
      break;
    case Icon::Restart:
      // The arc covers 290 degrees and leaves a gap from 60 to 130. The arrowhead sits over the
      // end at 130 degrees, near (32, 69).
      painter.Fill(s::Arc(g.P(50, 48), g.L(28), g.L(kLine), 130, 420));
      painter.Fill(s::Polygon({g.P(14, 70), g.P(42, 86), g.P(40, 56)}));
      break;
    case Icon::Levels:
      for (float x : {20.0f, 55.0f}) {
        for (float y : {20.0f, 55.0f}) painter.Fill(s::Box({g.L(x), g.L(y), g.L(26), g.L(26)}, g.L(6)));
      }
      break;
    case Icon::Settings: {
      // A gear: eight teeth round a ring.
      for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 4.0f;
        const Vector2 d{std::cos(a), std::sin(a)};
        // Teeth stand 45 degrees apart and start at radius 26, inside the disc of radius 29
        // painted next, so no gap shows at their roots.
        painter.Fill(s::Segment(g.P(50, 50) + d * g.L(26), g.P(50, 50) + d * g.L(38), g.L(14)));
      }
      painter.Fill(s::Circle(g.P(50, 50), g.L(29)));
      painter.Cut(s::Circle(g.P(50, 50), g.L(12)));
      break;
    }
    case Icon::Play:
      painter.Fill(s::Polygon({g.P(32, 18), g.P(32, 82), g.P(82, 50)}));
      break;
    case Icon::Back:
      painter.Fill(s::Segment(g.P(60, 20), g.P(32, 50), g.L(kLine + 2)));
      painter.Fill(s::Segment(g.P(32, 50), g.P(60, 80), g.L(kLine + 2)));
      break;
    case Icon::Next:
      painter.Fill(s::Segment(g.P(40, 20), g.P(68, 50), g.L(kLine + 2)));
      painter.Fill(s::Segment(g.P(68, 50), g.P(40, 80), g.L(kLine + 2)));
      break;
    case Icon::Star:
      painter.Fill(s::Star(g.P(50, 48), g.L(48), g.L(21)));
      break;
    case Icon::Check:
      painter.Fill(s::Segment(g.P(20, 50), g.P(42, 28), g.L(kLine + 3)));
      painter.Fill(s::Segment(g.P(42, 28), g.P(80, 70), g.L(kLine + 3)));
      break;
    case Icon::Cross:
      painter.Fill(s::Segment(g.P(25, 25), g.P(75, 75), g.L(kLine + 3)));
      painter.Fill(s::Segment(g.P(25, 75), g.P(75, 25), g.L(kLine + 3)));
      break;
    case Icon::Minus:
      painter.Fill(s::Segment(g.P(22, 50), g.P(78, 50), g.L(kLine + 2)));
      break;
    case Icon::Plus:
      painter.Fill(s::Segment(g.P(22, 50), g.P(78, 50), g.L(kLine + 2)));
      painter.Fill(s::Segment(g.P(50, 22), g.P(50, 78), g.L(kLine + 2)));
      break;
    case Icon::Sound:
      painter.Fill(s::Polygon({g.P(12, 38), g.P(30, 38), g.P(50, 18), g.P(50, 82), g.P(30, 62), g.P(12, 62)}));
      painter.Fill(s::Arc(g.P(50, 50), g.L(16), g.L(8), -50, 50));
      painter.Fill(s::Arc(g.P(50, 50), g.L(32), g.L(8), -50, 50));
      break;
    case Icon::Music:
      painter.Fill(s::Circle(g.P(30, 26), g.L(14)));
      painter.Fill(s::Circle(g.P(72, 34), g.L(14)));
      painter.Fill(s::Segment(g.P(40, 28), g.P(40, 82), g.L(8)));
      painter.Fill(s::Segment(g.P(82, 36), g.P(82, 90), g.L(8)));
      // The slanted beam hides both stem tops: at x = 40 it spans about 75 to 87 and the stem ends
      // at 82; at x = 82 it spans about 83 to 95 and the stem ends at 90.
      painter.Fill(s::Polygon({g.P(36, 74), g.P(86, 84), g.P(86, 96), g.P(36, 86)}));
      break;
    case Icon::Clock:
      painter.Fill(s::Ring(g.P(50, 50), g.L(36), g.L(kLine)));
      painter.Fill(s::Segment(g.P(50, 50), g.P(50, 74), g.L(kLine - 1)));
      painter.Fill(s::Segment(g.P(50, 50), g.P(66, 40), g.L(kLine - 1)));
      break;
    // The centres lie 28 above and below the middle and the radius is 54, which makes the almond
    // 52 high and about 92 wide.
    case Icon::Eye:
      // An almond where two circles meet, the iris cut out round the pupil.
      painter.Fill(s::Intersect(s::Circle(g.P(50, 22), g.L(54)), s::Circle(g.P(50, 78), g.L(54))));
      // Cut before the pupil is filled: radius 17 out, radius 10 back in, which leaves a clear
      // ring 7 wide. The other way round the pupil would be lost.
      painter.Cut(s::Circle(g.P(50, 50), g.L(17)));
      painter.Fill(s::Circle(g.P(50, 50), g.L(10)));
      break;
  }
}

}  // namespace

PixelsOnDevice::PixelsOnDevice() { ++gPixelsOnDevice; }
// Touches no texture itself. Once the count is back at zero, Kept replaces a sprite without CPU
// pixels the next time it is asked for.
PixelsOnDevice::~PixelsOnDevice() { --gPixelsOnDevice; }

// The radius enters the key with the six decimals of std::to_string, so radii that differ by less
// share a sprite.
platform::Texture2D& Box(int width, int height, float cornerRadius) {
  return Kept("box " + std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(cornerRadius), [&] {
    return Painter::Mask(width, height,
                         s::Box({0, 0, static_cast<float>(width), static_cast<float>(height)}, cornerRadius));
  });
}

// The texture may be about half the size of the area it covers, so a caller must work out the
// shadow's size from the box and the blur, not from the texture.
platform::Texture2D& Shadow(int width, int height, float cornerRadius, float blur) {
  // Rounded up to whole pixels, so a blur of 10.5 gets a margin of 11.
  const int pad = static_cast<int>(std::ceil(blur));
  return Kept("shadow " + std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(cornerRadius) +
                  " " + std::to_string(blur),
              [&] {
                // The soft edge straddles the box's outline, half inside and half out.
                const Shape box = s::Box({static_cast<float>(pad), static_cast<float>(pad), static_cast<float>(width),
                                          static_cast<float>(height)},
                                         cornerRadius);
                // The edge is a linear ramp `blur` wide, which the texture's bilinear filter rebuilds
                // from samples two pixels apart, within a few levels where the ramp is wide: painted
                // at half the size, stretched back.
                const int step = blur >= 16.0f ? 2 : 1;
                const int fullWidth = width + 2 * pad;
                const int fullHeight = height + 2 * pad;
                // Rounded up, so an odd size keeps its last column: 141 at step 2 gives 71, where
                // plain division would give 70.
                const int w = (fullWidth + step - 1) / step;
                const int h = (fullHeight + step - 1) / step;
                // Taken from the rounded size rather than from step, so the small picture spans
                // the full one exactly: 141 / 71 is about 1.99, not 2.
                const float sx = static_cast<float>(fullWidth) / static_cast<float>(w);
                const float sy = static_cast<float>(fullHeight) / static_cast<float>(h);
                // In the small picture's pixels, so that its distance still changes by at most a pixel a pixel.
                const float k = std::max(sx, sy);
                // Sample points are scaled up to full size, while distance and blur are both
                // divided by k, so the ramp has its intended width once the picture is stretched.
                return Painter::Mask(
                    w, h, [&box, sx, sy, k](Vector2 p) { return box({p.x * sx, p.y * sy}) / k; }, blur / k);
              });
}

platform::Texture2D& Disc(int size) {
  return Kept("disc " + std::to_string(size), [&] {
    const float half = static_cast<float>(size) * 0.5f;
    // Half a pixel short of the border, so the edge has room inside the texture: a size of 64
    // gives a radius of 31.5.
    return Painter::Mask(size, size, s::Circle({half, half}, half - 0.5f));
  });
}

platform::Texture2D& Ring(int size, float width) {
  return Kept("ring " + std::to_string(size) + " " + std::to_string(width), [&] {
    const float half = static_cast<float>(size) * 0.5f;
    // The radius runs along the middle of the line. Size 64 and width 4 give 29.5, so the line
    // covers 27.5 to 31.5 and stays inside the texture.
    return Painter::Mask(size, size, s::Ring({half, half}, half - width * 0.5f - 0.5f, width));
  });
}

platform::Texture2D& IconSprite(Icon icon, int size) {
  return Kept("icon " + std::to_string(static_cast<int>(icon)) + " " + std::to_string(size), [&] {
    Painter painter(size, size);
    PaintIcon(painter, icon, Grid{static_cast<float>(size) / 100.0f});
    return painter.Image();
  });
}

platform::Texture2D& Arrow(int size, float degrees) {
  // Snaps to the nearest of 24 directions, so a size has at most 24 arrows however finely the
  // angle varies.
  const int step = static_cast<int>(std::lround(degrees / 15.0f)) % 24;
  // The remainder keeps the sign of a negative angle, so a full turn is added first: -90 degrees
  // gives step -6 and turn 18, the same arrow as 270.
  const int turn = (step + 24) % 24;
  return Kept("arrow " + std::to_string(size) + " " + std::to_string(turn), [&] {
    Painter painter(size, size);
    const float a = static_cast<float>(turn) * 15.0f * std::numbers::pi_v<float> / 180.0f;
    const Vector2 f{std::cos(a), std::sin(a)};
    // The direction turned a quarter to the left; the outline is built from these two axes and
    // needs no separate rotation.
    const Vector2 side{-f.y, f.x};
    const float k = static_cast<float>(size) / 100.0f;
    const Vector2 c{50 * k, 50 * k};
    // Starts at the tip, 44 ahead of the centre, goes down the left side and comes back up the
    // right. The barbs reach 30 out and lie 6 behind the point where the shaft joins, so the head
    // sweeps back; the shaft ends 40 behind the centre.
    painter.Fill(s::Polygon({c + f * (44 * k), c + side * (30 * k) - f * (4 * k), c + side * (12 * k) + f * (2 * k),
                             c + side * (12 * k) - f * (40 * k), c - side * (12 * k) - f * (40 * k),
                             c - side * (12 * k) + f * (2 * k), c - side * (30 * k) - f * (4 * k)}));
    return painter.Image();
  });
}

platform::Texture2D& Gradient(Color bottom, Color top) {
  // Alpha is part of the name too, so gradients that differ only in opacity stay apart.
  auto name = [](const Color& c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
  };
  return Kept("gradient " + name(bottom) + " " + name(top), [&] {
    // Tall and narrow: stretched over the screen, the filter smooths it.
    Painter painter(4, 256);
    painter.VerticalGradient(bottom, top);
    return painter.Image();
  });
}

platform::Texture2D& MissMark(int size) {
  return Kept("miss " + std::to_string(size), [&] {
    Painter painter(size, size);
    const float k = static_cast<float>(size) / 100.0f;
    const Vector2 c{50 * k, 50 * k};
    // A soft dark edge round the white ring, so it reads on a light sky too.
    painter.Fill(s::Ring(c, 36 * k, 14 * k), {0.05f, 0.05f, 0.1f, 0.45f}, 6 * k);
    painter.Fill(s::Ring(c, 36 * k, 8 * k), Color::White());
    // Both dark strokes go down before either coral one; otherwise the second would darken the
    // first coral arm where they cross.
    painter.Fill(s::Segment(c + Vector2{-15, -15} * k, c + Vector2{15, 15} * k, 15 * k), {0.05f, 0.05f, 0.1f, 0.3f}, 4 * k);
    painter.Fill(s::Segment(c + Vector2{-15, 15} * k, c + Vector2{15, -15} * k, 15 * k), {0.05f, 0.05f, 0.1f, 0.3f}, 4 * k);
    const Color coral{1.0f, 0.36f, 0.30f, 1};
    painter.Fill(s::Segment(c + Vector2{-15, -15} * k, c + Vector2{15, 15} * k, 10 * k), coral);
    painter.Fill(s::Segment(c + Vector2{-15, 15} * k, c + Vector2{15, -15} * k, 10 * k), coral);
    return painter.Image();
  });
}

platform::Texture2D& HintRing(int size) {
  return Kept("hint ring " + std::to_string(size), [&] {
    Painter painter(size, size);
    const float k = static_cast<float>(size) / 100.0f;
    const Vector2 c{50 * k, 50 * k};
    // Three rings on one radius, each narrower than the last, so what was painted before shows as
    // a border: 9 under 5.5 leaves 1.75 of dark on either side. The widest reaches 47.5 of the 50
    // units to the edge, which leaves room for its blur.
    painter.Fill(s::Ring(c, 43 * k, 9 * k), {0.08f, 0.06f, 0.02f, 0.5f}, 3 * k);
    painter.Fill(s::Ring(c, 43 * k, 5.5f * k), {1.0f, 0.78f, 0.2f, 1});
    painter.Fill(s::Ring(c, 43 * k, 1.6f * k), {1.0f, 0.95f, 0.7f, 1});
    return painter.Image();
  });
}

platform::Texture2D& FindMark(int size) {
  return Kept("find " + std::to_string(size), [&] {
    Painter painter(size, size);
    const float k = static_cast<float>(size) / 100.0f;
    const Vector2 c{50 * k, 50 * k};
    const Color teal{0.10f, 0.70f, 0.66f, 1};
    // Dashes round the ring: a shape no colour is needed to see, edged dark for any background.
    for (int i = 0; i < 12; ++i) {
      // A dash of 16 degrees starts every 30, which leaves gaps of 14: the first runs from 6 to
      // 22, the last from 336 to 352.
      const float from = static_cast<float>(i) * 30.0f + 6.0f;
      painter.Fill(s::Arc(c, 40 * k, 9 * k, from, from + 16.0f), {0.05f, 0.05f, 0.1f, 0.5f}, 2 * k);
      painter.Fill(s::Arc(c, 40 * k, 5 * k, from, from + 16.0f), Color::White());
    }
    // The badge's centre is about 39.6 from the middle, practically on the ring of radius 40, so
    // it has to be painted after the dashes it covers.
    painter.Fill(s::Circle(c + Vector2{28, 28} * k, 15 * k), teal);
    painter.Fill(s::Segment(c + Vector2{20, 28} * k, c + Vector2{26, 22} * k, 5 * k), Color::White());
    painter.Fill(s::Segment(c + Vector2{26, 22} * k, c + Vector2{36, 34} * k, 5 * k), Color::White());
    return painter.Image();
  });
}

platform::Texture2D& Picture(const platform::RgbaImage& image, float cornerRadius) {
  // A copy, so the caller's picture keeps its square corners.
  platform::RgbaImage rounded = image;
  const platform::RgbaImage alpha = Painter::Mask(
      image.width, image.height,
      s::Box({0, 0, static_cast<float>(image.width), static_cast<float>(image.height)}, cornerRadius));
  for (size_t i = 0; i < rounded.pixels.size() && i < alpha.pixels.size(); ++i) {
    // Multiplied rather than replaced, so parts that were already transparent stay so: 200 under a
    // mask of 128 becomes 100, and a mask of 255 changes nothing.
    rounded.pixels[i].a = static_cast<uint8_t>(rounded.pixels[i].a * alpha.pixels[i].a / 255);
  }
  return Upload(rounded);
}

}  // namespace app::screens::sprites
