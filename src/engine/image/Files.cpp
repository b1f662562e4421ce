// Whole-file reads and replace-by-rename writes.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/image.h"

namespace platform {
namespace {

std::string Reason() { return std::strerror(errno); }

}  // namespace

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  // A folder opens as a stream on some systems and reports a huge length.
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) throw FileError("cannot read " + path + ": it is a folder");
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) throw FileError("cannot open " + path + ": " + Reason());
  const std::streamoff length = file.tellg();
  if (length < 0) throw FileError("cannot read " + path);
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  file.seekg(0);
  if (!bytes.empty() && !file.read(reinterpret_cast<char*>(bytes.data()), length)) {
    throw FileError("cannot read " + path + ": " + Reason());
  }
  return bytes;
}

void WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  // A unique name beside the target: rename is atomic only within one file system.
  static std::mt19937_64 names{std::random_device{}()};
  const fs::path temporary = target.parent_path() / (target.filename().string() + ".tmp" + std::to_string(names()));
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) throw FileError("cannot write " + path + ": " + Reason());
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.flush();
    if (!file) {
      const std::string reason = Reason();
      file.close();
      std::error_code ignored;
      fs::remove(temporary, ignored);
      throw FileError("cannot write " + path + ": " + reason);
    }
  }
  std::error_code error;
  fs::rename(temporary, target, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw FileError("cannot replace " + path + ": " + error.message());
  }
}

}  // namespace platform
