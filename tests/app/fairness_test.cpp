// `duoscope validate`'s fairness checks on the lighthouse, each case the
// shipped level with one difference spoiled the way play-testing found them.

#include "app/Fairness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Program.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing_support::RunDuoscope;

const std::string kContent = std::string(DUOSCOPE_SOURCE_DIR) + "/content/";

// Reads in binary so the bytes stay unchanged. A file that cannot be opened gives an empty string,
// which later shows up as a failed search or count in the tests.
std::string Read(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lighthouse with each `from` replaced by its `to` (once), saved in a scratch folder.
std::string Spoiled(const std::string& name, const std::vector<std::pair<std::string, std::string>>& changes) {
  std::string text = Read(kContent + "levels/lighthouse.level.json");
  for (const auto& [from, to] : changes) {
    // Each search runs on the text as already changed by the earlier pairs and takes the first
    // occurrence only, so `from` must be specific enough to land on the intended piece. A missing
    // text fails the test here, and the check below keeps replace from throwing on npos.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  // A content folder of its own (tests run side by side), with the play
  // screen's prefab the level includes.
  const fs::path root = fs::temp_directory_path() / ("duoscope_fairness_" + std::to_string(getpid()) + "_" + name);
  const fs::path file = root / "levels" / (name + ".level.json");
  fs::create_directories(file.parent_path());
  fs::create_directories(root / "prefabs");
  // Overwriting lets a folder left by an interrupted run with the same process id be reused.
  fs::copy_file(kContent + "prefabs/play-screen.prefab.json", root / "prefabs" / "play-screen.prefab.json",
                fs::copy_options::overwrite_existing);
  // The temporary stream closes at the end of this statement, so the level is completely written
  // before the program opens it.
  std::ofstream(file, std::ios::binary) << text;
  return file.string();
}

// One row of the table: the text to replace, its replacement and the start of the warning this
// must cause. The name also becomes part of the scratch folder and of the test's name, so it must
// be unique and keep to letters, digits and underscores.
struct Unfair {
  const char* name;
  const char* from;
  const char* to;
  const char* warning;
};

// GoogleTest finds this by argument type and prints the row's name instead of its raw bytes.
void PrintTo(const Unfair& unfair, std::ostream* out) { *out << unfair.name; }

class Fairness : public testing::TestWithParam<Unfair> {};

// Runs the same spoiled level twice: by default the difference is a warning with status 0, while
// --strict turns the same message into a fault with status 2. The count of one in both outputs
// shows that the change spoils nothing else.
TEST_P(Fairness, WarnsOfTheDifferenceAndFailsWhenStrict) {
  const std::string level = Spoiled(GetParam().name, {{GetParam().from, GetParam().to}});
  const auto warned = RunDuoscope({"validate", level});
  EXPECT_EQ(warned.status, 0);
  EXPECT_THAT(warned.err, HasSubstr(level + ": warning: " + GetParam().warning));
  EXPECT_THAT(warned.out, HasSubstr("no faults, 1 unfair difference (warnings)"));
  const auto strict = RunDuoscope({"validate", "--strict", level});
  EXPECT_EQ(strict.status, 2);
  EXPECT_THAT(strict.err, HasSubstr(level + ": " + GetParam().warning));
  EXPECT_THAT(strict.err, HasSubstr("1 fault\n"));
  // The level lies at root/levels/name.level.json, so two steps up give the scratch root, prefabs
  // included.
  fs::remove_all(fs::path(level).parent_path().parent_path());
}

// The warnings are matched as substrings, so "covers 0.0" accepts any figure that starts that way
// and does not tie the test to an exact share. The two gull moves start from the same position
// text and differ only in where they put it.
INSTANTIATE_TEST_SUITE_P(Lighthouse, Fairness,
                         testing::Values(
                             // The door as it was: brown against green, L* 39 and 52.
                             Unfair{"colour_alone", "[0.288, 0.6, 0.377, 1]", "[0.2, 0.55, 0.3, 1]",
                                    "Lighthouse/DoorWood: differs in colour alone: CIE L* 39.1 against 51.9"},
                             // The buoy where it was, far before the focus.
                             Unfair{"blurred", "[-3.2, -2.9, -1.5]", "[-3.2, -2.9, -2.6]",
                                    "Lighthouse/Buoy: lost in the depth-of-field blur"},
                             // The gull inside the rock.
                             Unfair{"hidden", "[1.75, -1.75, -0.9]", "[0, -2.75, 0]",
                                    "Lighthouse/Gull: hidden behind other pieces in the starting view"},
                             Unfair{"outside", "[1.75, -1.75, -0.9]", "[40, -1.75, -0.9]",
                                    "Lighthouse/Gull: outside the starting view"},
                             Unfair{"too_small", "\"scale\": [0.42, 0.24, 0.24]", "\"scale\": [0.1, 0.06, 0.06]",
                                    "Lighthouse/Gull: covers 0.0"}),
                         [](const testing::TestParamInfo<Unfair>& info) { return std::string(info.param.name); });

TEST(Fairness, APartIsUnfairWhenOtherPartsCollidersTakeItsTaps) {
  // The bands' colliders grown round the door and the crab, in both views.
  std::vector<std::pair<std::string, std::string>> changes;
  for (const char* band : {"bandred", "bandblue"}) {
    // The collider entry alone does not say whose it is, so the search text runs on into the
    // part's id. The line break and indentation between them must match the level file exactly.
    const std::string part = std::string("{\"type\": \"DifferentPart\", \"id\": \"") + band + "\"";
    changes.push_back({"{\"type\": \"BoxCollider\"},\n            " + part,
                       "{\"type\": \"BoxCollider\", \"size\": [4, 4, 4]},\n            " + part});
  }
  const std::string level = Spoiled("collider_in_the_way", changes);
  const auto warned = RunDuoscope({"validate", level});
  EXPECT_EQ(warned.status, 0);
  for (const char* part : {"Lighthouse/DoorWood", "Lighthouse/Crab"}) {
    EXPECT_THAT(warned.err,
                HasSubstr(level + ": warning: " + part +
                          ": cannot be tapped in the starting view: other parts' colliders are in the way"));
  }
  fs::remove_all(fs::path(level).parent_path().parent_path());
}

TEST(Fairness, EveryDemoLevelIsFairFromItsStart) {
  const std::string build = Read(kContent + "build.json");
  int levels = 0;
  // Cuts each path out of the raw text, from "levels/" up to the closing quote, and resumes one
  // character further on so that the same match is not found again.
  for (size_t at = build.find("levels/"); at != std::string::npos; at = build.find("levels/", at + 1)) {
    const std::string level = kContent + build.substr(at, build.find('"', at) - at);
    const auto result = RunDuoscope({"validate", "--strict", level});
    EXPECT_EQ(result.status, 0) << result.err;
    ++levels;
  }
  // Without this count, an unreadable build file would pass with no level checked. It must change
  // when a level is added or removed.
  EXPECT_EQ(levels, 10);
}

TEST(Fairness, LightnessIsCieLStarOfSrgb) {
  EXPECT_NEAR(app::Lightness({0, 0, 0, 1}), 0.0, 1e-9);
  EXPECT_NEAR(app::Lightness({1, 1, 1, 1}), 100.0, 1e-6);
  // Half the sRGB value is about 0.214 in linear light, and 116 * cbrt(0.214) - 16 gives 53.39;
  // skipping the decoding would give about 76.
  EXPECT_NEAR(app::Lightness({0.5f, 0.5f, 0.5f, 1}), 53.39, 0.01);
  // Green is far lighter than blue at full strength.
  EXPECT_NEAR(app::Lightness({0, 1, 0, 1}), 87.73, 0.01);
  // Blue carries only 0.0722 of the luminance: 116 * cbrt(0.0722) - 16 is about 32.30.
  EXPECT_NEAR(app::Lightness({0, 0, 1, 1}), 32.30, 0.01);
}

}  // namespace
