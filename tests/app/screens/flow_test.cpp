// The whole game, walked headless: the tour's session sees every screen and
// each of the HUD's doings, the program's replay of it writes the same
// screens and tallies to its trace, and progress outlives the session.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/Program.h"
#include "app/Session.h"
#include "app/screens/Flow.h"
#include "app/screens/Stars.h"
#include "platform/screen.h"
#include "app/screens/Tour.h"
#include "support/JsonLines.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TourResult;
using testing_support::TourStop;

using testing_support::JsonView;
using testing_support::Member;

// WalkTour runs once for the whole suite, and the tests compare its one shared result with what
// they expect. Some of them also read the replay and the progress file the walk left in Folder(),
// so the folder has to stay until the suite's teardown.
class Flow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Cleared before the walk, because WalkTour keeps its progress here: files left by an earlier
    // process with the same id would give the walk a player who had already finished a level.
    fs::remove_all(Folder());
    fs::create_directories(Folder() / "tour");
    tour = new TourResult(testing_support::WalkTour((Folder() / "tour").string(), Replay()));
  }
  static void TearDownTestSuite() {
    delete tour;
    tour = nullptr;
    fs::remove_all(Folder());
  }
  // One folder per process: ctest runs each test of the suite in a process of its own, side by side.
  static fs::path Folder() { return fs::temp_directory_path() / ("duoscope_flow_test_" + std::to_string(::getpid())); }
  static std::string Replay() { return (Folder() / "tour.jsonl").string(); }
  // Finds a stop by its name, the first one if two share it. An unknown name throws with that name
  // as the message, so a misspelt stop ends the test instead of comparing against an empty one.
  static const TourStop& At(const std::string& name) {
    for (const TourStop& stop : tour->stops) {
      if (stop.name == name) return stop;
    }
    throw std::out_of_range(name);
  }

  // Owned by the suite: made in SetUpTestSuite, deleted in TearDownTestSuite, and only read by the
  // tests between.
  static TourResult* tour;
};

TourResult* Flow::tour = nullptr;

TEST_F(Flow, TheTourPassesEveryScreen) {
  struct Expected {
    const char* stop;
    const char* screen;
    int found, mistakes, hints, level;
  };
  // Tallies are running totals within a level: the miss leaves found at 2, and the hint leaves
  // mistakes at 1. They start from zero again at "next", where level becomes 1 because levels
  // count from 0. On the title and the level select no level is up, which reads as -1 with empty
  // tallies.
  const Expected expected[] = {
      {"title", "title", 0, 0, 0, -1},  {"levels", "levels", 0, 0, 0, -1}, {"play", "play", 0, 0, 0, 0},
      {"find1", "play", 1, 0, 0, 0},    {"find2", "play", 2, 0, 0, 0},     {"miss", "play", 2, 1, 0, 0},
      {"hint", "play", 2, 1, 1, 0},     {"escape", "paused", 2, 1, 1, 0},  {"unescaped", "play", 2, 1, 1, 0},
      {"paused", "paused", 2, 1, 1, 0},  {"settings", "settings", 2, 1, 1, 0},
      {"result", "result", 7, 1, 1, 0}, {"next", "play", 0, 0, 0, 1},    {"progress", "levels", 0, 0, 0, -1},
  };
  for (const Expected& e : expected) {
    const TourStop& stop = At(e.stop);
    EXPECT_EQ(stop.screen, e.screen) << e.stop;
    EXPECT_EQ(stop.found, e.found) << e.stop;
    EXPECT_EQ(stop.mistakes, e.mistakes) << e.stop;
    EXPECT_EQ(stop.hints, e.hints) << e.stop;
    EXPECT_EQ(stop.level, e.level) << e.stop;
  }
  EXPECT_EQ(tour->missMarks, 2) << "a mark at the tap and one at the same place of the other view";
  EXPECT_TRUE(tour->hintShown);
  EXPECT_TRUE(tour->shapeMarker);
  EXPECT_FLOAT_EQ(tour->soundVolume, 0.9f);
  EXPECT_EQ(tour->findMarks, 2) << "with the shape marker on, a find is marked in both views";
  EXPECT_TRUE(tour->findSound && tour->missSound && tour->hintSound && tour->finishSound);
  EXPECT_FLOAT_EQ(tour->effectVolume, 0.9f) << "a step down in the settings is heard at once";
  // Effects play at the sound setting itself, while music is scaled by the board's own level.
  // Taking kMusicLevel from SoundBoard keeps this line right when that constant is tuned.
  EXPECT_FLOAT_EQ(tour->musicVolume, 0.6f * app::screens::SoundBoard::kMusicLevel);
  EXPECT_DOUBLE_EQ(tour->secondsAfterPause, tour->secondsBeforePause) << "the clock stops while paused";
  EXPECT_TRUE(tour->levelOneFinished);
}

TEST_F(Flow, ResetViewAndADoubleTapOnNothingGlideBackToTheStart) {
  // Checked first to give the rest meaning: had the drag not moved the rig, the comparisons with
  // home below would pass without any gliding back.
  EXPECT_GT((tour->rigTurned - tour->rigHome).Magnitude(), 0.5f) << "the drag turned the view";
  EXPECT_LT((tour->rigAfterButton - tour->rigHome).Magnitude(), 1e-3f);
  EXPECT_FLOAT_EQ(tour->zoomAfterButton, tour->zoomHome);
  EXPECT_LT((tour->rigAfterDoubleTap - tour->rigHome).Magnitude(), 1e-2f);
}

