// A screenshot of each screen of the tour, drawn by the program from the
// tour's replay and kept in the build tree (screens/ beside the tests), so a
// person can look at what the trace says. Each picture is checked for what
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

TEST(Screenshots, EachScreenOfTheTour) {
  const fs::path scratch = fs::temp_directory_path() / ("duoscope_screenshots_test_" + std::to_string(::getpid()));
  fs::remove_all(scratch);
  fs::create_directories(scratch / "tour");
  const std::string replay = (scratch / "tour.jsonl").string();
  const testing_support::TourResult tour = testing_support::WalkTour((scratch / "tour").string(), replay);
  const fs::path out = fs::path(DUOSCOPE_SCREENSHOT_DIR);
  fs::create_directories(out);

  for (const testing_support::TourStop& stop : tour.stops) {
    const std::string path = (out / (stop.name + ".png")).string();
    const auto result = testing_support::RunDuoscope({"run", "--replay", replay, "--frames", std::to_string(stop.frame),
                                                      "--screenshot", path, "--data", (scratch / "data").string()},
                                                     testing_support::SourceDir());
    if (result.status == 1 && result.err.find("cannot draw headless") != std::string::npos) {
      if (RequireGl()) FAIL() << result.err;
      GTEST_SKIP() << "no headless GL context (set DUOSCOPE_REQUIRE_GL=1 to fail instead): " << result.err;
    }
    ASSERT_EQ(result.status, 0) << stop.name << ": " << result.err;
    const platform::RgbaImage shot = platform::ReadPngFile(path);
    ASSERT_EQ(shot.width, 1080);
    ASSERT_EQ(shot.height, 2340);
    if (stop.name == "title") {
      const platform::Color32 play = At(shot, 540 - 250, 1170 + 530);
      EXPECT_GT(play.r, 200) << "the coral Play button";
      EXPECT_LT(play.b, 140);
    }
    if (stop.name == "result") {
      const platform::Color32 card = At(shot, 110, 1170);
      EXPECT_GT(card.r + card.g + card.b, 3 * 235) << "the white card";
    }
    if (stop.name == "play") {
      const platform::Color32 bar = At(shot, 540 - 120, 1170);
      EXPECT_LT(bar.r + bar.g + bar.b, 3 * 70) << "the counter on the separator";
    }
  }
  fs::remove_all(scratch);
}

}  // namespace
