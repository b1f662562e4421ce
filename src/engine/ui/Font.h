#pragma once
// Fonts for interface text: FreeType faces loaded from content/fonts, with
// the metrics, kerning and coverage bitmaps of their glyphs at whole pixel
// sizes.
//
// Everything is in whole pixels, as drawn: glyphs are hinted (lightly, so
// shapes keep their proportions) and their advances rounded, so a layout
// measured here matches the pixels the renderer puts down.
//
// Lifetimes: fonts are loaded on first use and kept for the life of the
// process; Find's pointers stay valid. Threading: main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

/// A glyph at one pixel size: how far it moves the pen, and the box of its
/// coverage bitmap from the pen on the baseline (y up).
struct GlyphMetrics {
  int advance = 0;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

/// A font's vertical metrics at one pixel size.
struct LineMetrics {
  /// From the baseline up to the top of the tallest glyphs.
  int ascender = 0;
  /// From the baseline down to the bottom of the deepest glyphs (negative).
  int descender = 0;
  /// From one baseline to the next.
  int lineHeight = 0;
};

class Font {
 public:
  /// The largest pixel size glyphs are made at; larger requests use it.
  static constexpr int kMaxPixelSize = 512;

  /// A font by file name, looked for in the FontFolders() in turn, loaded on
  /// first use. Null, logged once per name, when the name holds a folder,
  /// or no folder has a readable font of that name.
  static Font* Find(std::string_view file);
  /// Where font files are looked for: a content/fonts folder beside the
  /// executable or up to three folders above it (the build tree's), the
  /// content folder's fonts/, and the build tree's content/fonts.
  static std::vector<std::string> FontFolders();

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// A number unique to this font in the process, for glyph caches.
  uint32_t Id() const { return _id; }
  const std::string& Name() const { return _name; }

  /// The glyph of a character; 0, the missing-glyph box, when the font lacks it.
  uint32_t GlyphIndex(char32_t character) const;
  /// Pixel sizes below 1 count as 1, above kMaxPixelSize as kMaxPixelSize.
  const LineMetrics& Lines(int pixelSize);
  const GlyphMetrics& Glyph(int pixelSize, uint32_t glyph);
  /// The pen adjustment between two glyphs set side by side, in pixels.
  int Kerning(int pixelSize, uint32_t left, uint32_t right);
  /// Rasterises a glyph into `coverage` (metrics.width x metrics.height
  /// bytes, rows from the top); false when FreeType cannot.
  bool Rasterise(int pixelSize, uint32_t glyph, std::vector<uint8_t>& coverage, GlyphMetrics& metrics);

  /// The size in pixels that `pixelSize` stands for.
  static int ClampPixelSize(int pixelSize);

 private:
  struct Face;
  struct Size;
  Font(std::string name, std::unique_ptr<Face> face, uint32_t id);
  Size& SizeAt(int pixelSize);

  std::string _name;
  std::unique_ptr<Face> _face;
  uint32_t _id = 0;
  std::unordered_map<int, std::unique_ptr<Size>> _sizes;
};

}  // namespace engine
