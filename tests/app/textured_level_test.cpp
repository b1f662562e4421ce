// The cottage, the demo level made from a textured model, drawn by the
// program as a player sees it: its brick, roof and door textures are on the
// screen (without them its surfaces draw as the plain white of their factors).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Program.h"
#include "platform/image.h"

namespace {

using testing_support::RunDuoscope;

// Pixels of the upper view that are brick or tile red.
double RedShare(const platform::RgbaImage& image) {
  size_t red = 0, all = 0;
  for (int y = image.height / 2; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const platform::Color32 c = image.pixels[static_cast<size_t>(y * image.width + x)];
      ++all;
      if (c.r > 120 && c.g < 100 && c.b < 90) ++red;
    }
  }
  return static_cast<double>(red) / static_cast<double>(all);
}

TEST(TexturedLevel, TheCottageDrawsItsTexturesHeadless) {
  const std::string shot = testing_support::ScratchPath("cottage.png");
  const auto result = RunDuoscope({"run", DUOSCOPE_SOURCE_DIR "/content/levels/cottage.level.json", "--frames", "2",
                                   "--size", "270x585", "--screenshot", shot});
  if (result.status == 1 && result.err.find("cannot draw headless") != std::string::npos) {
    const char* require = std::getenv("DUOSCOPE_REQUIRE_GL");
    if (require && std::string(require) == "1") FAIL() << result.err;
    GTEST_SKIP() << "no headless GL context: " << result.err;
  }
  ASSERT_EQ(result.status, 0) << result.err;
  const platform::RgbaImage image = platform::ReadPngFile(shot);
  // The walls and the roof: about an eighth of the upper view is their red.
  EXPECT_GT(RedShare(image), 0.06) << "brick and tile textures";
  std::filesystem::remove(shot);
}

}  // namespace
