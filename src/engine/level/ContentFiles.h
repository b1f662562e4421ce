#pragma once
// Paths and reads confined to a content folder, with a size cap.

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine::level {

/// A path or file that a level may not use; the message names it.
class ContentPathError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// `relative` (a content path with "/" separators) joined to `base`, which
/// lies inside `root`. Throws ContentPathError for an empty or absolute path,
/// one that leads out of `root` (lexically or through a link), or one with
/// backslashes or NUL characters.
std::filesystem::path ResolveInside(const std::filesystem::path& root, const std::filesystem::path& base,
                                    std::string_view relative);

/// Whether `path` lies inside `root`, lexically and after following links.
bool IsInside(const std::filesystem::path& root, const std::filesystem::path& path);

/// `path` relative to `root` with "/" separators, for messages.
std::string ContentName(const std::filesystem::path& root, const std::filesystem::path& path);

/// Every byte of a regular file of at most `maxBytes`; throws ContentPathError.
std::string ReadBounded(const std::filesystem::path& path, size_t maxBytes);

}  // namespace engine::level
