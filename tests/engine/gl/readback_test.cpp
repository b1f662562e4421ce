/*
 * Checks that the screen comes back row by row, top row first, with the same pixels whatever the
 * band size, and that a PNG written from it holds them too. PaintRows gives each row a colour
 * worked out from its height, so a swapped, missing or repeated row shows up as a wrong value. The
 * whole-screen readback serves as the reference for both tests.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GlTest.h"
#include "engine/gl/GlApi.h"
#include "engine/gl/Readback.h"

namespace {

using platform::Color32;

class ReadbackTest : public gl_testing::GlWorld {};

// A screen whose every row and its first column differ, with alpha left at 0.
void PaintRows(engine::GlContext& context, int width, int height) {
  glBindFramebuffer(GL_FRAMEBUFFER, context.ScreenFramebuffer());
  glEnable(GL_SCISSOR_TEST);
  // Clears are confined to the scissor box, so each row is painted without any shader. Red holds y
  // itself and the first pixel's blue holds y + 100, which fits a byte only up to y = 155.
  for (int y = 0; y < height; ++y) {
    glScissor(0, y, width, 1);
    glClearColor(static_cast<float>(y) / 255.0f, 0.5f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The first pixel is cleared after its row, since the row's own clear covers it too.
    glScissor(0, y, 1, 1);
    glClearColor(0.0f, 0.0f, static_cast<float>(y + 100) / 255.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Left on, the scissor test would confine later clears to the last single pixel.
  glDisable(GL_SCISSOR_TEST);
}

TEST_F(ReadbackTest, RowsComeFromTheTopInBandsOfAnySize) {
  const int width = 37;
  const int height = 23;
  platform::Screen::SetSize(width, height);
  PaintRows(Context(), width, height);
  const platform::RgbaImage whole = Screen();
  // One row a band, bands that do not divide the height, one band for all, and less than a row.
  for (int64_t band : {int64_t{width}, int64_t{4 * width + 5}, int64_t{width * height * 2}, int64_t{3}}) {
    // With 4 * 37 + 5 = 153 pixels a band has room for four whole rows, and 23 rows leave three
    // for the last band. A band of 3 pixels must still deliver full rows.
    SCOPED_TRACE("band of " + std::to_string(band) + " pixels");
    std::vector<std::vector<Color32>> rows;
    // A span owns no pixels, so each row is copied before the callback returns.
    engine::ReadScreenRows(Context(), [&](std::span<const Color32> row) { rows.emplace_back(row.begin(), row.end()); },
                           band);
    ASSERT_EQ(rows.size(), static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
      // GL counts y from the bottom while rows arrive from the top: y = 22 is rows[0] and y = 0 is
      // rows[22].
      const std::vector<Color32>& row = rows[static_cast<size_t>(height - 1 - y)];
      ASSERT_EQ(row.size(), static_cast<size_t>(width));
      // Alpha was painted as 0 but reads as 255, so the readback makes the screen opaque.
      EXPECT_EQ(row[0], (Color32{0, 0, static_cast<uint8_t>(y + 100), 255})) << "row " << y;
      EXPECT_EQ(row[1], (Color32{static_cast<uint8_t>(y), 128, 0, 255})) << "row " << y;
      for (int x = 0; x < width; ++x) ASSERT_EQ(row[static_cast<size_t>(x)], At(whole, x, y));
    }
  }
}

TEST_F(ReadbackTest, AScreenPngHasTheScreensPixels) {
  const int width = 19;
  // At 155 rows the highest blue is 154 + 100 = 254, still inside a byte.
  const int height = 155;
  platform::Screen::SetSize(width, height);
  PaintRows(Context(), width, height);
  const platform::RgbaImage whole = Screen();
  const std::string path = std::string(DUOSCOPE_TEST_OUTPUT_DIR) + "/readback_screen.png";
  {
    platform::ReplacingFile file(path);
    engine::WriteScreenPng(Context(), file);
    // The commit follows the last write, and the block closes the file before it is read back.
    file.Commit();
  }
  const platform::RgbaImage back = platform::ReadPngFile(path);
  EXPECT_EQ(back.width, width);
  EXPECT_EQ(back.height, height);
  EXPECT_EQ(back.pixels, whole.pixels);
}

}  // namespace
