// A screenshot of each screen of the tour, drawn by the program from the
// tour's replay and kept in the build tree (screens/WxH/), so a person can
// look at what the trace says. Each picture is checked for what
// must be there: the screen's own colours where its main parts lie.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/Program.h"
#include "app/screens/Tour.h"
#include "platform/image.h"

namespace {

namespace fs = std::filesystem;

bool RequireGl() {
  const char* value = std::getenv("DUOSCOPE_REQUIRE_GL");
  return value && std::string(value) == "1";
}

platform::Color32 At(const platform::RgbaImage& image, int x, int y) {
  // Image rows run from the bottom; (x, y) here are from the top, as a person reads the picture.
  return image.pixels[static_cast<size_t>(image.height - 1 - y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)];
}

struct Size {
  int width, height;
};

void PrintTo(const Size& size, std::ostream* out) { *out << size.width << "x" << size.height; }

class Screenshots : public ::testing::TestWithParam<Size> {};

// The phone the layouts are made for, and one at half its size: the canvas scales them.
INSTANTIATE_TEST_SUITE_P(Phones, Screenshots, ::testing::Values(Size{1080, 2340}, Size{540, 1170}),
                         [](const auto& info) { return std::to_string(info.param.width) + "x" + std::to_string(info.param.height); });

TEST_P(Screenshots, EachScreenOfTheTour) {
  const Size size = GetParam();
  const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
  const fs::path scratch = fs::temp_directory_path() / ("duoscope_screenshots_test_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(scratch);
  fs::create_directories(scratch / "tour");
  const std::string replay = (scratch / "tour.jsonl").string();
  const testing_support::TourResult tour =
      testing_support::WalkTour((scratch / "tour").string(), replay, size.width, size.height);
  const fs::path out = fs::path(DUOSCOPE_SCREENSHOT_DIR) / name;
  fs::create_directories(out);
  // Layout positions below are for 1080 x 2340, scaled.
  const float k = static_cast<float>(size.width) / 1080.0f;
  auto at = [&](const platform::RgbaImage& image, float x, float y) {
    return At(image, static_cast<int>(x * k), static_cast<int>(y * k));
  };

  for (const testing_support::TourStop& stop : tour.stops) {
    const std::string path = (out / (stop.name + ".png")).string();
    const auto result = testing_support::RunDuoscope(
        {"run", "--replay", replay, "--frames", std::to_string(stop.frame), "--size", name, "--screenshot", path, "--data",
         (scratch / "data").string()},
        testing_support::SourceDir());
    if (result.status == 1 && result.err.find("cannot draw headless") != std::string::npos) {
      if (RequireGl()) FAIL() << result.err;
      GTEST_SKIP() << "no headless GL context (set DUOSCOPE_REQUIRE_GL=1 to fail instead): " << result.err;
    }
    ASSERT_EQ(result.status, 0) << stop.name << ": " << result.err;
    const platform::RgbaImage shot = platform::ReadPngFile(path);
    ASSERT_EQ(shot.width, size.width);
    ASSERT_EQ(shot.height, size.height);
    if (stop.name == "title") {
      const platform::Color32 play = at(shot, 540 - 250, 1170 + 530);
      EXPECT_GT(play.r, 200) << "the coral Play button";
      EXPECT_LT(play.b, 140);
    }
    if (stop.name == "result") {
      const platform::Color32 card = at(shot, 110, 1170);
      EXPECT_GT(card.r + card.g + card.b, 3 * 235) << "the white card";
    }
    if (stop.name == "play") {
      const platform::Color32 bar = at(shot, 540 - 120, 1170);
      EXPECT_LT(bar.r + bar.g + bar.b, 3 * 70) << "the counter on the separator";
    }
  }
  fs::remove_all(scratch);
}

}  // namespace
