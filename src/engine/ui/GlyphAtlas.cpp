/*
 * Packs glyph bitmaps into a square image and remembers where each one went. Get looks for an
 * entry, has the font rasterise a missing glyph into _scratch, and passes it to Insert, which
 * finds room through Place, growing or clearing the image when there is none. Shelves, entries and
 * pixels describe the same layout, so Clear resets them together.
 */
#include "engine/ui/GlyphAtlas.h"

#include <algorithm>
#include <cstring>

#include "engine/ui/Font.h"

namespace engine {
namespace {

// Free texels kept right of and below each glyph, so filtering never reads a neighbour.
constexpr int kPadding = 1;

// 100 gives 128, 128 stays 128, and 0 gives 1. The cap stops the shift before it overflows an int.
int PowerOfTwoAtLeast(int value) {
  int power = 1;
  while (power < value && power < (1 << 30)) power <<= 1;
  return power;
}

}  // namespace

GlyphAtlas::GlyphAtlas(int size, int maxSize) {
  _maxSize = PowerOfTwoAtLeast(std::max(maxSize, 1));
  Clear(std::min(PowerOfTwoAtLeast(std::max(size, 1)), _maxSize));
  // Clear counted itself as a generation; a new atlas starts at 0, with all its rows still marked
  // for upload.
  _generation = 0;
}

void GlyphAtlas::SetMaxSize(int maxSize) {
  _maxSize = PowerOfTwoAtLeast(std::max(maxSize, 1));
  if (_size > _maxSize) Clear(_maxSize);
}

void GlyphAtlas::Clear(int size) {
  _size = size;
  _pixels.assign(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
  _shelves.clear();
  _nextShelfY = 0;
  _entries.clear();
  ++_generation;
  MarkDirty(0, size);
}

void GlyphAtlas::MarkDirty(int top, int bottom) {
  // Equal bounds mean nothing is pending. Otherwise one range covers both: [10, 20) and [40, 50)
  // become [10, 50).
  if (_dirtyTop == _dirtyBottom) {
    _dirtyTop = top;
    _dirtyBottom = bottom;
  } else {
    _dirtyTop = std::min(_dirtyTop, top);
    _dirtyBottom = std::max(_dirtyBottom, bottom);
  }
}

void GlyphAtlas::TakeDirty() { _dirtyTop = _dirtyBottom = 0; }

void GlyphAtlas::Grow() {
  const int old = _size;
  const int size = old * 2;
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
  // Copied row by row because the row length doubles. Texel positions do not change, so entries
  // and shelves stay valid and the generation stays the same.
  for (int row = 0; row < old; ++row) {
    std::memcpy(pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(size),
                _pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(old), static_cast<size_t>(old));
  }
  _pixels = std::move(pixels);
  _size = size;
  // A texture of the new size takes every row.
  MarkDirty(0, size);
}

bool GlyphAtlas::Place(int width, int height, int& x, int& y) {
  const int w = width + kPadding;
  const int h = height + kPadding;
  // The shortest shelf with room that wastes at most half the glyph's height.
  Shelf* best = nullptr;
  for (Shelf& shelf : _shelves) {
    // A glyph 10 high needs 11 with padding and accepts shelves from 11 to 17 high.
    if (shelf.height < h || shelf.height > h + h / 2 + 1 || shelf.x + w > _size) continue;
    if (!best || shelf.height < best->height) best = &shelf;
  }
  if (!best && _nextShelfY + h <= _size && w <= _size) {
    _shelves.push_back({_nextShelfY, h, 0});
    _nextShelfY += h;
    best = &_shelves.back();
  }
  if (!best) return false;
  x = best->x;
  y = best->y;
  best->x += w;
  return true;
}

const AtlasGlyph* GlyphAtlas::Find(const GlyphKey& key) const {
  auto it = _entries.find(key);
  return it == _entries.end() ? nullptr : &it->second;
}

const AtlasGlyph* GlyphAtlas::Insert(const GlyphKey& key, std::span<const uint8_t> coverage, int width, int height,
                                     int left, int top) {
  // A key already held keeps its first bitmap; the new coverage is ignored.
  if (const AtlasGlyph* found = Find(key)) return found;
  width = std::max(width, 0);
  height = std::max(height, 0);
  // The row copies below would read past the end of a shorter buffer.
  if (coverage.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) return nullptr;
  AtlasGlyph entry{0, 0, width, height, left, top};
  // A glyph without ink (a space) takes no room.
  if (width > 0 && height > 0) {
    // Checked before the loop, so a glyph that can never fit does not clear the others for
    // nothing.
    if (width + kPadding > _maxSize || height + kPadding > _maxSize) return nullptr;
    // Growing comes first because it keeps the entries. From 256 to 2048 that is three doublings;
    // after that a full image is cleared, and the glyph goes into the empty one.
    while (!Place(width, height, entry.x, entry.y)) {
      if (_size < _maxSize) {
        Grow();
      } else if (!_entries.empty()) {
        Clear(_size);
      } else {
        return nullptr;
      }
    }
    for (int row = 0; row < height; ++row) {
      std::memcpy(_pixels.data() + static_cast<size_t>(entry.y + row) * static_cast<size_t>(_size) +
                      static_cast<size_t>(entry.x),
                  coverage.data() + static_cast<size_t>(row) * static_cast<size_t>(width), static_cast<size_t>(width));
    }
    MarkDirty(entry.y, entry.y + height);
  }
  // The pointer stays good while other glyphs are added, until the next Clear.
  return &_entries.emplace(key, entry).first->second;
}

const AtlasGlyph* GlyphAtlas::Get(Font& font, int pixelSize, uint32_t glyph) {
  // Clamped before the key is built, so requests for 600 and 512 share one entry.
  pixelSize = Font::ClampPixelSize(pixelSize);
  const GlyphKey key{font.Id(), static_cast<uint32_t>(pixelSize), glyph};
  if (const AtlasGlyph* found = Find(key)) return found;
  GlyphMetrics metrics;
  // A failure is not recorded, so the next request for this glyph tries again.
  if (!font.Rasterise(pixelSize, glyph, _scratch, metrics)) return nullptr;
  return Insert(key, _scratch, metrics.width, metrics.height, metrics.left, metrics.top);
}

}  // namespace engine

