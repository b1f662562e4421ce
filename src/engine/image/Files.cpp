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

namespace fs = std::filesystem;

std::string Reason() { return std::strerror(errno); }

// What stands at `path` when it is not a plain file, for messages.
const char* KindOf(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory: return "it is a folder";
    case fs::file_type::block:
    case fs::file_type::character: return "it is a device";
    case fs::file_type::fifo: return "it is a FIFO";
    case fs::file_type::socket: return "it is a socket";
    default: return "it is not a regular file";
  }
}

}  // namespace

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  // A folder opens as a stream on some systems and reports a huge length; a
  // FIFO or a device would block or never end. Missing files fail at open.
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    throw FileError("cannot read " + path + ": " + KindOf(status.type()));
  }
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

ReplacingFile::ReplacingFile(const std::string& path) : _path(path) {
  std::error_code error;
  fs::path target(path);
  const fs::file_status status = fs::status(target, error);
  if (fs::exists(status)) {
    // Renaming over a folder, a device or a FIFO would destroy it, or fail late.
    if (!fs::is_regular_file(status)) Fail(KindOf(status.type()));
    // Through a link, the file it names is replaced and the link kept.
    if (fs::is_symlink(fs::symlink_status(target, error))) target = fs::canonical(target, error);
  }
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  if (!fs::is_directory(folder, error)) Fail("the folder " + folder.string() + " does not exist");
  _target = target.string();
  // A unique name beside the target: rename is atomic only within one file system.
  static std::mt19937_64 names{std::random_device{}()};
  _temporary = (folder / (target.filename().string() + ".tmp" + std::to_string(names()))).string();
  _file = std::fopen(_temporary.c_str(), "wbx");
  if (!_file) Fail(Reason());
}

ReplacingFile::~ReplacingFile() {
  if (!_file) return;
  std::fclose(_file);
  std::remove(_temporary.c_str());
}

void ReplacingFile::Write(std::span<const uint8_t> bytes) {
  if (!_file) throw FileError("cannot write " + _path + ": already closed");
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), _file) != bytes.size()) Fail(Reason());
}

void ReplacingFile::Write(std::string_view text) {
  Write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void ReplacingFile::Commit() {
  if (!_file) throw FileError("cannot write " + _path + ": already closed");
  // A full disk often shows only when the last buffer goes out, or at close.
  const bool flushed = std::fflush(_file) == 0 && std::ferror(_file) == 0;
  const std::string reason = Reason();
  const bool closed = std::fclose(_file) == 0;
  _file = nullptr;
  if (!flushed || !closed) {
    std::remove(_temporary.c_str());
    throw FileError("cannot write " + _path + ": " + (flushed ? Reason() : reason));
  }
  std::error_code error;
  fs::rename(_temporary, _target, error);
  if (error) {
    std::remove(_temporary.c_str());
    throw FileError("cannot replace " + _path + ": " + error.message());
  }
}

void ReplacingFile::Fail(const std::string& reason) {
  if (_file) {
    std::fclose(_file);
    _file = nullptr;
    std::remove(_temporary.c_str());
  }
  throw FileError("cannot write " + _path + ": " + reason);
}

void WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes) {
  ReplacingFile file(path);
  file.Write(bytes);
  file.Commit();
}

}  // namespace platform
