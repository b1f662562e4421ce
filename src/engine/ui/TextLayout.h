#pragma once
// Sets a string in lines: UTF-8 to glyphs, kerning, line breaks and wrapping,
// alignment in a box. What Text measures and what the renderer draws.
//
// Units are whole pixels at one pixel size; the box is in screen pixels,
// y up. Lines start and sit on whole pixels.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/ui.h"

namespace engine {

class Font;

struct TextLayoutSettings {
  /// The em size in pixels.
  int pixelSize = 16;
  /// Lines also break at spaces to stay within this many pixels; none when 0 or less.
  float maxWidth = 0.0f;
  platform::Text::HorizontalAlignment horizontal = platform::Text::HorizontalAlignment::Left;
  platform::Text::VerticalAlignment vertical = platform::Text::VerticalAlignment::Top;
};

/// A glyph set in a line: the pen position on its baseline, in pixels.
struct PlacedGlyph {
  uint32_t glyph = 0;
  char32_t character = 0;
  int x = 0;
  int y = 0;
};

/// A line: its glyphs in Glyphs(), its advance width (trailing spaces left
/// out) and where it starts on its baseline.
struct LaidLine {
  int firstGlyph = 0;
  int glyphCount = 0;
  int width = 0;
  int x = 0;
  int baseline = 0;
};

class TextLayout {
 public:
  /// Sets `text` in `font` inside `box`. Keeps its buffers, so a warm layout allocates nothing.
  void Build(Font& font, std::string_view text, const TextLayoutSettings& settings, platform::Rect box);

  std::span<const PlacedGlyph> Glyphs() const { return _glyphs; }
  std::span<const LaidLine> Lines() const { return _lines; }
  /// The widest line's width and the height from the first line's ascender
  /// to the last line's descender, in pixels; zero without lines.
  platform::Vector2 Size() const { return _size; }

 private:
  void SetLine(Font& font, int pixelSize, size_t begin, size_t end);

  std::vector<char32_t> _characters;
  std::vector<PlacedGlyph> _glyphs;
  std::vector<LaidLine> _lines;
  platform::Vector2 _size;
};

}  // namespace engine
