#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/image.h"

namespace {

namespace fs = std::filesystem;
using platform::FileError;

class Files : public testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("duoscope_files_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  size_t EntryCount() const { return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {})); }

  fs::path folder;
};

TEST_F(Files, WriteReplacesTheWholeFileAndLeavesNoTemporary) {
  const std::string path = (folder / "a.bin").string();
  platform::WriteFileBytes(path, std::vector<uint8_t>{1, 2, 3, 4, 5});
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

TEST_F(Files, ReadingAFolderIsAFileErrorNamingIt) {
  try {
    platform::ReadFileBytes(folder.string());
    FAIL() << "a folder was read";
  } catch (const FileError& error) {
    EXPECT_NE(std::string(error.what()).find("it is a folder"), std::string::npos) << error.what();
  }
}

TEST_F(Files, ReadingAMissingFileNamesIt) {
  const std::string path = (folder / "none.png").string();
  EXPECT_THAT([&] { platform::ReadFileBytes(path); }, testing::ThrowsMessage<FileError>(testing::HasSubstr(path)));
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
