/*
 * Checks a PNG encoder that takes one row at a time, top row first, and passes the file's bytes to
 * a callback as they are made. The tests gather these pieces and decode them with Png::Decode,
 * which returns rows from the bottom, so the comparison turns the order round. The image is
 * complete once its last row is written, with no closing call. A row of the wrong length is
 * refused and the writer goes on, while a failure of the callback ends the image for good.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/image/PngWriter.h"
#include "platform/image.h"

namespace {

using engine::PngWriter;
using platform::Color32;
using platform::ImageError;
using platform::Png;

constexpr platform::ImageLimits kRoomy{4096, platform::ImageLimits::kMaxPixels};

// Rows from the top, noisy enough that deflate cannot shrink them to nothing.
std::vector<std::vector<Color32>> Rows(int width, int height) {
  std::vector<std::vector<Color32>> rows(static_cast<size_t>(height));
  // A fixed start value gives the same pixels in every run; the unsigned product below wraps at 32
  // bits, which C++ defines.
  uint32_t state = 12345;
  for (auto& row : rows) {
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      // The low bits of such a generator repeat quickly, so the lowest 8 are left unused.
      row.push_back({static_cast<uint8_t>(state >> 24), static_cast<uint8_t>(state >> 16),
                     static_cast<uint8_t>(x), static_cast<uint8_t>(state >> 8)});
    }
  }
  return rows;
}

// A decoded image holds the rows written (from the top): its rows run from the bottom, so the first
// row written is its last.
void ExpectTheRows(const platform::RgbaImage& image, const std::vector<std::vector<Color32>>& rows) {
  const int width = image.width;
  for (int y = 0; y < image.height; ++y) {
    // With 97 rows, decoded row 0 is compared with rows[96] and decoded row 96 with rows[0].
    const std::vector<Color32>& expected = rows[static_cast<size_t>(image.height - 1 - y)];
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), image.pixels.begin() + y * width)) << "row " << y;
  }
}

TEST(PngWriter, StreamedRowsDecodeToTheSamePixelsAsEncode) {
  const int width = 301;
  const int height = 97;
  const auto rows = Rows(width, height);
  std::vector<uint8_t> bytes;
  int pieces = 0;
  PngWriter writer(width, height, [&](std::span<const uint8_t> piece) {
    bytes.insert(bytes.end(), piece.begin(), piece.end());
    ++pieces;
  });
  for (int y = 0; y < height; ++y) {
    EXPECT_FALSE(writer.Finished());
    writer.WriteRow(rows[static_cast<size_t>(y)]);
  }
  EXPECT_TRUE(writer.Finished());
  EXPECT_GT(pieces, 1);  // written as made, not at the end

  const platform::RgbaImage image = Png::Decode(bytes, kRoomy);
  ASSERT_EQ(image.width, width);
  ASSERT_EQ(image.height, height);
  ExpectTheRows(image, rows);
  EXPECT_EQ(Png::Decode(Png::Encode(image), kRoomy).pixels, image.pixels);
}

TEST(PngWriter, OpaqueRowsMakeAFileOfColourAloneWithTheSamePixels) {
  const int width = 301;
  const int height = 97;
  auto rows = Rows(width, height);
  for (auto& row : rows) {
    // The file will hold no alpha and decoding fills in 255, so the pixels must start out opaque
    // to match.
    for (Color32& pixel : row) pixel.a = 255;
  }
  std::vector<uint8_t> bytes;
  PngWriter writer(
      width, height, [&](std::span<const uint8_t> piece) { bytes.insert(bytes.end(), piece.begin(), piece.end()); },
      true);
  for (const auto& row : rows) writer.WriteRow(row);
  ASSERT_TRUE(writer.Finished());
  // The header's colour type (after the signature, the chunk's length and type, and the size): 2, RGB.
  ASSERT_GT(bytes.size(), 25u);
  EXPECT_EQ(bytes[25], 2);
  const platform::RgbaImage image = Png::Decode(bytes, kRoomy);
  ASSERT_EQ(image.width, width);
  ASSERT_EQ(image.height, height);
  ExpectTheRows(image, rows);
}

TEST(PngWriter, RefusesRowsOfTheWrongLengthOrTooMany) {
  std::vector<uint8_t> bytes;
  PngWriter writer(4, 1, [&](std::span<const uint8_t> piece) { bytes.insert(bytes.end(), piece.begin(), piece.end()); });
  const std::vector<Color32> shortRow(3);
  EXPECT_THAT([&] { writer.WriteRow(shortRow); },
              testing::ThrowsMessage<ImageError>(testing::HasSubstr("a row of 3 pixels in an image 4 wide")));
  const std::vector<Color32> row(4);
  // The refused short row has not used up a place: this one still fits and finishes the image.
  writer.WriteRow(row);
  EXPECT_TRUE(writer.Finished());
  EXPECT_THAT([&] { writer.WriteRow(row); }, testing::ThrowsMessage<ImageError>(testing::HasSubstr("past the last")));
  EXPECT_THROW(PngWriter(0, 5, [](std::span<const uint8_t>) {}), ImageError);
}

TEST(PngWriter, ASinkFailureReachesTheCallerAndEndsTheImage) {
  const auto rows = Rows(64, 64);
  size_t written = 0;
  // Room for the signature and the header, not for the pixels.
  auto failing = [&](std::span<const uint8_t> piece) {
    // The signature and the header chunk take 8 + 25 = 33 bytes and stay under 100; the 64 * 64
    // noisy pixels run far past it.
    written += piece.size();
    if (written > 100) throw platform::FileError("cannot write out.png: No space left on device");
  };
  std::optional<PngWriter> writer;
  writer.emplace(64, 64, failing);
  try {
    for (const auto& row : rows) writer->WriteRow(row);
    FAIL() << "the sink's failure was lost";
  } catch (const platform::FileError& error) {
    // The sink's own exception comes through unchanged as a FileError; a row written after it is
    // refused with an ImageError instead.
    EXPECT_THAT(error.what(), testing::HasSubstr("No space left"));
  }
  ASSERT_TRUE(writer);
  EXPECT_FALSE(writer->Finished());
  EXPECT_THAT([&] { writer->WriteRow(rows[0]); },
              testing::ThrowsMessage<ImageError>(testing::HasSubstr("failed earlier")));
  // A sink that refuses the header fails the start, and nothing is left behind.
  EXPECT_THROW(PngWriter(4, 4, [](std::span<const uint8_t>) { throw platform::FileError("cannot write out.png"); }),
               platform::FileError);
}

}  // namespace
