// PNG encode and decode through libspng.

#include <spng.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "engine/image/PngWriter.h"
#include "platform/device.h"
#include "platform/image.h"

namespace platform {
namespace {

// Held through a unique_ptr, so a throw from one of Decode's checks still frees the context.
struct ContextDeleter {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

struct FreeDeleter {
  void operator()(void* memory) const { std::free(memory); }
};

// PngWriter::Check, at the end of these definitions, calls this too as platform::Fail, which works
// because both sit in one translation unit.
[[noreturn]] void Fail(std::string_view what, int error) {
  throw ImageError("PNG " + std::string(what) + ": " + spng_strerror(error));
}

void Check(std::string_view what, int error) {
  if (error != 0) Fail(what, error);
}

}  // namespace

ImageLimits ImageLimits::ForDevice() { return {Device::MaxTextureSize(), kMaxPixels}; }

// A side or total equal to its limit passes. Zero and negative sizes pass as well, so a decoder
// that can meet them tests first, as the JPEG one does. The product is taken in 64 bits: 65536 x
// 65536 would already overflow 32.
void ImageLimits::Check(std::string_view decoder, int64_t width, int64_t height) const {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width > maxSide || height > maxSide) {
    throw ImageError(std::string(decoder) + ": the image is " + size + ", over the texture limit of " +
                     std::to_string(maxSide) + " pixels a side");
  }
  if (width * height > maxPixels) {
    throw ImageError(std::string(decoder) + ": the image is " + size + ", over the limit of " +
                     std::to_string(maxPixels) + " pixels");
  }
}

std::vector<uint8_t> Png::Encode(const RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0) throw ImageError("PNG encode: the image has no pixels");
  const size_t width = static_cast<size_t>(image.width);
  const size_t count = width * static_cast<size_t>(image.height);
  // WriteRow is fed subspans of this vector, so a short one would be read past its end.
  if (image.pixels.size() != count) {
    throw ImageError("PNG encode: " + std::to_string(image.pixels.size()) + " pixels for a " +
                     std::to_string(image.width) + " x " + std::to_string(image.height) + " image");
  }
  std::vector<uint8_t> bytes;
  engine::PngWriter writer(image.width, image.height,
                           [&](std::span<const uint8_t> chunk) { bytes.insert(bytes.end(), chunk.begin(), chunk.end()); });
  // The file's rows run from the top: the image's last row goes first.
  for (size_t y = static_cast<size_t>(image.height); y-- > 0;) {
    // With 3 rows, y runs 2, 1, 0 and the subspans start at 2 * width, width and 0. The test comes
    // before the decrement, so the unsigned y is not used after it wraps.
    writer.WriteRow(std::span(image.pixels).subspan(y * width, width));
  }
  return bytes;
}

// The header is read and checked against the limits before pixel memory is reserved, so a small
// file that claims a huge size costs no large allocation.
RgbaImage Png::Decode(std::span<const uint8_t> bytes, const ImageLimits& limits) {
  Context context(spng_ctx_new(0));
  if (!context) throw ImageError("PNG decode: out of memory");
  // Corrupt data is refused rather than patched up.
  spng_set_crc_action(context.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);
  // Ancillary chunks (text, profiles) get a small budget so a crafted file cannot exhaust memory.
  spng_set_chunk_limits(context.get(), 1u << 20, 1u << 24);
  // libspng reads from this memory without copying it, so `bytes` has to stay valid until the
  // image is decoded.
  Check("decode", spng_set_png_buffer(context.get(), bytes.data(), bytes.size()));

  spng_ihdr header{};
  Check("decode", spng_get_ihdr(context.get(), &header));
  const int64_t width = header.width;
  const int64_t height = header.height;
  limits.Check("PNG decode", width, height);

  size_t size = 0;
  Check("decode", spng_decoded_image_size(context.get(), SPNG_FMT_RGBA8, &size));
  std::vector<Color32> rows(static_cast<size_t>(width * height));
  // libspng writes `size` bytes into `rows`, so the two must agree. For 2 x 3 pixels it reports 2
  // * 3 * 4 = 24.
  if (size != rows.size() * sizeof(Color32)) throw ImageError("PNG decode: unexpected decoded size");
  // The TRNS flag turns a tRNS chunk's transparency into alpha; without it such pixels would come
  // out opaque.
  Check("decode", spng_decode_image(context.get(), rows.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS));

  RgbaImage image;
  image.width = static_cast<int32_t>(width);
  image.height = static_cast<int32_t>(height);
  image.pixels.resize(rows.size());
  const size_t w = static_cast<size_t>(width);
  for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
    // Turns the file's top-down rows into bottom-up ones. With height 3 and width 4, y = 0, 1, 2
    // copy from pixels 8, 4 and 0.
    const size_t from = (static_cast<size_t>(height) - 1 - y) * w;
    std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(from), w,
                image.pixels.begin() + static_cast<std::ptrdiff_t>(y * w));
  }
  return image;
}

std::vector<uint8_t> Png::EncodeTexture(const Texture2D& texture) {
  RgbaImage image;
  image.width = texture.Width();
  image.height = texture.Height();
  image.pixels = texture.GetPixels32();
  return Encode(image);
}

