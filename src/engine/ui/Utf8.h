#pragma once
// UTF-8 to code points, for text layout.

#include <string_view>
#include <vector>

namespace engine {

/// The replacement character drawn for bytes that are not UTF-8.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

/// Replaces `out` with the code points of `text`. Each byte that does not
/// begin a well-formed sequence (a stray continuation byte, a truncated,
/// overlong or surrogate sequence, a value past U+10FFFF) gives one
/// U+FFFD, and decoding goes on at the next byte. Keeps `out`'s capacity.
void DecodeUtf8(std::string_view text, std::vector<char32_t>& out);

}  // namespace engine
