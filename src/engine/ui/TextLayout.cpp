#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Font.h"
#include "engine/ui/Utf8.h"

namespace engine {
namespace {

using platform::Text;

bool IsLineBreak(char32_t c) { return c == U'\n' || c == U'\r'; }
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t'; }
// Other control characters take no room and draw nothing.
bool IsControl(char32_t c) { return (c < 0x20 && !IsSpace(c)) || c == 0x7F; }

struct LineEnd {
  size_t end;
  size_t next;
};

// Where the line from `start` ends: before the last run of spaces that
// follows a word when the next word would pass `maxWidth`, or before the
// first character that passes it when the line is one word; at `stop`
// otherwise. A line holds at least one character.
LineEnd FindLineEnd(Font& font, int pixelSize, std::span<const char32_t> text, size_t start, size_t stop,
                    float maxWidth) {
  int pen = 0;
  uint32_t previous = 0;
  bool placed = false;
  bool afterWord = false;
  size_t spacesFrom = stop;
  for (size_t k = start; k < stop; ++k) {
    const char32_t c = text[k];
    if (IsControl(c)) continue;
    const uint32_t glyph = font.GlyphIndex(c);
    const int advance = (previous ? font.Kerning(pixelSize, previous, glyph) : 0) + font.Glyph(pixelSize, glyph).advance;
    if (IsSpace(c)) {
      if (afterWord) spacesFrom = k;
      afterWord = false;
    } else {
      if (maxWidth > 0.0f && placed && static_cast<float>(pen + advance) > maxWidth) {
        if (spacesFrom != stop) {
          size_t next = spacesFrom;
          while (next < stop && (IsSpace(text[next]) || IsControl(text[next]))) ++next;
          return {spacesFrom, next};
        }
        return {k, k};
      }
      afterWord = true;
    }
    pen += advance;
    previous = glyph;
    placed = true;
  }
  return {stop, stop};
}

}  // namespace

void TextLayout::SetLine(Font& font, int pixelSize, size_t begin, size_t end) {
  LaidLine line;
  line.firstGlyph = static_cast<int>(_glyphs.size());
  int pen = 0;
  uint32_t previous = 0;
  for (size_t k = begin; k < end; ++k) {
    const char32_t c = _characters[k];
    if (IsControl(c)) continue;
    const uint32_t glyph = font.GlyphIndex(c);
    if (previous) pen += font.Kerning(pixelSize, previous, glyph);
    _glyphs.push_back({glyph, c, pen, 0});
    pen += font.Glyph(pixelSize, glyph).advance;
    previous = glyph;
    // Trailing spaces do not widen the line, so they cannot push it off its alignment.
    if (!IsSpace(c)) line.width = pen;
  }
  line.glyphCount = static_cast<int>(_glyphs.size()) - line.firstGlyph;
  _lines.push_back(line);
}

void TextLayout::Build(Font& font, std::string_view text, const TextLayoutSettings& settings, platform::Rect box) {
  DecodeUtf8(text, _characters);
  _glyphs.clear();
  _lines.clear();
  _size = {};
  if (_characters.empty()) return;
  const int pixelSize = Font::ClampPixelSize(settings.pixelSize);
  const size_t count = _characters.size();

  size_t paragraph = 0;
  while (true) {
    size_t stop = paragraph;
    while (stop < count && !IsLineBreak(_characters[stop])) ++stop;
    size_t start = paragraph;
    do {
      const LineEnd end = FindLineEnd(font, pixelSize, _characters, start, stop, settings.maxWidth);
      SetLine(font, pixelSize, start, end.end);
      start = end.next;
    } while (start < stop);
    if (stop >= count) break;
    // "\r\n" is one break; a break at the very end leaves an empty last line.
    paragraph = stop + 1;
    if (_characters[stop] == U'\r' && paragraph < count && _characters[paragraph] == U'\n') ++paragraph;
  }

  const LineMetrics& metrics = font.Lines(pixelSize);
  const int lineCount = static_cast<int>(_lines.size());
  const int height = metrics.ascender - metrics.descender + (lineCount - 1) * metrics.lineHeight;
  int widest = 0;
  for (const LaidLine& line : _lines) widest = std::max(widest, line.width);
  _size = {static_cast<float>(widest), static_cast<float>(height)};

  float top = box.YMax();
  if (settings.vertical == Text::VerticalAlignment::Middle) {
    top = box.y + (box.height + static_cast<float>(height)) * 0.5f;
  } else if (settings.vertical == Text::VerticalAlignment::Bottom) {
    top = box.y + static_cast<float>(height);
  }
  const int topPixel = static_cast<int>(std::lround(top));
  for (int k = 0; k < lineCount; ++k) {
    LaidLine& line = _lines[static_cast<size_t>(k)];
    float x = box.x;
    if (settings.horizontal == Text::HorizontalAlignment::Center) {
      x = box.x + (box.width - static_cast<float>(line.width)) * 0.5f;
    } else if (settings.horizontal == Text::HorizontalAlignment::Right) {
      x = box.XMax() - static_cast<float>(line.width);
    }
    line.x = static_cast<int>(std::lround(x));
    line.baseline = topPixel - metrics.ascender - k * metrics.lineHeight;
    for (int g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
      PlacedGlyph& glyph = _glyphs[static_cast<size_t>(g)];
      glyph.x += line.x;
      glyph.y = line.baseline;
    }
  }
}

}  // namespace engine