void Png::LoadIntoTexture(Texture2D& texture, std::span<const uint8_t> bytes, bool markNonReadable,
                          const ImageLimits& limits) {
  // Decoding comes first: a bad file throws before the texture is touched. The texture then takes
  // the image's size and keeps its own format.
  RgbaImage image = Decode(bytes, limits);
  texture.Reinitialize(image.width, image.height, texture.Format());
  texture.SetPixels32(image.pixels);
  texture.Apply(false, markNonReadable);
}

RgbaImage ReadPngFile(const std::string& path, const ImageLimits& limits) {
  // Read outside the try, so a read failure passes through as it is; a decode failure gets the
  // path put in front.
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  try {
    return Png::Decode(bytes, limits);
  } catch (const ImageError& error) {
    throw ImageError(path + ": " + error.what());
  }
}

// The image is encoded in full before WriteFileBytes is called, so one that cannot be encoded
// leaves the file alone.
void WritePngFile(const std::string& path, const RgbaImage& image) { WriteFileBytes(path, Png::Encode(image)); }

}  // namespace platform

namespace engine {

using platform::ImageError;

PngWriter::PngWriter(int width, int height, Sink sink, bool opaque)
    : _sink(std::move(sink)), _width(width), _rowsLeft(height) {
  if (width <= 0 || height <= 0) throw ImageError("PNG encode: the image has no pixels");
  _context.reset(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!_context) throw ImageError("PNG encode: out of memory");
  // libspng keeps `this` for its calls to Forward, so the writer must stay at one address; its
  // deleted copy operations see to that.
  Check(spng_set_png_stream(_context.get(), &PngWriter::Forward, this));
  spng_ihdr header{};
  header.width = static_cast<uint32_t>(width);
  header.height = static_cast<uint32_t>(height);
  header.bit_depth = 8;
  header.color_type = opaque ? SPNG_COLOR_TYPE_TRUECOLOR : SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  // A non-empty _colour is also how WriteRow knows the image is opaque; the width is above zero
  // here, so the buffer cannot be empty by chance.
  if (opaque) _colour.resize(static_cast<size_t>(width) * 3);
  Check(spng_set_ihdr(_context.get(), &header));
  // The fastest deflate and no filter: the default level and trying every
  // filter on each row cost ten times the time for a file about a third
  // smaller, and one filter for all rows (up) half as much again as none for
  // much the same size (screenshots).
  Check(spng_set_option(_context.get(), SPNG_IMG_COMPRESSION_LEVEL, 1));
  Check(spng_set_option(_context.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE));
  // No pixels are passed: PROGRESSIVE leaves them to spng_encode_row, and FINALIZE ends the file
  // after the last row. FMT_PNG means rows come in the header's own layout, 3 bytes a pixel when
  // opaque and 4 otherwise.
  Check(spng_encode_image(_context.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE));
}

PngWriter::~PngWriter() = default;

void PngWriter::Free::operator()(spng_ctx* context) const { spng_ctx_free(context); }

// A row refused by the count or length test changes nothing, so the right row can still follow. A
// fault while encoding sets _failed, and later calls are refused.
void PngWriter::WriteRow(std::span<const platform::Color32> row) {
  if (_failed) throw ImageError("PNG encode: the image failed earlier");
  if (_rowsLeft == 0) throw ImageError("PNG encode: a row past the last one");
  if (row.size() != static_cast<size_t>(_width)) {
    throw ImageError("PNG encode: a row of " + std::to_string(row.size()) + " pixels in an image " +
                     std::to_string(_width) + " wide");
  }
  int error = 0;
  if (_colour.empty()) {
    error = spng_encode_row(_context.get(), row.data(), row.size_bytes());
  } else {
    // Packs the row without alpha: 2 pixels become 6 bytes, matching the header's colour type.
    uint8_t* out = _colour.data();
    for (const platform::Color32& pixel : row) {
      *out++ = pixel.r;
      *out++ = pixel.g;
      *out++ = pixel.b;
    }
    error = spng_encode_row(_context.get(), _colour.data(), _colour.size());
  }
  // Counted before the test below, so SPNG_EOI is success on the last row and a fault on an
  // earlier one. If the last row fails, the count is 0 too, and _failed keeps Finished() false.
  --_rowsLeft;
  // The last row ends the image and, finalised, the file.
  if (error == SPNG_EOI && _rowsLeft == 0) return;
  Check(error);
}

int PngWriter::Forward(spng_ctx*, void* self, void* bytes, size_t length) {
  auto& writer = *static_cast<PngWriter*>(self);
  // An exception must not cross the C library: it is kept and thrown on our side.
  try {
    writer._sink(std::span(static_cast<const uint8_t*>(bytes), length));
  } catch (...) {
    writer._sinkError = std::current_exception();
    // A non-zero result makes libspng stop and return an error, which brings control to Check,
    // where the kept exception is thrown.
    return SPNG_IO_ERROR;
  }
  return 0;
}

void PngWriter::Check(int error) {
  // The sink's exception goes first, because libspng's error is then just its echo. _failed is set
  // before the throw, and the exchange empties the slot so it is thrown once.
  if (_sinkError) {
    _failed = true;
    std::rethrow_exception(std::exchange(_sinkError, nullptr));
  }
  if (error != 0) {
    _failed = true;
    platform::Fail("encode", error);
  }
}

}  // namespace engine
