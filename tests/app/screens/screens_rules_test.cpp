// The rules the screens show the player: how stars are earned, how game time
// reads, and the names the level select gives the shipped levels.

#include <gtest/gtest.h>

#include "app/screens/LevelCatalog.h"
#include "app/screens/Stars.h"
#include "engine/level/Level.h"

namespace {

// Three stars, less one per hint and one per full three mistakes, never below one. Five mistakes
// still cost one star, as 5 / 3 is 1 in whole numbers; three mistakes with one hint leave 3 - 1 -
// 1 = 1; forty with nine hints stop at 1.
TEST(Stars, AHintAndEveryThreeMistakesCostAStarDownToOne) {
  struct Case {
    int mistakes, hints, stars;
  };
  for (const Case& c : {Case{0, 0, 3}, Case{2, 0, 3}, Case{3, 0, 2}, Case{5, 0, 2}, Case{6, 0, 1}, Case{0, 1, 2},
                        Case{3, 1, 1}, Case{0, 2, 1}, Case{40, 9, 1}}) {
    EXPECT_EQ(app::screens::StarsFor(c.mistakes, c.hints), c.stars) << c.mistakes << " mistakes, " << c.hints << " hints";
  }
}

// Fractions are dropped, not rounded, so 59.5 reads 0:59. Seconds take two digits and minutes as
// many as needed: 605 is 10:05. A negative time reads as zero.
TEST(Stars, TimeReadsInMinutesAndSeconds) {
  struct Case {
    double seconds;
    const char* text;
  };
  for (const Case& c : {Case{0, "0:00"}, Case{9.99, "0:09"}, Case{59.5, "0:59"}, Case{61, "1:01"}, Case{605, "10:05"},
                        Case{-3, "0:00"}}) {
    EXPECT_EQ(app::screens::ClockText(c.seconds), c.text) << c.seconds;
  }
}

TEST(LevelCatalog, NamesTheShippedLevelsAfterTheirModels) {
  // Loaded first, because the catalog is made from the build that is loaded.
  engine::LoadBuild(DUOSCOPE_SOURCE_DIR "/content/build.json");
  std::vector<std::string> names;
  std::vector<std::string> keys;
  for (const auto& level : app::screens::CatalogOfBuild()) {
    names.push_back(level.Name());
    keys.push_back(level.key);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Lighthouse", "Robot", "Tea Table", "Reading Room", "Windmill",
                                             "Cactus Still Life", "Satellite", "Train", "Carousel", "Cottage"}));
  EXPECT_EQ(keys.front(), "levels/lighthouse.level.json") << "progress is kept by content path, the same anywhere";
  EXPECT_EQ(app::screens::WordsOf("reading-room"), "Reading Room");
}

}  // namespace
