// `play` on the title shows its first frame before any level picture is
// drawn, then draws one level a frame beside the running menu: the pictures
// land in the data folder and in the title's emblem, and the menu plays on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Program.h"
#include "platform/image.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunDuoscope;

size_t PicturesIn(const fs::path& data) {
  size_t count = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(data / "pictures", error)) count += entry.path().extension() == ".png";
  return count;
}

// The emblem's upper view: the flat sky panel until the first level's picture fills it.
bool EmblemIsFlat(const platform::RgbaImage& image) {
  // Rows are kept from the bottom; the emblem's upper view is near the top.
  auto at = [&](int x, int yFromTop) {
    return image.pixels[static_cast<size_t>((image.height - 1 - yFromTop) * image.width + x)];
  };
  const platform::Color32 first = at(image.width / 2, image.height / 4);
  for (int y = image.height * 16 / 100; y < image.height * 30 / 100; y += 2) {
    for (int x = image.width / 3; x < image.width * 2 / 3; x += 2) {
      const platform::Color32 c = at(x, y);
      if (std::abs(c.r - first.r) + std::abs(c.g - first.g) + std::abs(c.b - first.b) > 24) return false;
    }
  }
  return true;
}

TEST(LaterPictures, TheTitleShowsFirstAndItsPicturesFollowOneLevelAFrame) {
  const fs::path data = testing_support::ScratchPath("later_pictures");
  fs::remove_all(data);
  const std::string shot = testing_support::ScratchPath("later_pictures.png");
  auto play = [&](const char* frames) {
    return RunDuoscope({"play", "--frames", frames, "--size", "270x585", "--data", data.string(), "--screenshot", shot},
                       DUOSCOPE_SOURCE_DIR);
  };
  auto first = play("1");
  if (first.status == 1 && first.err.find("cannot open a window") != std::string::npos) {
    const char* require = std::getenv("DUOSCOPE_REQUIRE_GL");
    if (require && std::string(require) == "1") FAIL() << first.err;
    GTEST_SKIP() << "no window: " << first.err;
  }
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(PicturesIn(data), 0u) << "nothing is drawn before the first frame";
  EXPECT_TRUE(EmblemIsFlat(platform::ReadPngFile(shot)));

  // Ten levels: frames 2 to 11 draw them, the twelfth shows the title with them.
  auto later = play("12");
  ASSERT_EQ(later.status, 0) << later.err;
  EXPECT_EQ(PicturesIn(data), 20u) << "an upper and a lower view for each level";
  EXPECT_FALSE(EmblemIsFlat(platform::ReadPngFile(shot))) << "the first level's picture in the emblem";
  fs::remove_all(data);
  fs::remove(shot);
}

}  // namespace
