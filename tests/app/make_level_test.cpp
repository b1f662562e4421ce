// `duoscope make-level` from the outside: levels made from generated models
// validate with the fairness checks as faults, autoplay finishes them, the
// seed decides them byte for byte, and bad models fail whole.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "Program.h"
#include "support/PieceModels.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing_support::RunDuoscope;

// Each test generates a glTF model, runs `make-level` on it in a folder of its own, and judges the
// result by exit status, printed text and the files left behind. Levels that should be good are
// also handed back to the program, to `validate --strict`, to an autoplay run, or to both. The
// parameterised cases share the same fixture and expect a failure that leaves nothing but the
// model.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gives each test an empty folder, which the tests rely on when they count the entries in it. The
// program runs in that folder, so model and output names can be relative.
class MakeLevel : public testing::Test {
 protected:
  void SetUp() override {
    // A folder per test: ctest runs them side by side.
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "_" + test->name();
    // Parameterised tests have slashes in their names, as in "Inputs/MakeLevelBad"; left in, they
    // would turn one folder name into nested folders.
    std::replace(name.begin(), name.end(), '/', '_');
    // ...and so may another run of the suite: the process id keeps them apart.
    _folder = fs::temp_directory_path() / ("duoscope_make_level_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(_folder);
    fs::create_directories(_folder);
  }
  void TearDown() override { fs::remove_all(_folder); }

  const fs::path& Folder() const { return _folder; }
  void Save(const testing_support::GltfFile& model, const std::string& name = "model.glb") const {
    model.Save(_folder / name);
  }
  testing_support::ProgramResult Make(std::vector<std::string> extra, const std::string& output = "made.level.json",
                                      const std::string& model = "model.glb") const {
    std::vector<std::string> args{"make-level", model, "-o", output};
    // Extra options come last, after the model and the output.
    args.insert(args.end(), extra.begin(), extra.end());
    return RunDuoscope(args, _folder);
  }

 private:
  fs::path _folder;
};

int Count(const std::string& text, const std::string& what) {
  int count = 0;
  // The search resumes one character after each match and stops at npos.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST_F(MakeLevel, MakesAFairLevelThatAutoplayFinishes) {
  Save(testing_support::BoxGridModel(12));
  const auto made = Make({"--seed", "3"});
  // Fatal, because the checks below would only repeat the failure if no level was made.
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_THAT(made.out, HasSubstr("made.level.json: 7 differences among 12 pieces of model.glb"));
  // The three entries are the model, the level and the "prefabs" folder; the iterator does not
  // descend, so the prefab inside is not counted.
  EXPECT_EQ(made.err, "");
  // No draft is left beside it; the folder gets the play screen's prefab.
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()), 3);
  EXPECT_THAT(made.out, HasSubstr("prefabs/play-screen.prefab.json: the play screen's prefab, written for the level"));
  EXPECT_THAT(Read(Folder() / "made.level.json"), HasSubstr("\"prefab\": \"prefabs/play-screen.prefab.json\""));

  // Every difference passes the fairness checks, as faults.
  const auto validated = RunDuoscope({"validate", "--strict", "made.level.json"}, Folder());
  EXPECT_EQ(validated.status, 0) << validated.err;
  // The whole output is compared, so a warning printed beside the verdict would fail too.
  EXPECT_EQ(validated.out, "made.level.json: no faults\n");

  const auto played = RunDuoscope({"run", "made.level.json", "--autoplay"}, Folder());
  EXPECT_EQ(played.status, 0) << played.err;
  // No number was asked for, so the seven here is the default.
  EXPECT_THAT(played.out, HasSubstr("found 7 of 7 differences"));
}

TEST_F(MakeLevel, TheSeedDecidesTheFileByteForByte) {
  Save(testing_support::BoxGridModel(12));
  // The runs with seed 5 write to different names, so equal bytes also show that the output's name
  // does not get into the level.
  ASSERT_EQ(Make({"--seed", "5"}, "a.level.json").status, 0);
  ASSERT_EQ(Make({"--seed", "5"}, "b.level.json").status, 0);
  ASSERT_EQ(Make({"--seed", "6"}, "c.level.json").status, 0);
  const std::string a = Read(Folder() / "a.level.json");
  EXPECT_EQ(a, Read(Folder() / "b.level.json"));
  // Guards against a seed that is accepted but ignored.
  EXPECT_NE(a, Read(Folder() / "c.level.json"));
}

