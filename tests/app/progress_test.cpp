// Saved progress: finishes and settings survive a restart; a file that
// cannot be read is kept aside with a warning, and play starts fresh.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/Progress.h"
#include "engine/core/LogSinks.h"

namespace {

namespace fs = std::filesystem;
using app::Progress;

class SavedProgress : public testing::Test {
 protected:
  void SetUp() override { fs::remove_all(folder); }
  void TearDown() override { fs::remove_all(folder); }

  const fs::path folder = fs::temp_directory_path() / ("duoscope_progress_" + std::to_string(::getpid()));
  const fs::path file = folder / "duoscope" / Progress::kFileName;
};

TEST_F(SavedProgress, FinishesAndSettingsSurviveARestart) {
  {
    Progress progress(file);
    EXPECT_FALSE(progress.Level("levels/a.level.json").finished);
    progress.RecordFinish("levels/a.level.json", 40.5, 2);
    progress.RecordFinish("levels/a.level.json", 35.25, 1);  // faster, fewer stars: both bests kept
    progress.RecordFinish("levels/a.level.json", 50, 3);
    progress.settings.musicVolume = 0.25f;
    progress.settings.shapeMarker = true;
    progress.Save();  // makes the folder
  }
  const Progress again(file);
  const app::LevelProgress a = again.Level("levels/a.level.json");
  EXPECT_TRUE(a.finished);
  ASSERT_TRUE(a.bestTime);
  EXPECT_EQ(*a.bestTime, 35.25);
  EXPECT_EQ(a.bestStars, 3);
  EXPECT_FALSE(again.Level("levels/b.level.json").finished);
  EXPECT_EQ(again.settings.musicVolume, 0.25f);
  EXPECT_TRUE(again.settings.shapeMarker);
  EXPECT_EQ(again.settings.soundVolume, 1.0f);
  EXPECT_FALSE(again.SetAside());
}

TEST_F(SavedProgress, AnUnreadableFileIsKeptAsideAndPlayStartsFresh) {
  const std::vector<std::string> bad = {
      "",                                                              // empty
      "{\"format\":1,\"levels\":{",                                    // cut short
      std::string("\x89PNG\r\n\x1a\n\0\0", 10),                          // not text at all
      "{\"format\":2}",                                                // a format it does not know
      "[1,2,3]",                                                       // not an object
      "{\"format\":1,\"settings\":{\"musicVolume\":\"loud\"}}",        // a value of the wrong kind
      "{\"format\":1,\"levels\":{\"x\":{\"finished\":1}}}",
      std::string(300 * 1024, ' ') + "{}",                             // larger than any real file
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text.substr(0, 40));
    fs::remove_all(folder);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    engine::CapturingLogSink log;
    engine::ScopedLogSink capture(log);
    Progress progress(file);
    EXPECT_EQ(progress.settings.musicVolume, app::Settings{}.musicVolume);
    ASSERT_TRUE(progress.SetAside());
    EXPECT_TRUE(log.Contains("cannot be read")) << (log.Lines().empty() ? "" : log.Lines()[0]);
    std::ifstream kept(*progress.SetAside(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), text);
    // The next save starts a fresh file and leaves the kept one alone.
    progress.RecordFinish("levels/a.level.json", 10, 1);
    progress.Save();
    EXPECT_TRUE(Progress(file).Level("levels/a.level.json").finished);
    EXPECT_TRUE(fs::exists(*progress.SetAside()));
  }
}

}  // namespace
