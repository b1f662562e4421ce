/*
 * Loads font files through FreeType and serves line metrics, glyph boxes, kerning and bitmaps at
 * whole pixel sizes. Find looks a name up in a process-wide table and, on a miss, searches
 * FontFolders and builds a Face over the file's bytes. A face has one active size and one glyph
 * slot, so the measuring and drawing methods go through SizeAt before they touch it. Glyph and
 * Rasterise share LoadRendered and MetricsOf, which keeps measured boxes equal to drawn ones.
 */
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/gl/ContentDirectory.h"
#include "platform/log.h"

namespace engine {

struct Font::Face {
  FT_Face face = nullptr;
  // FreeType reads the face from this buffer for as long as the face lives.
  std::vector<FT_Byte> data;
  // The destructor body runs before the members are destroyed, so the buffer still exists while
  // FreeType closes the face.
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

// One activated FreeType size with its line metrics and the glyph metrics measured so far.
struct Font::Size {
  FT_Size size = nullptr;
  int pixels = 0;
  LineMetrics lines;
  std::unordered_map<uint32_t, GlyphMetrics> glyphs;
  // FT_Done_Face frees a face's sizes: a size outlives no face (Font declares _sizes after _face).
  ~Size() {
    if (size) FT_Done_Size(size);
  }
};

namespace {

// Light hinting fits glyphs to the pixel grid vertically only, so shapes keep
// their proportions at small sizes while stems stay sharp.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT;
// A font file larger than this is refused rather than read.
constexpr std::uintmax_t kMaxFontBytes = 64u << 20;

// FreeType positions count 64ths of a pixel. 100 is about 1.56 pixels: floor 1, ceiling 2, rounded
// 2. The shift rounds towards minus infinity, so -100 gives -2, -1 and -2.
int Floor26(FT_Pos value) { return static_cast<int>(value >> 6); }
int Ceil26(FT_Pos value) { return static_cast<int>((value + 63) >> 6); }
int Round26(FT_Pos value) { return static_cast<int>((value + 32) >> 6); }

// Looks names up without making a string, so a warm frame allocates nothing.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

struct Library {
  FT_Library library = nullptr;
  // Null for a name that failed, so it is logged once.
  std::unordered_map<std::string, std::unique_ptr<Font>, NameHash, std::equal_to<>> fonts;
  uint32_t nextId = 1;
  Library() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  // Fonts go first, because FT_Done_FreeType destroys the faces still open and their own
  // destructors would then release them a second time.
  ~Library() {
    fonts.clear();
    if (library) FT_Done_FreeType(library);
  }
};

Library& Fonts() {
  static Library library;
  return library;
}

// The explicit length of 4 keeps the embedded zero character in the set. Separators are refused
// because joining an absolute name to a folder would replace the folder.
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\\\0:", 4)) == std::string_view::npos;
}

bool ReadFile(const std::filesystem::path& path, std::vector<FT_Byte>& out) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size == 0 || size > kMaxFontBytes) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  out.resize(static_cast<size_t>(size));
  file.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
  // A file that turns out shorter than its reported size sets the stream's fail state, so a
  // partial read counts as failure.
  return static_cast<bool>(file);
}

// Loads and renders a glyph in the size's slot; the slot holds it until the next load.
FT_GlyphSlot LoadRendered(FT_Face face, uint32_t glyph) {
  if (FT_Load_Glyph(face, glyph, kLoadFlags) != 0) return nullptr;
  // A glyph that loads as an embedded bitmap is already in its final form and skips rendering.
  if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_LIGHT) != 0) {
    return nullptr;
  }
  return face->glyph;
}

GlyphMetrics MetricsOf(FT_GlyphSlot slot) {
  GlyphMetrics metrics;
  // The advance is in 64ths of a pixel, while the bitmap's offsets and size are whole pixels
  // already.
  metrics.advance = Round26(slot->advance.x);
  metrics.left = slot->bitmap_left;
  metrics.top = slot->bitmap_top;
  metrics.width = static_cast<int>(slot->bitmap.width);
  metrics.height = static_cast<int>(slot->bitmap.rows);
  return metrics;
}

}  // namespace

