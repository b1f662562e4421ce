/*
 * Checks the PNG encoder and decoder, mostly by encoding a small image in memory and decoding it
 * again. Images hold their bottom row first while PNG files start at the top, so one test reads
 * the stored order directly. Size limits are tried on both sides of their bounds, and broken bytes
 * or mismatched pixel counts must raise an ImageError. The last tests decode into a texture, which
 * must come out resized and filled, or untouched when decoding fails.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spng.h>

#include "platform/device.h"
#include "platform/image.h"

namespace {

using platform::Color32;
using platform::ImageError;
using platform::ImageLimits;
using platform::Png;
using platform::RgbaImage;

// Each channel follows its own slope, so swapped channels or turned rows show, and alpha falls
// with x, so a lost alpha shows too. Values past a byte wrap: at 16 x 16, y = 15 gives 600, stored
// as 88.
RgbaImage Gradient(int width, int height) {
  RgbaImage image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.pixels.push_back({static_cast<uint8_t>(x * 30), static_cast<uint8_t>(y * 40),
                              static_cast<uint8_t>((x + y) * 7), static_cast<uint8_t>(255 - x * 20)});
    }
  }
  return image;
}

constexpr ImageLimits kRoomy{4096, ImageLimits::kMaxPixels};

TEST(Png, RoundTripKeepsEveryChannel) {
  const RgbaImage image = Gradient(7, 5);
  const RgbaImage back = Png::Decode(Png::Encode(image), kRoomy);
  EXPECT_EQ(back.width, 7);
  EXPECT_EQ(back.height, 5);
  EXPECT_EQ(back.pixels, image.pixels);
}

TEST(Png, FileRowsRunFromTheTop) {
  // Row 0 of an image is its bottom row; a PNG stores the top row first.
  const RgbaImage image = Gradient(3, 4);
  const std::vector<uint8_t> bytes = Png::Encode(image);
  // Reads the file with libspng itself, since a round trip through Encode and Decode would hide a
  // row order wrong in both.
  spng_ctx* context = spng_ctx_new(0);
  spng_set_png_buffer(context, bytes.data(), bytes.size());
  std::vector<Color32> stored(12);
  ASSERT_EQ(spng_decode_image(context, stored.data(), stored.size() * 4, SPNG_FMT_RGBA8, 0), 0);
  spng_ctx_free(context);
  EXPECT_EQ(stored[0], image.pixels[3 * 3]);      // top-left of the file: bottom-left of row 3
  EXPECT_EQ(stored[9], image.pixels[0]);          // bottom-left of the file
}

TEST(Png, LimitsRefuseLargeImagesFromTheHeader) {
  struct Case {
    int width, height;
    ImageLimits limits;
    const char* message;  // empty: accepted
  };
  // The limits are met at their exact value and just past it: a side of 256 against 257, and 100 *
  // 50 = 5000 pixels against 100 * 51 = 5100.
  const Case cases[] = {
      {256, 10, {256, 1'000'000}, ""},
      {257, 10, {256, 1'000'000}, "257 x 10, over the texture limit of 256"},
      {10, 300, {256, 1'000'000}, "10 x 300, over the texture limit of 256"},
      {100, 50, {4096, 5000}, ""},
      {100, 51, {4096, 5000}, "over the limit of 5000 pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const std::vector<uint8_t> bytes = Png::Encode(RgbaImage{c.width, c.height, std::vector<Color32>(
                                                                                       static_cast<size_t>(c.width * c.height))});
    if (*c.message == '\0') {
      EXPECT_EQ(Png::Decode(bytes, c.limits).width, c.width);
    } else {
      EXPECT_THAT([&] { Png::Decode(bytes, c.limits); },
                  testing::ThrowsMessage<ImageError>(testing::HasSubstr(c.message)));
    }
  }
}

TEST(Png, DefaultLimitsAreTheDeviceTextureLimitAnd64Megapixels) {
  const ImageLimits limits = ImageLimits::ForDevice();
  EXPECT_EQ(limits.maxSide, platform::Device::MaxTextureSize());
  EXPECT_EQ(limits.maxPixels, 64'000'000);
}

TEST(Png, CorruptDataIsRefused) {
  const std::vector<uint8_t> good = Png::Encode(Gradient(16, 16));
  std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  std::vector<uint8_t> flipped = good;
  // The file ends with the data chunk's CRC of 4 bytes and an IEND chunk of 12, so the 20th byte
  // from the end is still data.
  flipped[good.size() - 20] ^= 0x5a;  // inside the image data: its CRC no longer matches
  std::vector<uint8_t> text{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
  // Signature 8, chunk length 4, type 4, width 4 and height 4 make 24, so the size is there but
  // the rest of the header is missing.
  std::vector<uint8_t> header(good.begin(), good.begin() + 24);  // signature and a cut header
  for (const auto* bytes : {&truncated, &flipped, &text, &header}) {
    EXPECT_THROW(Png::Decode(*bytes, kRoomy), ImageError);
  }
  EXPECT_THROW(Png::Decode({}, kRoomy), ImageError);
}

TEST(Png, EncodeRefusesAMismatchedPixelCount) {
  EXPECT_THROW(Png::Encode(RgbaImage{4, 4, std::vector<Color32>(15)}), ImageError);
  // A 0 x 4 image matches its 0 pixels, so the count alone would let it through; the sides need a
  // check of their own.
  EXPECT_THROW(Png::Encode(RgbaImage{0, 4, {}}), ImageError);
}

class PngTexture : public testing::TestWithParam<bool> {};

TEST_P(PngTexture, LoadsIntoATextureReadableOrNot) {
  const bool markNonReadable = GetParam();
  const RgbaImage image = Gradient(5, 3);
  platform::Texture2D& texture = platform::Texture2D::Create(2, 2);
  Png::LoadIntoTexture(texture, Png::Encode(image), markNonReadable, kRoomy);
  EXPECT_EQ(texture.Width(), 5);
  EXPECT_EQ(texture.Height(), 3);
  EXPECT_EQ(texture.IsReadable(), !markNonReadable);
  if (!markNonReadable) {
    EXPECT_EQ(texture.GetPixels32(), image.pixels);
    EXPECT_EQ(Png::Decode(Png::EncodeTexture(texture), kRoomy).pixels, image.pixels);
  }
  platform::Destroy(texture);
}
INSTANTIATE_TEST_SUITE_P(Readable, PngTexture, testing::Values(false, true));

TEST(Png, AFailedLoadLeavesTheTextureAsItWas) {
  platform::Texture2D& texture = platform::Texture2D::Create(2, 2);
  texture.SetPixel(1, 1, platform::Color::Red());
  const std::vector<uint8_t> junk{1, 2, 3};
  // Decoding has to succeed before the texture is resized or filled, or the size and the red pixel
  // would be lost.
  EXPECT_THROW(Png::LoadIntoTexture(texture, junk), ImageError);
  EXPECT_EQ(texture.Width(), 2);
  EXPECT_TRUE(texture.IsReadable());
  EXPECT_EQ(texture.GetPixel(1, 1), platform::Color::Red());
  platform::Destroy(texture);
}

}  // namespace
