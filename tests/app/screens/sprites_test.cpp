/*
 * Checks two savings in how sprites are made. A blurred shadow may be painted with fewer texels
 * than it covers on the screen, so the test stretches it back in software and measures how far its
 * alpha strays from the full-size picture. A sprite's pixels may also be left to the graphics
 * device alone, so the second test follows one box through a device's life and checks that it is
 * painted again afterwards. Painter::Mask supplies the reference picture in both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/screens/Painter.h"
#include "app/screens/Sprites.h"
#include "engine/gl/NullDevice.h"
#include "platform/render/texture.h"

namespace app::screens {
namespace {

// What a bilinear, clamped texture filter gives at (x, y) of a picture
// stretched over `width` x `height` pixels.
float Filtered(const platform::Texture2D& texture, int width, int height, int x, int y) {
  const std::vector<platform::Color32>& texels = texture.GetPixels32();
  const int w = texture.Width();
  const int h = texture.Height();
  // Maps the pixel's centre into texels, measured from the first texel's centre. For 4 texels over
  // 8 pixels, pixel 0 gives 0.5 / 8 * 4 - 0.5 = -0.25.
  const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width) * static_cast<float>(w) - 0.5f;
  const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height) * static_cast<float>(h) - 0.5f;
  // Floor, not a bare cast, which would turn -0.25 into 0 and leave a negative weight. Here it
  // gives texel -1 with weight 0.75 towards texel 0.
  const int u0 = static_cast<int>(std::floor(u));
  const int v0 = static_cast<int>(std::floor(v));
  const float tu = u - static_cast<float>(u0);
  const float tv = v - static_cast<float>(v0);
  // Indices past the border are held to the outermost texel, as a clamped texture does. Only alpha
  // is read, since that is where a shadow's shape lies.
  auto at = [&](int i, int j) {
    return static_cast<float>(texels[static_cast<size_t>(std::clamp(j, 0, h - 1)) * static_cast<size_t>(w) +
                                     static_cast<size_t>(std::clamp(i, 0, w - 1))]
                                  .a);
  };
  const float bottom = at(u0, v0) * (1 - tu) + at(u0 + 1, v0) * tu;
  const float top = at(u0, v0 + 1) * (1 - tu) + at(u0 + 1, v0 + 1) * tu;
  return bottom * (1 - tv) + top * tv;
}

TEST(Sprites, AShadowPaintedSmallIsStretchedBackToWithinAFewLevelsOfTheWholeOne) {
  struct Case {
    std::string name;
    int width, height;
    float cornerRadius, blur;
    int mostTexels;  // at most this many of the whole picture's pixels, in sixteenths
  };
  // A limit of 4 sixteenths means a quarter of the pixels, such as half the size each way; 16
  // allows the full picture.
  const Case cases[] = {
      {"the result card's", 900, 1260, 60, 22, 4},
      {"a pill button's", 370, 120, 60, 22, 4},
      {"a round button's, its edge too sharp to paint small", 104, 104, 52, 8, 16},
        };
  for (const Case& c : cases) {
    // Room for the blur on every side. The result card becomes 900 + 2 * 22 = 944 by 1260 + 2 * 22
    // = 1304.
    const int pad = static_cast<int>(std::ceil(c.blur));
    const int width = c.width + 2 * pad;
    const int height = c.height + 2 * pad;
    const platform::RgbaImage whole = Painter::Mask(
        width, height,
        shapes::Box({static_cast<float>(pad), static_cast<float>(pad), static_cast<float>(c.width),
                     static_cast<float>(c.height)},
                    c.cornerRadius),
        c.blur);
    const platform::Texture2D& shadow = sprites::Shadow(c.width, c.height, c.cornerRadius, c.blur);
    // Multiplied out on both sides so that no division rounds the limit.
    EXPECT_LE(shadow.Width() * shadow.Height() * 16, width * height * c.mostTexels) << c.name;
    float worst = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const float wanted = whole.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)].a;
        // Keeps the largest error of any single pixel; an average would hide a bad corner.
        worst = std::max(worst, std::abs(Filtered(shadow, width, height, x, y) - wanted));
      }
    }
    // Drawn at the shadow's 35 % opacity, 8 levels of alpha are under 3 on the screen.
    EXPECT_LE(worst, 8.0f) << c.name;
  }
}

bool SamePixels(const std::vector<platform::Color32>& a, const std::vector<platform::Color32>& b) {
  // Given both ends of both ranges, std::equal also returns false when the lengths differ.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](platform::Color32 p, platform::Color32 q) {
    return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
  });
}

TEST(Sprites, ARunsOneDeviceAloneHoldsTheirPixelsAndTheyArePaintedAgainAfterIt) {
  const platform::RgbaImage painted = Painter::Mask(30, 20, shapes::Box({0, 0, 30, 20}, 6));
  {
    // The device lives only in this block, so the request after it meets a sprite whose device is
    // gone.
    engine::NullDevice device;
    // One pixel narrower than the box below, so it is a sprite of its own, made before
    // PixelsOnDevice is in force.
    EXPECT_TRUE(sprites::Box(29, 20, 6).IsReadable()) << "any device may have to upload it again";
    const sprites::PixelsOnDevice onDevice;
    const platform::Texture2D& box = sprites::Box(30, 20, 6);
    EXPECT_FALSE(box.IsReadable());
    // One upload for the box 29 wide and one for the box 30 wide.
    EXPECT_EQ(device.Counts().uploads, 2) << "each taken by the device as it was made";
    EXPECT_EQ(&sprites::Box(30, 20, 6), &box) << "kept while the device lives";
  }
  // The same request once more, now with the guard and the device both gone. It has to give a
  // texture whose pixels can be read and equal the reference painted at the start.
  const platform::Texture2D& again = sprites::Box(30, 20, 6);
  ASSERT_TRUE(again.IsReadable()) << "a device made now could not upload pixels it no longer has";
  EXPECT_TRUE(SamePixels(again.GetPixels32(), painted.pixels));
}

}  // namespace
}  // namespace app::screens