std::vector<std::string> Font::FontFolders() {
  namespace fs = std::filesystem;
  std::vector<std::string> folders;
  std::error_code error;
#ifdef __EMSCRIPTEN__
  // The browser build packs the font with the content.
  if (fs::is_directory("/content/fonts", error)) folders.push_back("/content/fonts");
#endif
  // Linux names the running executable here; elsewhere the lookup falls through.
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    fs::path folder = executable.parent_path();
    // For /a/b/build/bin/app this tries content/fonts under /a/b/build/bin, /a/b/build, /a/b and
    // /a, and stops at the first that exists.
    for (int up = 0; up < 4 && !folder.empty(); ++up, folder = folder.parent_path()) {
      const fs::path candidate = folder / "content" / "fonts";
      if (fs::is_directory(candidate, error)) {
        folders.push_back(candidate.string());
        break;
      }
    }
  }
  // Added without checking that it exists, since Find skips a folder that lacks the file.
  folders.push_back(ContentDirectory() + "/fonts");
#ifdef DUOSCOPE_BUILD_FONT_DIR
  folders.emplace_back(DUOSCOPE_BUILD_FONT_DIR);
#endif
  // Drops later repeats and keeps the first, so the search order holds: a, b, a becomes a, b. The
  // index stays put after an erase because the next entry has moved into its place.
  for (size_t i = 1; i < folders.size();) {
    if (std::find(folders.begin(), folders.begin() + static_cast<std::ptrdiff_t>(i), folders[i]) !=
        folders.begin() + static_cast<std::ptrdiff_t>(i)) {
      folders.erase(folders.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  return folders;
}

Font* Font::Find(std::string_view file) {
  Library& fonts = Fonts();
  if (auto it = fonts.fonts.find(file); it != fonts.fonts.end()) return it->second.get();
  const std::string name(file);
  // This puts a null entry in the table before any check. Each failure below leaves it there, so
  // later calls return at the lookup above without touching the disk, even if the file has
  // appeared since.
  std::unique_ptr<Font>& slot = fonts.fonts[name];
  if (!IsPlainFileName(name)) {
    platform::Log::Info("Text: the font name \"" + name + "\" is not a file name in content/fonts");
    return nullptr;
  }
  if (!fonts.library) {
    platform::Log::Info("Text: FreeType did not start, so the font " + name + " cannot be read");
    return nullptr;
  }
  std::string looked;
  for (const std::string& folder : FontFolders()) {
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    looked += (looked.empty() ? "" : ", ") + folder;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) continue;
    auto face = std::make_unique<Face>();
    // The bytes must be read before the face is opened over them. A file that is present but
    // unreadable ends the search; later folders are not tried.
    if (!ReadFile(path, face->data) ||
        FT_New_Memory_Face(fonts.library, face->data.data(), static_cast<FT_Long>(face->data.size()), 0,
                           &face->face) != 0 ||
        !FT_IS_SCALABLE(face->face)) {
      platform::Log::Info("Text: " + path.string() + " is not a font file that can be read");
      return nullptr;
    }
    // GlyphIndex passes Unicode code points, so the face needs its Unicode map selected.
    FT_Select_Charmap(face->face, FT_ENCODING_UNICODE);
    // Numbers start at 1 and are used up only by fonts that load.
    slot.reset(new Font(name, std::move(face), fonts.nextId++));
    return slot.get();
  }
  platform::Log::Info("Text: no font " + name + " in " + looked);
  return nullptr;
}

Font::Font(std::string name, std::unique_ptr<Face> face, uint32_t id)
    : _name(std::move(name)), _face(std::move(face)), _id(id) {}

Font::~Font() = default;

int Font::ClampPixelSize(int pixelSize) { return std::clamp(pixelSize, 1, kMaxPixelSize); }

// Returns the record for a size, made on first use, and leaves that size active on the face.
// Callers rely on this side effect even when they ignore the result.
Font::Size& Font::SizeAt(int pixelSize) {
  pixelSize = ClampPixelSize(pixelSize);
  auto it = _sizes.find(pixelSize);
  if (it == _sizes.end()) {
    auto size = std::make_unique<Size>();
    size->pixels = pixelSize;
    FT_New_Size(_face->face, &size->size);
    // FT_Set_Pixel_Sizes changes the face's active size, so the new one must be active first or
    // another size's scale would be overwritten.
    FT_Activate_Size(size->size);
    FT_Set_Pixel_Sizes(_face->face, 0, static_cast<FT_UInt>(pixelSize));
    const FT_Size_Metrics& metrics = size->size->metrics;
    // Ascender and descender round outwards so the line box covers the glyphs: 12.3 becomes 13 and
    // -3.2 becomes -4.
    size->lines.ascender = Ceil26(metrics.ascender);
    size->lines.descender = Floor26(metrics.descender);
    size->lines.lineHeight = Round26(metrics.height);
    it = _sizes.emplace(pixelSize, std::move(size)).first;
  }
  // The face loads glyphs and kerning at its active size.
  if (_face->face->size != it->second->size) FT_Activate_Size(it->second->size);
  return *it->second;
}

uint32_t Font::GlyphIndex(char32_t character) const {
  return FT_Get_Char_Index(_face->face, static_cast<FT_ULong>(character));
}

const LineMetrics& Font::Lines(int pixelSize) { return SizeAt(pixelSize).lines; }

const GlyphMetrics& Font::Glyph(int pixelSize, uint32_t glyph) {
  Size& size = SizeAt(pixelSize);
  auto it = size.glyphs.find(glyph);
  if (it != size.glyphs.end()) return it->second;
  GlyphMetrics metrics;
  // A glyph that fails to load is cached with all-zero metrics, so it is not tried again at this
  // size.
  if (FT_GlyphSlot slot = LoadRendered(_face->face, glyph)) metrics = MetricsOf(slot);
  // Map elements do not move when the table grows, so the returned reference survives later
  // insertions.
  return size.glyphs.emplace(glyph, metrics).first->second;
}

int Font::Kerning(int pixelSize, uint32_t left, uint32_t right) {
  // Index 0 is the missing-glyph box, which has no meaningful kerning.
  if (left == 0 || right == 0 || !FT_HAS_KERNING(_face->face)) return 0;
  // Called to activate the size, because FreeType scales kerning to the active one.
  SizeAt(pixelSize);
  FT_Vector kerning{0, 0};
  if (FT_Get_Kerning(_face->face, left, right, FT_KERNING_DEFAULT, &kerning) != 0) return 0;
  return Round26(kerning.x);
}

bool Font::Rasterise(int pixelSize, uint32_t glyph, std::vector<uint8_t>& coverage, GlyphMetrics& metrics) {
  SizeAt(pixelSize);
  FT_GlyphSlot slot = LoadRendered(_face->face, glyph);
  if (!slot) return false;
  metrics = MetricsOf(slot);
  const FT_Bitmap& bitmap = slot->bitmap;
  const size_t width = bitmap.width;
  const size_t rows = bitmap.rows;
  // Output rows are packed at exactly `width` bytes, without the padding that the source pitch may
  // include.
  coverage.resize(width * rows);
  const int pitch = bitmap.pitch;
  for (size_t row = 0; row < rows; ++row) {
    // A negative pitch stores the rows from the bottom up.
    const size_t from = pitch >= 0 ? row : rows - 1 - row;
    const uint8_t* source = bitmap.buffer + from * static_cast<size_t>(pitch >= 0 ? pitch : -pitch);
    uint8_t* dest = coverage.data() + row * width;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      // Stretches grey levels to 0..255. With 256 greys values stay as they are; with 16, level 5
      // becomes 5 * 255 / 15 = 85. The floor of 1 avoids dividing by zero.
      const int levels = std::max(bitmap.num_grays - 1, 1);
      for (size_t x = 0; x < width; ++x) dest[x] = static_cast<uint8_t>(source[x] * 255 / levels);
    } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      // Eight pixels share a byte, leftmost in the highest bit: x = 10 tests bit 0x20 of byte 1.
      for (size_t x = 0; x < width; ++x) dest[x] = (source[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
    } else {
      return false;
    }
  }
  // A glyph without ink skips the loop and still succeeds, with empty coverage.
  return true;
}

}  // namespace engine