TEST_F(MakeLevel, SeedsVaryTheKindsAndTheDifferencesAsked) {
  Save(testing_support::BoxGridModel(12));
  // Seven differences cycle through all five kinds.
  const auto made = Make({"--seed", "9"});
  ASSERT_EQ(made.status, 0) << made.err;
  for (const char* kind : {"present in one view only", "recoloured", "swapped", "rescaled", "moved"}) {
    EXPECT_THAT(made.out, HasSubstr(kind));
  }
  const std::string level = Read(Folder() / "made.level.json");
  // The closing quote ties each word to the end of a JSON string, so the word in the middle of a
  // name does not count.
  for (const char* suffix : {"Recoloured\"", "Swapped\"", "Rescaled\"", "Moved\""})
    EXPECT_THAT(level, HasSubstr(suffix));
  // One entry for each difference and one for each counterpart. A piece present in one view only
  // has no counterpart, and the expected 13 allows for one such piece among the seven.
  EXPECT_EQ(Count(level, "\"type\": \"DifferentPart\""), 7 + 6);  // six of the kinds have a counterpart

  const auto three = Make({"--differences", "3", "--mode", "Free"}, "three.level.json");
  ASSERT_EQ(three.status, 0) << three.err;
  const std::string small = Read(Folder() / "three.level.json");
  EXPECT_THAT(small, HasSubstr("\"cameraMovementMode\": \"Free\""));
  const auto played = RunDuoscope({"run", "three.level.json", "--autoplay"}, Folder());
  EXPECT_THAT(played.out, HasSubstr("found 3 of 3 differences"));
}

TEST_F(MakeLevel, PiecesThatCannotBeSeenOrTappedAreNotChosen) {
  // Four boxes in the open, and four inside a big box behind them that hides them.
  testing_support::GltfFile model;
  for (int i = 0; i < 4; ++i) {
    // The centres lie 1.4 apart, at x = -2.1, -0.7, 0.7 and 2.1, and well above the shell.
    testing_support::AddToScene(
        model, testing_support::PieceNode(model, "Open" + std::to_string(i), testing_support::BoxMesh(0.9f, 0.9f, 0.9f),
                                          testing_support::PieceColour(i),
                                          {{"translation", {(i - 1.5f) * 1.4f, 2.0f, 0.0f}}}));
    // These centres run from x = -1.5 to 1.5 at y = -1, around the shell's own centre.
    testing_support::AddToScene(model, testing_support::PieceNode(model, "Inside" + std::to_string(i),
                                                                  testing_support::BoxMesh(0.5f, 0.5f, 0.5f),
                                                                  testing_support::PieceColour(i + 1),
                                                                  {{"translation", {(i - 1.5f) * 1.0f, -1.0f, 0.0f}}}));
  }
  testing_support::AddToScene(
      model, testing_support::PieceNode(model, "Shell", testing_support::BoxMesh(5.0f, 2.0f, 2.0f),
                                        testing_support::PieceColour(5), {{"translation", {0.0f, -1.0f, 0.0f}}}));
  Save(model);
  // The default of seven is asked for, but only four pieces qualify; the command still succeeds
  // and reports the shortfall on the error stream.
  const auto made = Make({});
  ASSERT_EQ(made.status, 0) << made.err;
  // Only the open boxes: the shell would take the taps meant for what it holds.
  EXPECT_THAT(made.err, HasSubstr("so the level has 4 of the 7 asked for"));
  const std::string level = Read(Folder() / "made.level.json");
  // Left without a closing quote so that it matches Inside0 to Inside3 alike.
  EXPECT_THAT(level, testing::Not(HasSubstr("\"node\": \"Inside")));
  EXPECT_THAT(level, testing::Not(HasSubstr("\"node\": \"Shell\"")));
  EXPECT_EQ(RunDuoscope({"validate", "--strict", "made.level.json"}, Folder()).status, 0);
}

struct BadModel {
  const char* name;
  // Writes the model into the folder and says what the error must contain.
  std::function<void(const fs::path&)> write;
  const char* error;
  // Empty by default, so most cases can leave it out.
  std::vector<std::string> extra = {};
};

void PrintTo(const BadModel& bad, std::ostream* out) { *out << bad.name; }

// MakeLevel is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class MakeLevelBad : public MakeLevel, public testing::WithParamInterface<BadModel> {};

