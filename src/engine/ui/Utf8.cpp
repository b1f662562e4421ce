/*
 * Decodes UTF-8 in one pass: the lead byte sets the length and the least value allowed, then the
 * continuation bytes are checked and folded in.
 */
#include "engine/ui/Utf8.h"

#include <cstdint>

namespace engine {

void DecodeUtf8(std::string_view text, std::vector<char32_t>& out) {
  out.clear();
  const size_t size = text.size();
  size_t i = 0;
  while (i < size) {
    const auto lead = static_cast<uint8_t>(text[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    // The sequence length and the smallest value it may carry (anything less is overlong).
    int length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
      length = 2;
      value = lead & 0x1F;
      least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      value = lead & 0x0F;
      least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      value = lead & 0x07;
      least = 0x10000;
    }
    // A length of 0 means the byte cannot lead a sequence. The bounds test must come before the
    // loop reads ahead.
    bool valid = length > 0 && i + static_cast<size_t>(length) <= size;
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
      valid = (next & 0xC0) == 0x80;
      // E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      value = (value << 6) | (next & 0x3F);
    }
    valid = valid && value >= least && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
    if (valid) {
      out.push_back(value);
      i += static_cast<size_t>(length);
    } else {
      out.push_back(kReplacementCharacter);
      // Skips one byte only, so a truncated E2 82 gives two replacement characters.
      ++i;
    }
  }
}

}  // namespace engine
