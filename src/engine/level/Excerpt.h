#pragma once
// Short excerpts of file content for error messages: a message may quote what
// it refuses, but a refused value can be megabytes long (an embedded buffer).

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::level {

/// The longest excerpt, "..." included.
inline constexpr size_t kMaxExcerpt = 60;

/// `text` itself when short enough, else its start ending in "..." (cut
/// between UTF-8 characters), at most kMaxExcerpt bytes in all.
std::string Excerpt(std::string_view text);

/// The excerpt of `text` in single quotes.
std::string Quoted(std::string_view text);

/// `message` (from a library that quotes freely) with every run of characters
/// without spaces cut to an excerpt.
std::string WithExcerpts(std::string_view message);

}  // namespace engine::level