TEST_P(MakeLevelBad, FailsWithStatusTwoAndWritesNothing) {
  GetParam().write(Folder());
  const auto made = Make(GetParam().extra);
  EXPECT_EQ(made.status, 2);
  EXPECT_THAT(made.err, HasSubstr(GetParam().error));
  EXPECT_FALSE(fs::exists(Folder() / "made.level.json"));
  // Any leftover draft or prefab folder would raise the count. The model alone makes one entry,
  // and the missing_model case leaves none.
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()),
            fs::exists(Folder() / "model.glb") ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, MakeLevelBad,
    testing::Values(
        BadModel{"no_meshes",
                 [](const fs::path& folder) {
                   testing_support::GltfFile model;
                   // A scene with a node but no mesh: the file itself is readable, yet holds no
                   // pieces.
                   testing_support::AddToScene(model, model.Add("nodes", {{"name", "Empty"}}));
                   model.Save(folder / "model.glb");
                 },
                 "model.glb: no meshes"},
        BadModel{"fewer_pieces_than_differences",
                 [](const fs::path& folder) { testing_support::BoxGridModel(3).Save(folder / "model.glb"); },
                 "model.glb: 3 pieces (nodes with meshes), fewer than the 4 differences asked for",
                 {"--differences", "4"}},
        BadModel{"degenerate_geometry",
                 [](const fs::path& folder) {
                   // Eight sound pieces are enough for the default seven differences, so the case
                   // cannot fail for want of pieces and the flat one must be the cause.
                   testing_support::GltfFile model = testing_support::BoxGridModel(8);
                   testing_support::AddToScene(
                       model, testing_support::PieceNode(model, "Flat", testing_support::BoxMesh(0, 0, 0),
                                                         testing_support::PieceColour(0)));
                   model.Save(folder / "model.glb");
                 },
                 "model.glb: degenerate geometry: the triangles of node \"Flat\""},
        BadModel{"unreadable_model",
                 [](const fs::path& folder) { std::ofstream(folder / "model.glb", std::ios::binary) << "glTF, not"; },
                 "model.glb"},
        BadModel{"missing_model", [](const fs::path&) {}, "model.glb: no such model file"},
        BadModel{"bad_count",
                 [](const fs::path& folder) { testing_support::BoxGridModel(8).Save(folder / "model.glb"); },
                 "--differences: 0 is outside 1 to 64",
                 {"--differences", "0"}},
        BadModel{"bad_mode",
                 [](const fs::path& folder) { testing_support::BoxGridModel(8).Save(folder / "model.glb"); },
                 "--mode: unknown camera-movement mode \"Sideways\"",
                 {"--mode", "Sideways"}}),
    [](const testing::TestParamInfo<BadModel>& info) { return std::string(info.param.name); });

TEST_F(MakeLevel, NamesTheLevelAfterItsModel) {
  // Cards name a level after its model object, as "TeaTable" reads "Tea Table".
  Save(testing_support::BoxGridModel(8), "tea-table.glb");
  const auto made = Make({"--differences", "2"}, "made.level.json", "tea-table.glb");
  ASSERT_EQ(made.status, 0) << made.err;
  // The hyphen goes and each word gets a capital: "tea-table" becomes "TeaTable".
  EXPECT_THAT(Read(Folder() / "made.level.json"), HasSubstr("\"name\": \"TeaTable\""));
}

TEST_F(MakeLevel, RefusesAModelOutsideTheContentFolder) {
  testing_support::BoxGridModel(8).Save(Folder() / "models" / "model.glb");
  fs::create_directories(Folder() / "levels");
  // A level in "levels" has the folder above as its content folder: models/ is inside it.
  const auto inside = Make({}, "levels/made.level.json", "models/model.glb");
  EXPECT_EQ(inside.status, 0) << inside.err;
  // The path is written relative to the content folder, not to "levels", where the level itself
  // lies.
  EXPECT_THAT(Read(Folder() / "levels" / "made.level.json"), HasSubstr("\"gltf\": \"models/model.glb\""));
  // Elsewhere, the output's own folder is: the model lies outside it.
  fs::create_directories(Folder() / "other");
  // The same model as above; only the output folder differs, so that alone decides the refusal.
  const auto refused = Make({}, "other/made.level.json", "models/model.glb");
  EXPECT_EQ(refused.status, 2);
  EXPECT_THAT(refused.err, HasSubstr("models/model.glb: the model must lie inside the level's content folder"));
  // The refusal comes with no level, no draft and no prefab folder written.
  EXPECT_TRUE(fs::is_empty(Folder() / "other"));
}

}  // namespace