TEST_F(Flow, TheProgramsReplayOfTheTourTracesTheSameScreens) {
  const std::string trace = (Folder() / "replayed.jsonl").string();
  // The replay gets a data folder of its own, still empty, so it starts without progress as the
  // walk did. The tour's folder already holds a finished level.
  const auto result = testing_support::RunDuoscope(
      {"run", "--replay", Replay(), "--trace", trace, "--data", (Folder() / "replay").string()},
      testing_support::SourceDir());
  ASSERT_EQ(result.status, 0) << result.err;
  const testing_support::JsonLines frames(trace);
  // The trace has one entry per frame. An equal count also makes the lookups by frame number below
  // stay in range.
  ASSERT_EQ(static_cast<int>(frames.size()), tour->frames);
  for (const TourStop& stop : tour->stops) {
    // A stop's frame counts from 1 and the trace's entries from 0, so a step that ended on frame 1
    // is entry 0.
    const JsonView frame = frames.at(static_cast<size_t>(stop.frame - 1));
    EXPECT_EQ(Member(frame, "screen")->AsString(), stop.screen) << stop.name;
    // The pause menu, the settings card and the result card lie over a level, so their frames
    // still carry tallies and go on to the checks below.
    if (stop.screen == "title" || stop.screen == "levels") {
      EXPECT_FALSE(Member(frame, "found").has_value()) << "no HUD outside play";
      continue;
    }
    EXPECT_EQ(Member(frame, "found")->AsNumber(), stop.found) << stop.name;
    EXPECT_EQ(Member(frame, "mistakes")->AsNumber(), stop.mistakes) << stop.name;
    EXPECT_EQ(Member(frame, "hints")->AsNumber(), stop.hints) << stop.name;
  }
  // The keys of the bare play scene come first, the screens' last.
  std::ifstream file(trace);
  std::string line;
  // Reads as many lines as the stop's frame number, which leaves that frame's own line in `line`.
  // The raw text is needed because the order of the keys is what is checked.
  for (int i = 0; i < At("find1").frame; ++i) std::getline(file, line);
  const size_t effects = line.find("\"effects\":[");
  // The closing bracket is part of the search, so this matches only where an array ends right
  // before the screen key.
  const size_t screen = line.find("],\"screen\":");
  ASSERT_NE(effects, std::string::npos) << line;
  ASSERT_NE(screen, std::string::npos) << line;
  EXPECT_LT(effects, screen) << "the screen follows the effects";
  // The first "found" of the whole line must be the one after the screen key; the 1 steps over the
  // comma. Were the key missing, the left side would be npos and the right side 0, so that fails
  // too.
  EXPECT_EQ(line.find("\"found\":"), line.find(",\"found\":", screen) + 1) << line;
  // The last comma before a quote is the one that opens "hints", so no other key follows it.
  EXPECT_EQ(line.rfind(",\""), line.find(",\"hints\":", screen)) << "the tallies come last";
}

TEST_F(Flow, ProgressAndSettingsOutliveTheSession) {
  platform::Screen::SetSize(1080, 2340);
  {
    // A second session opened on the progress file the tour wrote. It lives in a block of its own
    // so that it is gone before the screen's size is reset.
    app::SessionSettings settings;
    settings.build = testing_support::SourceDir() + "/content/build.json";
    settings.flow.startAtTitle = true;
    settings.flow.progressFile = (Folder() / "tour" / app::Progress::kFileName).string();
    app::Session session(settings);
    session.Step(1.0 / 60.0);
    app::screens::Flow& flow = *session.Screens();
    const app::LevelProgress first = flow.GetProgress().Level(flow.Levels().front().key);
    EXPECT_TRUE(first.finished);
    // The tour made one mistake and took one hint: the hint costs one of the three stars, and a
    // single mistake is short of the three that cost another.
    EXPECT_EQ(first.bestStars, 2) << "one hint cost a star";
    EXPECT_FALSE(flow.GetProgress().Level(flow.Levels().back().key).finished);
    EXPECT_TRUE(flow.GetProgress().settings.shapeMarker);
    EXPECT_FLOAT_EQ(flow.GetProgress().settings.soundVolume, 0.9f);

    // The screens show it: the title's tally and the first level's card.
    auto text = [&](const std::string& path) -> std::string {
      for (platform::Component* component : session.World().AllComponents()) {
        auto* label = dynamic_cast<platform::Text*>(component);
        if (label && app::Session::PathOf(label->GetSceneObject()).ends_with(path)) return label->text;
      }
      return "(none)";
    };
    EXPECT_EQ(text("TitlePage/Progress"), "1 of 10 levels finished");
    // Asserted, not just expected, because the next line dereferences it.
    ASSERT_TRUE(first.bestTime);
    EXPECT_EQ(text("Level1/Best"), app::screens::ClockText(*first.bestTime));
    EXPECT_EQ(text("Level2/New/Text"), "New");
  }
  platform::Screen::ResetToDefaults();
}

}  // namespace

namespace {

// The result card's name for a level played alone comes from the scene made
// from it: the flow knows it as soon as the level is up, without reading the
// file a second time (which, for a large level, doubled the load).
TEST_F(Flow, APlayedLevelIsNamedFromItsScene) {
  platform::Screen::SetSize(1080, 2340);
  app::SessionSettings settings;
  // A single level file is given instead of a build, so the flow's list of levels starts with the
  // one being played.
  settings.level = testing_support::SourceDir() + "/content/levels/teaset.level.json";
  app::Session session(settings);
  session.Step(1.0 / 60.0);
  const app::screens::LevelEntry& entry = session.Screens()->Levels().front();
  // Reads the stored field itself, so the test does not cause a lookup that could fill the name
  // in.
  ASSERT_TRUE(entry.name.has_value()) << "named by the scene, before anything asked";
  EXPECT_EQ(*entry.name, "Tea Table");
}

}  // namespace
