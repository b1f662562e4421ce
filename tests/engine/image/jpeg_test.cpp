/*
 * Checks the JPEG decoder on images encoded in memory by the test support code. JPEG loses detail,
 * so colours are compared within a tolerance, and two flat halves show whether the rows were
 * turned to run from the bottom. The rest covers telling JPEG from PNG, the size limits and broken
 * input, which must end in an ImageError.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/image.h"
#include "support/ImageFiles.h"

namespace {

using platform::Color32;
using platform::ImageError;
using platform::ImageLimits;
using platform::Jpeg;
using platform::RgbaImage;

constexpr ImageLimits kRoomy{4096, ImageLimits::kMaxPixels};

// Top half red, bottom half blue (row 0 is the bottom), 16 x 16.
RgbaImage Halves() {
  RgbaImage image{16, 16, {}};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) image.pixels.push_back(y < 8 ? Color32{20, 40, 220, 255} : Color32{230, 20, 20, 255});
  }
  return image;
}

// The channels are promoted to int before subtracting, so a difference may go negative without
// wrapping; 230 against 222 passes and 221 does not. Alpha is left out.
bool Close(Color32 a, Color32 b) { return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8; }

TEST(Jpeg, DecodesBaselineAndProgressiveWithRowsFromTheBottom) {
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    const RgbaImage image = Jpeg::Decode(testing_support::JpegOf(Halves(), 95, progressive), kRoomy);
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 16);
    // Rows 2 and 13 lie well away from the colour edge between rows 7 and 8, where compression
    // blurs; unturned rows would swap the two colours.
    EXPECT_TRUE(Close(image.pixels[2 * 16 + 3], {20, 40, 220, 255}));
    EXPECT_TRUE(Close(image.pixels[13 * 16 + 3], {230, 20, 20, 255}));
    EXPECT_EQ(image.pixels[0].a, 255);
  }
}

TEST(Jpeg, DecodeImageTellsTheKindsApart) {
  const RgbaImage fromJpeg = platform::DecodeImage(testing_support::JpegOf(Halves()), kRoomy);
  const RgbaImage fromPng = platform::DecodeImage(platform::Png::Encode(Halves()), kRoomy);
  EXPECT_TRUE(Close(fromJpeg.pixels[0], fromPng.pixels[0]));
  EXPECT_EQ(fromPng.pixels, Halves().pixels);
  EXPECT_THAT([] { platform::DecodeImage(std::vector<uint8_t>{'G', 'I', 'F'}, kRoomy); },
              testing::ThrowsMessage<ImageError>(testing::HasSubstr("not a PNG or JPEG image")));
}

TEST(Jpeg, TheLimitsOfPngHoldFromTheHeader) {
  const auto bytes = testing_support::JpegOf({300, 10, std::vector<Color32>(3000, {1, 2, 3, 255})});
  // Both limits are inclusive: 300 wide and 300 * 10 = 3000 pixels just pass. The two cases below
  // each break one limit and keep the other.
  EXPECT_EQ(Jpeg::Decode(bytes, {300, 3000}).width, 300);
  EXPECT_THAT([&] { Jpeg::Decode(bytes, {256, 1'000'000}); },
              testing::ThrowsMessage<ImageError>(testing::HasSubstr("JPEG decode: the image is 300 x 10, over the texture limit of 256")));
  EXPECT_THAT([&] { Jpeg::Decode(bytes, {4096, 2999}); },
              testing::ThrowsMessage<ImageError>(testing::HasSubstr("over the limit of 2999 pixels")));
}

TEST(Jpeg, CutOrDamagedDataIsRefused) {
  const auto good = testing_support::JpegOf(Halves());
  std::vector<uint8_t> header(good.begin(), good.begin() + 3);
  std::vector<uint8_t> damaged = good;
  // The last two bytes, the end marker, stay whole, so the damage lies in the data before them.
  for (size_t i = damaged.size() / 2; i < damaged.size() - 2; i += 7) damaged[i] = 0xff;  // markers where data belongs
  for (const auto& bytes : {testing_support::CutJpeg(), header, damaged, std::vector<uint8_t>{}}) {
    EXPECT_THROW(Jpeg::Decode(bytes, kRoomy), ImageError);
  }
}

}  // namespace
