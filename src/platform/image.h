#pragma once
// PNG and JPEG images and the files they live in.
//
// An RgbaImage is 8-bit RGBA held row by row from the bottom, like a texture's
// pixels (index = y * width + x), so textures and frames read back from the
// graphics device need no flipping; the PNG encoder and decoder turn rows
// over for the file, whose rows run from the top.
//
// Errors: bad image data throws ImageError with a message that says what is
// wrong; file trouble throws FileError naming the path.
//
// Threading: any thread for RgbaImage, Png and the file helpers; the texture
// helpers are main thread only, like every engine object.

#include <cstdint>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/texture.h"

namespace platform {

/// Decoded image data is refused, not the program.
class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A file that cannot be opened, read or written.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// RGBA 8-bit pixels, rows from the bottom.
struct RgbaImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<Color32> pixels;
};

/// The largest image a decode accepts.
struct ImageLimits {
  /// Megapixels are decimal: 64 000 000 pixels.
  static constexpr int64_t kMaxPixels = 64'000'000;

  /// Widest and tallest side in pixels.
  int32_t maxSide = 0;
  int64_t maxPixels = kMaxPixels;

  /// The graphics device's texture limit (platform::Device::MaxTextureSize) and 64 megapixels.
  static ImageLimits ForDevice();

  /// Throws ImageError, its message starting with `decoder` ("PNG decode"),
  /// when an image of this size is over the limits.
  void Check(std::string_view decoder, int64_t width, int64_t height) const;
};

class Png {
 public:
  /// PNG bytes of an image (RGBA, 8 bits per channel). Throws ImageError when
  /// the pixel count does not match the size or the encoder fails.
  static std::vector<uint8_t> Encode(const RgbaImage& image);
  /// Decodes PNG bytes of any colour type and depth into RGBA 8-bit. Throws
  /// ImageError for bytes that are not a whole, valid PNG, or for an image
  /// with a side over `limits.maxSide` or more than `limits.maxPixels` pixels
  /// (checked from the header, before anything is allocated).
  static RgbaImage Decode(std::span<const uint8_t> bytes, const ImageLimits& limits = ImageLimits::ForDevice());

  /// A readable texture's pixels as PNG bytes; throws std::logic_error when
  /// it is not readable.
  static std::vector<uint8_t> EncodeTexture(const Texture2D& texture);
  /// Decodes PNG bytes into `texture`: it takes the image's size (keeping its
  /// format) and pixels, and is applied, dropping the CPU copy when
  /// `markNonReadable`. On an ImageError the texture is left as it was.
  static void LoadIntoTexture(Texture2D& texture, std::span<const uint8_t> bytes, bool markNonReadable = false,
                              const ImageLimits& limits = ImageLimits::ForDevice());

  Png() = delete;
};

class Jpeg {
 public:
  /// Decodes baseline or progressive JPEG bytes (grey or colour) into
  /// RGBA 8-bit with alpha 1, under the same limits as Png::Decode (checked
  /// from the header, before anything is allocated). Throws ImageError for
  /// bytes that are not a whole, valid JPEG: a decoder warning (cut or
  /// damaged data) counts as an error, as does an excess of scans.
  static RgbaImage Decode(std::span<const uint8_t> bytes, const ImageLimits& limits = ImageLimits::ForDevice());

  Jpeg() = delete;
};

/// Decodes image bytes of a kind the engine reads (PNG, JPEG), told apart by their
/// signature, as that kind's Decode does. Throws ImageError for bytes of no
/// kind it reads.
RgbaImage DecodeImage(std::span<const uint8_t> bytes, const ImageLimits& limits = ImageLimits::ForDevice());

/// Every byte of a file. Throws FileError when it cannot be opened or read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
/// Replaces the whole file with `bytes` through a ReplacingFile, so a failed
/// write (FileError) leaves any earlier file intact. The folder must exist.
void WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes);

/// A file written whole or not at all, for output that is written as it is
/// made (traces, recordings): the bytes go to a temporary file in the same
/// folder, which Commit() renames over `path` (through a link, over the file
/// it names). Destroyed without Commit(), it removes the temporary file and
/// leaves any earlier file intact. Every failure throws FileError naming `path`.
class ReplacingFile {
 public:
  /// Refuses a folder, a device or a FIFO in the way, or a missing folder.
  explicit ReplacingFile(const std::string& path);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  /// Appends `bytes`; a write error (a full disk) is reported here or by Commit().
  void Write(std::span<const uint8_t> bytes);
  void Write(std::string_view text);
  /// Writes out what is buffered and puts the file in place; once only.
  void Commit();

 private:
  [[noreturn]] void Fail(const std::string& reason);

  std::string _path;
  std::string _target;
  std::string _temporary;
  std::FILE* _file = nullptr;
};

/// Decodes a PNG file (ReadFileBytes, then Png::Decode).
RgbaImage ReadPngFile(const std::string& path, const ImageLimits& limits = ImageLimits::ForDevice());
/// Encodes and writes a PNG file (Png::Encode, then WriteFileBytes).
void WritePngFile(const std::string& path, const RgbaImage& image);

}  // namespace platform
