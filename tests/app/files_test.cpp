// The program's own files: inputs that are not plain files, outputs that
// would overwrite an input, and outputs that cannot be written. Each is one
// clear line and exit status 2, with every file left as it was.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Program.h"
#include "app/ReplayFormat.h"
#include "platform/input.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunDuoscope;

std::string Contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class ProgramFiles : public testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(folder);
    fs::create_directories(folder / "content" / "levels");
    fs::copy_file(DUOSCOPE_SOURCE_DIR "/tests/app/data/good.level.json", level);
    Write(folder / "content" / "build.json", R"({ "levels": ["levels/good.level.json"] })");
    Write(replay, app::EncodeReplayLine(platform::InputState{}, 1) + "\n");
    Write(folder / "old.txt", "old");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  }
  void TearDown() override { fs::remove_all(folder); }

  // Every file under the folder with its contents, to see that nothing changed.
  std::vector<std::string> Snapshot() const {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      const std::string kind = entry.is_fifo()        ? "fifo"
                               : entry.is_directory() ? "dir"
                                                      : std::to_string(std::hash<std::string>{}(Contents(entry.path())));
      entries.push_back(entry.path().string() + " " + kind);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
  }

  const fs::path folder = fs::temp_directory_path() / ("duoscope_files_test_" + std::to_string(::getpid()));
  const std::string level = (folder / "content" / "levels" / "good.level.json").string();
  const std::string replay = (folder / "replay.jsonl").string();
  const std::string fifo = (folder / "pipe").string();
};

TEST_F(ProgramFiles, BadPathsAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const std::string other = (folder / "content" / "levels" / ".." / "levels" / "good.level.json").string();
  fs::create_symlink(replay, folder / "link.jsonl");
  const std::string link = (folder / "link.jsonl").string();
  const std::string folderPath = folder.string();
  const std::vector<Case> cases = {
      // Inputs that are no plain files; a FIFO would block the reader.
      {{"run", folderPath}, folderPath + ": a folder, not a level file"},
      {{"validate", folderPath}, folderPath + ": a folder, not a level file"},
      {{"run", "/dev/null"}, "/dev/null: a device, not a level file"},
      {{"run", fifo}, fifo + ": a FIFO, not a level file"},
      {{"validate", fifo}, fifo + ": a FIFO, not a level file"},
      {{"run", "--replay", folderPath}, folderPath + ": a folder, not a replay file"},
      {{"run", "--replay", fifo}, fifo + ": a FIFO, not a replay file"},
      // Outputs that name an input, however spelt.
      {{"run", level, "--trace", other}, "--trace: " + other + " is the level file"},
      {{"run", level, "--screenshot", level}, "--screenshot: " + level + " is the level file"},
      {{"run", "--replay", replay, "--record", link}, "--record: " + link + " is the replay file"},
      {{"run", "--trace", "content/build.json"}, "is the build file"},
      {{"run", "--record", "content/levels/good.level.json"}, "is the level file"},
      {{"run", "--trace", "out.jsonl", "--record", "./out.jsonl"}, "--record and --trace name the same file"},
      // Outputs that cannot be written.
      {{"run", level, "--trace", (folder / "none" / "t.jsonl").string()},
       "cannot write " + (folder / "none" / "t.jsonl").string() + ": the folder"},
      {{"run", level, "--screenshot", (folder / "none" / "s.png").string()},
       "cannot write " + (folder / "none" / "s.png").string() + ": the folder"},
      {{"run", level, "--screenshot", (folder / "content").string()},
       "cannot write " + (folder / "content").string() + ": it is a folder"},
      {{"run", level, "--record", fifo}, "cannot write " + fifo + ": it is a FIFO"},
  };
  const std::vector<std::string> before = Snapshot();
  for (const Case& c : cases) {
    std::string line;
    for (const auto& arg : c.args) line += arg + " ";
    const auto result = RunDuoscope(c.args, folder);
    EXPECT_EQ(result.status, 2) << line;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << line << "\n" << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << line << "\n" << result.err;
    EXPECT_EQ(Snapshot(), before) << line;
  }
}

// A full disk, as a file size limit makes it: the write fails part way, and
// neither a half file nor a temporary one is left; an earlier file stays.
TEST_F(ProgramFiles, AWriteThatFailsPartWayLeavesTheEarlierFile) {
  const std::string old = (folder / "old.txt").string();
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  // A screenshot goes through the same writer (its late failure is an image
  // file test); drawing here would bring the GL driver's own leaks into the run.
  for (const char* option : {"--trace", "--record"}) {
    SCOPED_TRACE(option);
    const std::vector<std::string> before = Snapshot();
    rlimit small = saved;
    small.rlim_cur = 300;  // less than either file
    ::setrlimit(RLIMIT_FSIZE, &small);
    const auto result = RunDuoscope({"run", level, "--frames", "200", option, old}, folder);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find("cannot write " + old + ": "), std::string::npos) << result.err;
    EXPECT_EQ(Snapshot(), before);
  }
  std::signal(SIGXFSZ, previous);
}

}  // namespace
