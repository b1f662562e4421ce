/*
 * Checks reading and writing whole files against the real file system. A write must take effect
 * completely or not at all, so failures are provoked with folders, FIFOs, a missing parent and a
 * file size limit. The tests then look at the old content and at the number of entries in the
 * folder, which gives away a temporary left behind. Error messages are checked too, for the path
 * or the kind of obstacle. The tests share one folder name, emptied in SetUp and removed in
 * TearDown.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "platform/image.h"

namespace {

namespace fs = std::filesystem;
using platform::FileError;

class Files : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder; tests
    // within one process take turns with it.
    folder = fs::temp_directory_path() / ("duoscope_files_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  // Counts the top level alone, hidden files included, so a temporary beside the target shows up
  // whatever its name; a link or a folder counts as one.
  size_t EntryCount() const { return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {})); }

  fs::path folder;
};

TEST_F(Files, WriteReplacesTheWholeFileAndLeavesNoTemporary) {
  const std::string path = (folder / "a.bin").string();
  platform::WriteFileBytes(path, std::vector<uint8_t>{1, 2, 3, 4, 5});
  // Shorter than the first write, so a file not cut to length would read 9, 8, 3, 4, 5.
  platform::WriteFileBytes(path, std::vector<uint8_t>{9, 8});
  EXPECT_EQ(platform::ReadFileBytes(path), (std::vector<uint8_t>{9, 8}));
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(Files, AFailedWriteKeepsWhatWasThere) {
  // A directory in the way: the rename cannot replace it.
  fs::create_directory(folder / "taken");
  fs::create_directory(folder / "taken" / "inside");
  EXPECT_THROW(platform::WriteFileBytes((folder / "taken").string(), std::vector<uint8_t>{1}), FileError);
  EXPECT_TRUE(fs::is_directory(folder / "taken" / "inside"));
  EXPECT_EQ(EntryCount(), 1u);
  EXPECT_THROW(platform::WriteFileBytes((folder / "missing" / "a.bin").string(), std::vector<uint8_t>{1}),
               FileError);
}

// What stands in the way is named and left as it was; so is an earlier file
// when the disk fills up, and no temporary file stays behind.
TEST_F(Files, AnUnwritableTargetIsNamedAndLeftAsItWas) {
  const std::string fifo = (folder / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_THAT([&] { platform::WriteFileBytes(fifo, std::vector<uint8_t>{1}); },
              testing::ThrowsMessage<FileError>(testing::HasSubstr(fifo + ": it is a FIFO")));
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_THAT([&] { platform::WriteFileBytes(folder.string(), std::vector<uint8_t>{1}); },
              testing::ThrowsMessage<FileError>(testing::HasSubstr("it is a folder")));
  EXPECT_THAT([&] { platform::WriteFileBytes((folder / "missing" / "a.bin").string(), std::vector<uint8_t>{1}); },
              testing::ThrowsMessage<FileError>(testing::HasSubstr("does not exist")));

  // A full disk, as a file size limit makes it: the write fails late, at the last buffer.
  const std::string kept = (folder / "kept.bin").string();
  platform::WriteFileBytes(kept, std::vector<uint8_t>{7, 7, 7});
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  // Crossing the limit raises SIGXFSZ, which by default ends the process; ignored, it becomes a
  // failed write that WriteFileBytes can report.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Lowering the soft limit alone lets it be raised again afterwards without privileges.
  small.rlim_cur = 1000;
  ::setrlimit(RLIMIT_FSIZE, &small);
  bool threw = false;
  try {
    platform::WriteFileBytes(kept, std::vector<uint8_t>(5000, 1));
  } catch (const FileError& error) {
    // The result is kept in a flag and checked once the limit is lifted, since the limit covers
    // every file this process writes to, a test log included.
    threw = std::string(error.what()).find(kept) != std::string::npos;
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_TRUE(threw);
  EXPECT_EQ(platform::ReadFileBytes(kept), (std::vector<uint8_t>{7, 7, 7}));
  EXPECT_EQ(EntryCount(), 2u);  // the FIFO and the kept file
}

TEST_F(Files, AReplacingFileTakesEffectOnlyOnCommitAndWritesThroughALink) {
  const fs::path real = folder / "real.txt";
  platform::WriteFileBytes(real.string(), std::vector<uint8_t>{'o', 'l', 'd'});
  fs::create_symlink(real, folder / "link.txt");
  {
    platform::ReplacingFile file((folder / "link.txt").string());
    file.Write("half");
  }  // dropped without Commit
  EXPECT_EQ(platform::ReadFileBytes(real.string()), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(EntryCount(), 2u);
  platform::ReplacingFile file((folder / "link.txt").string());
  file.Write("new");
  file.Commit();
  // Renaming over the link's own path would have put a plain file in its place, so the write must
  // have followed the link to real.txt.
  EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
  EXPECT_EQ(platform::ReadFileBytes(real.string()), (std::vector<uint8_t>{'n', 'e', 'w'}));
  // The object is still alive here, so it is Commit and not the destructor that has cleared the
  // temporary away.
  EXPECT_EQ(EntryCount(), 2u);
}

TEST_F(Files, ReadingWhatIsNoFileIsAFileErrorNamingIt) {
  // A FIFO would block the read for good.
  const std::string fifo = (folder / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const auto& [path, kind] : {std::pair{folder.string(), "it is a folder"}, std::pair{fifo, "it is a FIFO"}}) {
    try {
      platform::ReadFileBytes(path);
      FAIL() << path << " was read";
    } catch (const FileError& error) {
      EXPECT_NE(std::string(error.what()).find(kind), std::string::npos) << error.what();
    }
  }
}

TEST_F(Files, ReadingAMissingFileNamesIt) {
  const std::string path = (folder / "none.png").string();
  EXPECT_THAT([&] { platform::ReadFileBytes(path); }, testing::ThrowsMessage<FileError>(testing::HasSubstr(path)));
  // A missing file is a FileError, whereas content that is no valid PNG, as in the next test, is
  // an ImageError.
  EXPECT_THAT([&] { platform::ReadPngFile(path); }, testing::Throws<FileError>());
}

TEST_F(Files, PngFilesRoundTripAndBadOnesNameTheFile) {
  const std::string path = (folder / "b.png").string();
  const platform::RgbaImage image{2, 1, {{1, 2, 3, 4}, {5, 6, 7, 8}}};
  platform::WritePngFile(path, image);
  EXPECT_EQ(platform::ReadPngFile(path).pixels, image.pixels);
  platform::WriteFileBytes(path, std::vector<uint8_t>{0x89, 'P', 'N', 'G'});
  EXPECT_THAT([&] { platform::ReadPngFile(path); },
              testing::ThrowsMessage<platform::ImageError>(testing::HasSubstr(path)));
}

}  // namespace
