#include "engine/level/Excerpt.h"

namespace engine::level {

std::string Excerpt(std::string_view text) {
  if (text.size() <= kMaxExcerpt) return std::string(text);
  size_t keep = kMaxExcerpt - 3;
  // Back off to the start of a character: continuation bytes are 10xxxxxx.
  while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  std::string out(text.substr(0, keep));
  out += "...";
  return out;
}

std::string Quoted(std::string_view text) {
  // Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on "'" + string.
  std::string out(1, '\'');
  out += Excerpt(text);
  out += '\'';
  return out;
}

std::string WithExcerpts(std::string_view message) {
  std::string out;
  size_t start = 0;
  while (start < message.size()) {
    size_t end = start;
    while (end < message.size() && message[end] != ' ' && message[end] != '\n') ++end;
    out += Excerpt(message.substr(start, end - start));
    if (end < message.size()) out += message[end];
    start = end + 1;
  }
  return out;
}

}  // namespace engine::level
