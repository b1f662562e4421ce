#pragma once
// The glyph atlas: coverage bitmaps of the glyphs interface text draws,
// packed into one square single-channel image that the renderer mirrors in
// a texture.
//
// Entries are keyed by font, pixel size and glyph, so each size is
// rasterised for itself and drawn texel for pixel. Glyphs are packed on
// shelves (rows of glyphs of about one height). When the image is full it
// doubles, keeping every glyph where it is; at its largest size it is
// cleared and refills with what is drawn next, which Generation() tells.
// The rows changed since the renderer last took them are kept, so only
// those are uploaded.
//
// Threading: main thread only.

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace engine {

class Font;

struct GlyphKey {
  uint32_t font = 0;
  uint32_t pixelSize = 0;
  uint32_t glyph = 0;
  bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
  size_t operator()(const GlyphKey& key) const {
    uint64_t h = (static_cast<uint64_t>(key.font) << 48) ^ (static_cast<uint64_t>(key.pixelSize) << 32) ^ key.glyph;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return static_cast<size_t>(h);
  }
};

/// Where a glyph's bitmap lies in the atlas (texels from the top-left), and
/// where it is drawn from the pen on the baseline (pixels, y up).
struct AtlasGlyph {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
};

class GlyphAtlas {
 public:
  /// A `size` x `size` image that may double up to `maxSize` (both rounded up to powers of two).
  explicit GlyphAtlas(int size = 256, int maxSize = 2048);

  /// The entry of a glyph, rasterised from `font` and packed on first use.
  /// Null when FreeType cannot rasterise it or it is larger than the largest
  /// atlas. May clear the atlas (see Generation()).
  const AtlasGlyph* Get(Font& font, int pixelSize, uint32_t glyph);
  /// Packs a coverage bitmap (`width` x `height` bytes, rows from the top) under `key`.
  const AtlasGlyph* Insert(const GlyphKey& key, std::span<const uint8_t> coverage, int width, int height, int left,
                           int top);
  /// The entry under `key`, or null.
  const AtlasGlyph* Find(const GlyphKey& key) const;

  int Size() const { return _size; }
  int MaxSize() const { return _maxSize; }
  /// Lowers or raises the largest size (to what the device can sample); a
  /// larger image than that is cleared back to it.
  void SetMaxSize(int maxSize);
  /// Size() x Size() coverage bytes, rows from the top.
  std::span<const uint8_t> Pixels() const { return _pixels; }
  /// The number of glyphs held.
  size_t Count() const { return _entries.size(); }
  /// Goes up at every clear: entries got before it are gone.
  uint64_t Generation() const { return _generation; }

  /// Rows [DirtyTop(), DirtyBottom()) changed since the last TakeDirty(); empty when equal.
  int DirtyTop() const { return _dirtyTop; }
  int DirtyBottom() const { return _dirtyBottom; }
  /// Forgets the changed rows, once they are uploaded.
  void TakeDirty();

 private:
  struct Shelf {
    int y = 0;
    int height = 0;
    int x = 0;
  };
  bool Place(int width, int height, int& x, int& y);
  void Grow();
  void Clear(int size);
  void MarkDirty(int top, int bottom);

  int _size = 0;
  int _maxSize = 0;
  std::vector<uint8_t> _pixels;
  std::vector<Shelf> _shelves;
  int _nextShelfY = 0;
  std::unordered_map<GlyphKey, AtlasGlyph, GlyphKeyHash> _entries;
  uint64_t _generation = 0;
  int _dirtyTop = 0;
  int _dirtyBottom = 0;
  std::vector<uint8_t> _scratch;
};

}  // namespace engine
